#pragma once
// The connect wizard: log in to the course server and choose the server course. After Finish
// (DoModal gives ID_WIZFINISH) it holds the server address, user name, password as typed and the
// chosen course's number. Before DoModal the owner may set "InitialServerURL" and
// "InitialUserName" (pointers to std::string) with SetParam.

#include "serversession/windows/GetCourseInfoPropertyPage.h"
#include "serversession/windows/LoginPropertyPage.h"
#include "serversession/windows/ParamPropertySheet.h"

#include <string>

class CSynchroConnectWizard : public CParamPropertySheet {
public:
    // schoolName: the school sessions are opened for (the settings' SchoolName).
    CSynchroConnectWizard(const char* caption, const std::string& schoolName, wxWindow* parent = nullptr,
                          unsigned selectPage = 0);
    ~CSynchroConnectWizard() override;
    void OnFinish() override;

    unsigned long OnPageQueryWizardButton(unsigned index) override;

    CLoginPropertyPage& LoginPage() { return m_pageLogin; }
    CGetCourseInfoPropertyPage& CoursePage() { return m_pageCourse; }

    std::string m_strServer;
    std::string m_strUserName;
    std::string m_strPassword;
    long m_nCourseId = 0;

private:
    CLoginPropertyPage m_pageLogin;
    CGetCourseInfoPropertyPage m_pageCourse;
};
