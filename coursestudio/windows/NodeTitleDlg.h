#pragma once
// The section-title dialog "输入栏目标题": one or more titles separated by "，" or ",". The tree
// view splits and checks them (CBookTreeLogic::AddNodesFromText).

#include <wx/dialog.h>

#include <string>

class wxFocusEvent;
class wxTextCtrl;

class CNodeTitleDlg : public wxDialog {
public:
    enum { IDC_TITLE = 1158 };

    explicit CNodeTitleDlg(wxWindow* parent);
    // Shows the dialog with m_strTitle selected in full; on OK it holds the text as typed.
    int ShowModal() override;

    std::string m_strTitle;

private:
    void OnEditFocus(wxFocusEvent& event);

    wxTextCtrl* m_pEdit;
    bool m_bSelectOnFocus = false;
};
