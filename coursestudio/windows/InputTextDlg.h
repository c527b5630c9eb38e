#pragma once
// One line of text with a label above it ("输入信息"): the editor's scrolling and help texts.

#include <wx/dialog.h>

#include <string>

class wxStaticText;
class wxTextCtrl;

class CInputTextDlg : public wxDialog {
public:
    enum { IDC_LABEL = 1098, IDC_TEXT = 1099 };
    explicit CInputTextDlg(wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    std::string m_strText;
    std::string m_strLabel;

private:
    wxStaticText* m_pLabel;
    wxTextCtrl* m_pText;
};
