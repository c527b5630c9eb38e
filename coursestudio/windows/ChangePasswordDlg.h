#pragma once
// The change-password dialog "修改密码". The caller reads Logic() after OK; no password is shown
// anywhere but in its own edit.

#include "coursestudio/ChangePasswordDlgLogic.h"

#include <wx/dialog.h>

class CPasswordEdit;

class CChangePasswordDlg : public wxDialog {
public:
    enum { IDD = 285, IDC_PROMPT = 1098 };

    explicit CChangePasswordDlg(wxWindow* parent, const std::string& prompt = {});
    CChangePasswordDlgLogic& Logic() { return m_logic; }

private:
    void OnOK();

    CChangePasswordDlgLogic m_logic;
    CPasswordEdit* m_pOld;
    CPasswordEdit* m_pNew;
    CPasswordEdit* m_pConfirm;
};
