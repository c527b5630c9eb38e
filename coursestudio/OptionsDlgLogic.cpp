#include "coursestudio/OptionsDlgLogic.h"

#include "coursestore/AppInfo.h"
#include "foundation/Exception.h"

void COptionsDlgLogic::Preset(const CAppInfo& settings)
{
    m_nStartup = settings.GetShowStartupDlg() ? StartupShowDialog : StartupLoadLast;
    m_bQueryOfficeAsHtml = settings.GetQueryUserSaveOfficeAsHtml();
}

void COptionsDlgLogic::Store(CAppInfo& settings) const
{
    // Both values hold for this run even when the first cannot be written.
    try {
        settings.SetShowStartupDlg(m_nStartup == StartupShowDialog);
    } catch (const Tamrovel::CRunException&) {
        settings.SetQueryUserSaveOfficeAsHtml(m_bQueryOfficeAsHtml);
        throw;
    }
    settings.SetQueryUserSaveOfficeAsHtml(m_bQueryOfficeAsHtml);
}
