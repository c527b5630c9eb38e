#pragma once
// The server-address dialog "设置服务器地址". The caller stores Logic().m_strServerURL after OK.

#include "coursestudio/ServerAddressDlgLogic.h"

#include <wx/dialog.h>

class wxTextCtrl;

class CServerAddressDlg : public wxDialog {
public:
    enum { IDD = 284 };

    CServerAddressDlg(wxWindow* parent, const std::string& serverURL);
    CServerAddressDlgLogic& Logic() { return m_logic; }
    wxTextCtrl* Edit() const { return m_pEdit; }

private:
    void OnOK();

    CServerAddressDlgLogic m_logic;
    wxTextCtrl* m_pEdit;
};
