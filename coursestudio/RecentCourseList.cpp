/*
 * Keeps the recent-course paths read from the settings, trimmed to CAppInfo::RecentProjectCount,
 * so menu labels and command ids index one vector. Add writes through to the settings and reads
 * them back instead of editing m_paths itself.
 */
#include "coursestudio/RecentCourseList.h"

#include "coursestore/AppInfo.h"
#include "foundation/StringUtil.h"

void CRecentCourseList::Rebuild(const CAppInfo& settings)
{
    std::vector<std::filesystem::path> paths;
    settings.GetRecentProjects(paths);
    if (paths.size() > static_cast<size_t>(CAppInfo::RecentProjectCount))
        paths.resize(CAppInfo::RecentProjectCount);
    m_paths = std::move(paths);
}

void CRecentCourseList::Add(CAppInfo& settings, const std::filesystem::path& project)
{
    settings.AddRecentProject(project);
    Rebuild(settings);
}

std::string CRecentCourseList::MenuLabel(size_t index) const
{
    return EscapeMenuLabel(m_paths.at(index).string());
}

std::optional<std::filesystem::path> CRecentCourseList::PathForCommand(int id) const
{
    // Ids map to positions by offset: FirstCommandId + 2 gives index 2, and an id below
    // FirstCommandId gives a negative index and no path.
    const int index = id - FirstCommandId;
    if (index < 0 || index >= static_cast<int>(m_paths.size()))
        return std::nullopt;
    return m_paths[static_cast<size_t>(index)];
}

std::string CRecentCourseList::EscapeMenuLabel(const std::string& text)
{
    // wxWidgets reads "&" as the mnemonic mark (it keeps "_" literal on GTK itself) and a tab as
    // the start of an accelerator.
    return Tamrovel::ReplaceAll(Tamrovel::ReplaceAll(text, "&", "&&"), "\t", " ");
}
