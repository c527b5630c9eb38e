#pragma once
// A yes/no question with an "always use this answer" box. Yes answers IDOK, No (also Esc and the
// close button) IDCANCEL; GetSelectAll tells whether the box was ticked.

#include "promptkit/DialogResult.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxStaticText;

namespace Tamrovel::Dialog::MFC {

class CQueryYesNoAllDlg : public wxDialog {
public:
    enum { IDD = 344, IDC_QUESTION = 1197, IDC_SELECT_ALL = 1196 };

    explicit CQueryYesNoAllDlg(wxWindow* parent = nullptr);

    void SetQuestion(const char* text);
    int DoModal();
    // 1 when the box was ticked as the dialog closed, 0 otherwise.
    int GetSelectAll() const { return m_nSelectAll; }

private:
    void OnInitDialog();

    std::string m_strQuestion;
    int m_nSelectAll = 0;
    wxStaticText* m_pQuestion = nullptr;
    wxCheckBox* m_pSelectAll = nullptr;
};

}  // namespace Tamrovel::Dialog::MFC
