#pragma once
// The connect wizard's login page "向导－登录": server address, user name and password; Next logs
// in (with Retry and Cancel on a failure) and hands the course list to the course page. A server
// without courses for the user keeps the page with its message, so the entries can be corrected.
// The log-in runs on a worker while the wizard goes on with its events; the wizard's Cancel ends it.

#include "serversession/ConnectWizardLogic.h"

#include "promptkit/JobRunner.h"
#include "promptkit/ReusePropertyPage.h"

#include <string>

class CParamPropertySheet;
class wxTextCtrl;

class CLoginPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    static constexpr unsigned TemplateId = 373;
    enum { IDC_SERVER = 1123, IDC_USERNAME = 1243, IDC_PASSWORD = 1003 };

    CLoginPropertyPage(CParamPropertySheet& sheet, const std::string& schoolName);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    // One login attempt after another while the user answers Retry; false after Cancel (also the
    // wizard's, during an attempt).
    bool DoLogin(const std::string& server, const std::string& userName, const std::string& password);

    CLoginPageLogic& Logic() { return m_logic; }
    std::string m_strServer;
    std::string m_strUserName;
    std::string m_strPassword;

protected:
    bool _OnPageNext() override;

private:
    wxTextCtrl* Edit(int id) const;

    CParamPropertySheet& m_sheet;
    CLoginPageLogic m_logic;
    Tamrovel::Dialog::MFC::CJobRunner m_runner;
    bool m_bLoggingIn = false;
};
