/*
 * Keeps the project dialog's state apart from its window: the rows of the recent list, the tabs a
 * mode shows, and the outcome fields the main window reads. A showing starts with BeginShow
 * clearing the outcome. One of the Choose calls sets the result type and the path, and EndWith
 * records whether the dialog was accepted and the state of its box.
 */
#include "lecturecapture/ProjectDlgLogic.h"

#include "lecturecapture/FileLib.h"

namespace Tamrovel::Recorder {

void CProjectDlgLogic::UpdateRecentFilesUI(const std::vector<std::string>& arrFiles)
{
    m_recent.clear();
    for (const std::string& path : arrFiles) {
        // Empty entries are skipped, so a row's index can differ from its index in arrFiles when
        // blanks come before it.
        if (!path.empty())
            m_recent.push_back(
                {FileLib::GetBaseName(path), FileLib::GetParentFolder(FileLib::GetParentFolder(path)), path});
    }
}

CProjectDlgLogic::TabLayout CProjectDlgLogic::LayoutOf(int iMode)
{
    TabLayout layout;
    layout.tabs[tabNew] = (iMode & modeNew) != 0;
    layout.tabs[tabOpen] = layout.tabs[tabRecent] = (iMode & modeOpen) != 0;
    layout.showBox = layout.tabs[tabNew] && layout.tabs[tabOpen];
    layout.caption = layout.tabs[tabNew] ? "新建工程" : "打开工程";
    // Picks the lowest-numbered shown tab. With iMode 2 the new tab is off, so firstTab becomes
    // tabOpen. With iMode 0 no tab is shown and firstTab stays -1.
    for (int tab = tabNew; tab <= tabRecent && layout.firstTab < 0; ++tab) {
        if (layout.tabs[tab])
            layout.firstTab = tab;
    }
    return layout;
}

void CProjectDlgLogic::BeginShow()
{
    rtResult = 0;
    ptResult = 0;
    sProjectPath.clear();
    bResult = false;
}

bool CProjectDlgLogic::ChooseNewProject(int selectedType)
{
    // Only type row 0 is accepted; any other value returns false and leaves the outcome unchanged.
    if (selectedType != 0)
        return false;
    rtResult = rtNewProject;
    ptResult = ptRealtime;
    return true;
}

bool CProjectDlgLogic::ChooseRecent(int row)
{
    // A row outside the list returns false and keeps the earlier path and result.
    if (row < 0 || row >= static_cast<int>(m_recent.size()))
        return false;
    sProjectPath = m_recent[row].path;
    rtResult = rtOpenProject;
    return true;
}

bool CProjectDlgLogic::ChooseFile(const std::string& path)
{
    if (path.empty())
        return false;
    sProjectPath = path;
    rtResult = rtOpenProject;
    return true;
}

void CProjectDlgLogic::EndWith(bool result, bool showProjectDlg)
{
    bResult = result;
    bShowProjectDlg = showProjectDlg;
}

}  // namespace Tamrovel::Recorder
