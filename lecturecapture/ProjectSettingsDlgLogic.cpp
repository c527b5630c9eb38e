/*
 * Drives the four-tab project settings dialog over m_ps, the project being edited. OnProjectSet
 * returns to the first tab and disables Apply, and any page change enables it again. Apply
 * validates the pages, then has them write into a copy.
 */
#include "lecturecapture/ProjectSettingsDlgLogic.h"

#include "foundation/Exception.h"

namespace Tamrovel::Recorder {

CProjectSettingsDlgLogic::CProjectSettingsDlgLogic()
{
    m_pages = InOrder();
}

void CProjectSettingsDlgLogic::OnProjectSet()
{
    m_tab = 0;
    m_applyEnabled = false;
    ButtonsChanged();
}

void CProjectSettingsDlgLogic::UpdateNextStatus(bool)
{
    m_applyEnabled = true;
    ButtonsChanged();
}

void CProjectSettingsDlgLogic::SelectTab(int tab)
{
    if (tab >= 0 && tab < GetPageCount())
        m_tab = tab;
}

CSettingsDialogLogic::Outcome CProjectSettingsDlgLogic::Apply()
{
    Outcome outcome = FirstValidationError();
    if (!outcome.ok)
        return outcome;
    CProjectSetting copy;
    m_ps.SaveAs(copy);
    for (ISettingsPage* page : m_pages)
        page->GetSetting(copy);
    try {
        if (m_ps.PPTFile.empty()) {
            // A project with no slides is created first, and the created copy goes into m_ps so
            // that ModifySettings finds the same slide file and does not import it again.
            if (!copy.CreateNewProject(runJob))
                return {false, kInvalidProject, -1};
            copy.SaveAs(m_ps);
        }
        const bool modified = m_ps.ModifySettings(
            copy, [this] { return askYesNo && askYesNo("系统检测到PPT文件已经被修改，要重新导入PPT文件吗？"); }, runJob);
        copy.SaveAs(m_ps);
        if (!modified)
            return {false, kInvalidProject, -1};
    } catch (const CRunException& e) {
        return {false, e.what(), -1};
    }
    m_applyEnabled = false;
    ButtonsChanged();
    return {true, "", -1};
}

}  // namespace Tamrovel::Recorder
