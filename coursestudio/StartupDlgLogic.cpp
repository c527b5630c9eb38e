/*
 * Holds the start dialog's state without a window: one row per recent path, the current tab, the
 * selected row and, after OK or Browse, the outcome members m_bNewCourse and m_strCoursePath that
 * the caller reads.
 */
#include "coursestudio/StartupDlgLogic.h"

#include "coursestudio/CourseFileType.h"
#include "foundation/PathUtil.h"

using namespace Tamrovel;

CStartupDlgLogic::CStartupDlgLogic(const std::vector<std::filesystem::path>& recentProjects)
{
    for (const std::filesystem::path& project : recentProjects) {
        const std::string path = project.string();
        m_rows.push_back({GetNameWithoutExt(path, '/'), GetParentPath(path, '/')});
    }
    if (!m_rows.empty())
        m_nSelectedRow = 0;
}

void CStartupDlgLogic::ShowTab(int tab)
{
    if (tab == TabNew || tab == TabOpen)
        m_nTab = tab;
}

void CStartupDlgLogic::SelectRow(int row)
{
    // An out-of-range row, such as 5 with three rows, clears the selection to -1 instead of
    // keeping the old one, so OK on the open tab turns disabled.
    m_nSelectedRow = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

bool CStartupDlgLogic::IsOkEnabled() const
{
    return m_nTab == TabNew || m_nSelectedRow >= 0;
}

DialogMessage CStartupDlgLogic::OnOK()
{
    m_bNewCourse = m_nTab == TabNew;
    if (m_bNewCourse)
        return {};
    if (m_nSelectedRow < 0)
        return {{"请您选择要打开的课程！", "提示", Tamrovel::MessageIcon::Information}};
    // The path is made again from the two columns, so a recent file of another extension is
    // looked for under the course extension.
    const Row& row = m_rows[static_cast<size_t>(m_nSelectedRow)];
    // Folder "/c" and course "Bio" give "/c/Bio." followed by the current variant's extension.
    m_strCoursePath = row.Folder + "/" + row.Course + "." + CAuthoringVariant::Current().Extension;
    return {};
}

void CStartupDlgLogic::OnBrowse(const std::filesystem::path& chosen)
{
    m_bNewCourse = false;
    m_strCoursePath = chosen;
}
