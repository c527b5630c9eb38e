/*
 * Holds the window-free logic of the new-course wizard's pages. CCourseListLogic keeps the
 * server's courses in server order and a separate display order sorted by CP936 bytes; list lines
 * and FindCourse results index that order. CCourseFolderLogic fills the course name and folder per
 * course in OnSetActive, checks and creates the folder in OnWizardNext while recording every
 * folder it made, and RemoveMadeFolders later removes those still empty. The free functions choose
 * a template preview path and build the summary text on a shared four-line head.
 */
#include "coursestudio/CreateProjectWizardLogic.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/InitialNodes.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

bool IsPlainName(std::string_view name)
{
    // The string_view of length 3 makes the embedded NUL one of the searched characters; a plain
    // literal would end at it. Example: "a/b" and ".." fail, "..a" passes.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// ---- Course page ----

void CCourseListLogic::SetCourses(std::vector<CourseInfo> courses)
{
    m_courses = std::move(courses);
    // m_order starts as 0..n-1 so the sort permutes indices and m_courses keeps its server order
    // for GetCourses.
    m_order.resize(m_courses.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int>(i);
    // The list box sorted its names the Windows way, which for Chinese follows the CP936 bytes.
    auto key = [](const std::string& name) { return Tamrovel::ToCp936CharRefs(name); };
    // stable_sort keeps courses with equal keys in server order; the key is rebuilt on each
    // comparison.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int a, int b) { return key(m_courses[a].Name) < key(m_courses[b].Name); });
}

int CCourseListLogic::FindCourse(std::string_view text) const
{
    // The match is a byte prefix in display order, so the result is a list line, not an index into
    // m_courses.
    for (size_t line = 0; line < m_order.size(); ++line) {
        if (std::string_view(m_courses[m_order[line]].Name).starts_with(text))
            return static_cast<int>(line);
    }
    return -1;
}

std::string CCourseListLogic::CourseText(const CourseInfo& course)
{
    // %03ld pads the id to three digits, e.g. Id 7 shows as 007; CR LF separates the lines of the
    // multi-line edit.
    return Tamrovel::FormatText("课程编号:%03ld\r\n课程名称:%s\r\n教师名称:%s", course.Id, course.Name.c_str(),
                                course.TeacherName.c_str());
}

// ---- Folder page ----

void CCourseFolderLogic::OnSetActive(const CourseInfo& course, const fs::path& projectsFolder)
{
    // Returning here keeps what the user typed when the page is shown again for the same course.
    if (m_hasLastCourse && course.Name == m_lastCourse)
        return;
    m_hasLastCourse = true;
    m_lastCourse = course.Name;
    // A name that cannot be one folder component clears both fields, so Next then asks for them.
    if (IsPlainName(course.Name)) {
        CourseName = course.Name;
        // Example: projects folder P and course C give P/C/ followed by the variant's course
        // folder name.
        Folder = (projectsFolder / course.Name / CAuthoringVariant::Current().CourseFolderName).string();
    } else {
        CourseName.clear();
        Folder.clear();
    }
}

fs::path CCourseFolderLogic::BrowseResult(const fs::path& chosen, std::string_view courseName)
{
    // Same shape as the default: chosen folder, course name, then the variant's course folder
    // name.
    return chosen / fs::path(std::string(courseName)) / CAuthoringVariant::Current().CourseFolderName;
}

DialogMessage CCourseFolderLogic::OnWizardNext()
{
    auto warn = [](const char* text, int focus) {
        return DialogMessage{{text, "警告", Tamrovel::MessageIcon::Warning}, focus};
    };
    // The second argument of each warning is the control id that gets the focus.
    if (CourseName.empty())
        return warn("请您填写课程名", 1045);
    if (Folder.empty())
        return warn("请您填写课程路径", 1010);
    const fs::path folder(Folder);
    // An existing empty folder is accepted and reused; a non-empty one is refused.
    if (Tamrovel::File::IsFolder(folder) && !Tamrovel::File::IsFolderEmpty(folder))
        return warn("您输入的课程文件夹已经存在，并且非空，请您删除或重新选择！", 1010);
    // When the path already exists nothing is made or recorded and Next goes on.
    if (Tamrovel::File::GetPathKind(folder) != Tamrovel::File::pathMissing)
        return {};
    // The folders about to be made, deepest first, for RemoveMadeFolders.
    std::vector<fs::path> missing;
    std::error_code error;
    // Climbs from the normalized path while the component is absent; symlink_status makes a
    // dangling link count as present. The list ends up deepest first.
    for (fs::path part = folder.lexically_normal(); !part.empty() && !fs::exists(fs::symlink_status(part, error));
         part = part.parent_path()) {
        missing.push_back(part);
        // A root is its own parent, so this stops the climb from looping there.
        if (part == part.parent_path())
            break;
    }
    if (!Tamrovel::File::CreateFolderPathNoThrow(folder))
        return warn("创建课程文件夹失败，请您重试!", 1010);
    // Recorded only after creation succeeds, so a failed Next leaves nothing to remove; each
    // successful Next appends its own folders.
    m_made.insert(m_made.end(), missing.begin(), missing.end());
    return {};
}

void CCourseFolderLogic::RemoveMadeFolders()
{
    std::error_code error;
    // Each Next's folders are stored deepest first, so children are tried before parents; a folder
    // no longer empty stays, and so do its parents.
    for (const fs::path& folder : m_made) {
        // remove() takes a folder only while it is empty.
        if (fs::is_directory(fs::symlink_status(folder, error)))
            fs::remove(folder, error);
    }
    // Cleared even when some removals failed, so a later call does not try them again.
    m_made.clear();
}

// ---- Template page and summary ----

fs::path TemplatePreviewPath(const CSiteTemplates& templates, std::string_view templateName, int entry,
                             std::string_view entryText)
{
    // Entry 0 or below previews the whole template; any other entry previews the page named by its
    // text.
    return entry <= 0 ? templates.GetPreviewPath(templateName) : templates.GetPagePreviewPath(templateName, entryText);
}

namespace {

std::string SummaryHead(const CourseInfo& course, std::string_view projectName, std::string_view folder)
{
    // Every head line ends with CR LF so further lines are appended directly.
    std::string text = "课 程 名：" + course.Name + "\r\n";
    text += "教 师 名：" + course.TeacherName + "\r\n";
    text += "工 程 名：" + std::string(projectName) + "\r\n";
    text += "路    径：" + std::string(folder) + "\r\n";
    return text;
}

}  // namespace

std::string FillSummary(const CourseInfo& course, std::string_view projectName, std::string_view folder,
                        const std::vector<InitialNode>& nodes, std::string_view templateName)
{
    // InitialNodeLines starts each title with its own CR LF, so the sections sit on lines of their
    // own after the label.
    return SummaryHead(course, projectName, folder) + "初始栏目：" + InitialNodeLines(nodes) + "\r\n" + "模    板：" +
           std::string(templateName);
}

std::string FillSummary(const CourseInfo& course, std::string_view projectName, std::string_view folder,
                        std::string_view templateName)
{
    // The lone CR LF stands where the sections and their line end would be.
    return SummaryHead(course, projectName, folder) + "\r\n" + "模    板：" + std::string(templateName);
}
