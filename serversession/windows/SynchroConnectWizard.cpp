/*
 * Builds the two-page connect wizard (login, then course), copies the login entries and the chosen
 * course's Id on Finish, and tells each page's buttons.
 */
#include "serversession/windows/SynchroConnectWizard.h"

using namespace Tamrovel::Dialog::MFC;

CSynchroConnectWizard::CSynchroConnectWizard(const char* caption, const std::string& schoolName, wxWindow* parent,
                                             unsigned selectPage)
    : CParamPropertySheet(caption, parent, selectPage),
      m_pageLogin(*this, schoolName),
      m_pageCourse(*this, PSWIZB_BACK | PSWIZB_FINISH)
{
    AddPage(&m_pageLogin);
    AddPage(&m_pageCourse);
}

CSynchroConnectWizard::~CSynchroConnectWizard() = default;

void CSynchroConnectWizard::OnFinish()
{
    m_strServer = m_pageLogin.m_strServer;
    m_strUserName = m_pageLogin.m_strUserName;
    m_strPassword = m_pageLogin.m_strPassword;
    m_nCourseId = m_pageCourse.m_course.Id;
}

unsigned long CSynchroConnectWizard::OnPageQueryWizardButton(unsigned index)
{
    // The login page (index 0) offers Next alone; every other index gets the course page's
    // buttons, Back and Finish here.
    return index == 0 ? PSWIZB_NEXT : m_pageCourse.WizardButtons();
}
