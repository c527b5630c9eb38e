#pragma once
// The new-course wizard "新建课程向导" without its windows: the course page's list and search, the
// folder page's defaults and checks, the template page's preview choice and the summary text.

#include "coursestudio/DialogMessage.h"
#include "coursestore/CourseInfo.h"
#include "coursestore/NewCourseParams.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CSiteTemplates;

// A name a server or a user gives that may become one folder or file name: not empty, not "."
// or "..", and without "/", "\" or NUL.
bool IsPlainName(std::string_view name);

// The course page: the server's courses, shown sorted by name.
class CCourseListLogic {
public:
    void SetCourses(std::vector<CourseInfo> courses);
    const std::vector<CourseInfo>& GetCourses() const { return m_courses; }
    // Index into the courses of each list line, in display order.
    const std::vector<int>& GetDisplayOrder() const { return m_order; }
    // The list line of the first course in display order whose name begins with the text (an
    // empty text matches the first line), or -1.
    int FindCourse(std::string_view text) const;
    // The information edit's text for a course.
    static std::string CourseText(const CourseInfo& course);

private:
    std::vector<CourseInfo> m_courses;
    std::vector<int> m_order;
};

// The folder page: defaults per server course, the browse result and the checks of Next. It
// remembers the folders Next made so that Cancel can take them away again while still empty.
class CCourseFolderLogic {
public:
    // Called when the page is shown: a course other than the last one replaces the course name
    // and folder with its defaults; the same course keeps what was typed. A course name that is
    // not a plain name gives no defaults.
    void OnSetActive(const CourseInfo& course, const std::filesystem::path& projectsFolder);
    // The folder for a folder chosen with the browse button.
    static std::filesystem::path BrowseResult(const std::filesystem::path& chosen, std::string_view courseName);
    // The checks of Next; creates the folder with its missing parents. An empty result: go on.
    DialogMessage OnWizardNext();
    // Removes the folders Next made that are still empty, deepest first.
    void RemoveMadeFolders();

    std::string CourseName;
    std::string Folder;

private:
    std::string m_lastCourse;
    bool m_hasLastCourse = false;
    std::vector<std::filesystem::path> m_made;
};

// The template page: the preview shown for a template and a combo entry (0: the whole template).
std::filesystem::path TemplatePreviewPath(const CSiteTemplates& templates, std::string_view templateName, int entry,
                                          std::string_view entryText);

// The summary page's text.
std::string FillSummary(const CourseInfo& course, std::string_view projectName, std::string_view folder,
                        const std::vector<InitialNode>& nodes, std::string_view templateName);
// The same for a wizard without the initial-sections page: no "初始栏目：" line.
std::string FillSummary(const CourseInfo& course, std::string_view projectName, std::string_view folder,
                        std::string_view templateName);

// The wizard's messages (caption "警告", exclamation unless said otherwise).
namespace CreateProjectText {
inline constexpr const char* NoCourses = "对不起，服务器暂无课程！";
inline constexpr const char* LoadingCourses = "正在从服务器获取课程列表...";
inline constexpr const char* CheckingPassword = "正在验证密码...";
inline constexpr const char* ChangingPassword = "正在修改密码...";
inline constexpr const char* SelectCourse = "请您先选择课程!";
inline constexpr const char* EnterPassword = "请您输入密码!";
inline constexpr const char* WrongPassword = "密码错误，请您重新输入!";
inline constexpr const char* InitialPassword = "您的密码为初始密码，为了保障您课程的安全，请您修改密码。";
inline constexpr const char* PasswordChanged = "密码已修改，请您牢记！";
inline constexpr const char* PasswordNotChanged = "修改密码失败，请检查原密码输入是否正确！";
inline constexpr const char* SystemFileError = "系统文件读取错误";
inline constexpr const char* SelectTemplate = "请您选择一个模板!";
inline constexpr const char* ChooseFolder = "请您选择课程目录";
inline constexpr const char* CourseSite = "课程网站";
inline constexpr const char* WholePreview = "整体预览";
}  // namespace CreateProjectText
