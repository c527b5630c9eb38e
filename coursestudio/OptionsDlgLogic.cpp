/*
 * Moves the startup choice and the Office question between the settings and the dialog; the
 * startup flag maps to its two radio values.
 */
#include "coursestudio/OptionsDlgLogic.h"

#include "coursestore/AppInfo.h"

void COptionsDlgLogic::Preset(const CAppInfo& settings)
{
    m_nStartup = settings.GetShowStartupDlg() ? StartupShowDialog : StartupLoadLast;
    m_bQueryOfficeAsHtml = settings.GetQueryUserSaveOfficeAsHtml();
}

void COptionsDlgLogic::Store(CAppInfo& settings) const
{
    settings.SetOptions(m_nStartup == StartupShowDialog, m_bQueryOfficeAsHtml);
}
