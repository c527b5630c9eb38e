// The new-course wizard's course list, folder page and plain-name rule, and the sample server's
// course as the README leads a new user through the wizard.

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestore/AppInfo.h"
#include "coursestore/CourseMgrClient.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(CreateProjectWizardLogicTest, CourseListIsSortedAndSearchedInDisplayOrder)
{
    CCourseListLogic list;
    list.SetCourses({{3, "数学", "甲"}, {1, "大学物理", "乙"}, {2, "大学语文", "丙"}});
    // The list shows 大学物理, 大学语文, 数学, so the display order holds their indices in the vector given
    // to SetCourses: 1, 2, 0.
    ASSERT_EQ(list.GetDisplayOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(list.FindCourse("大学"), 0);
    EXPECT_EQ(list.FindCourse("大学语"), 1);
    EXPECT_EQ(list.FindCourse(""), 0);
    EXPECT_EQ(list.FindCourse("化学"), -1);
    // CourseText pads the id to three digits (2 becomes 002) and joins the three fields with \r\n.
    EXPECT_EQ(CCourseListLogic::CourseText(list.GetCourses()[2]), "课程编号:002\r\n课程名称:大学语文\r\n教师名称:丙");
}

TEST(CreateProjectWizardLogicTest, PlainNames)
{
    for (const char* name : {"大学语文", "a.b", "..x"})
        EXPECT_TRUE(IsPlainName(name)) << name;
    // The last name is built with length 3 so the embedded NUL survives, which a const char* would
    // cut off. Together with "..x" being accepted, these cases show that only exact dot names,
    // separators of either kind and NUL are refused.
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainName(name)) << name;
}

TEST(CreateProjectWizardLogicTest, FolderDefaultsFollowTheCourse)
{
    CCourseFolderLogic page;
    // Entering the page with empty fields fills CourseName from the course and Folder as
    // base/name/课程网站.
    page.OnSetActive({1, "大学语文", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "大学语文");
    EXPECT_EQ(page.Folder, "/prog/Projects/大学语文/课程网站");
    // A name already typed survives entering the page again.
    page.CourseName = "语文";
    page.OnSetActive({1, "大学语文", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "语文");
    // A course whose name is not plain leaves both fields empty, even though a name had been typed
    // before.
    page.OnSetActive({2, "../x", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "");
    EXPECT_EQ(page.Folder, "");
    // BrowseResult appends the course name and 课程网站 to the folder that was picked.
    EXPECT_EQ(CCourseFolderLogic::BrowseResult("/d/Courses", "语文"), fs::path("/d/Courses/语文/课程网站"));
}

TEST(CreateProjectWizardLogicTest, FolderChecks)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "empty");
    fs::create_directories(root / "full");
    // The "full" folder gets one entry so it counts as non-empty. file.txt is a plain file, not a
    // folder.
    std::ofstream(root / "full" / "a.txt") << "x";
    std::ofstream(root / "file.txt") << "x";

    struct Case {
        const char* name;
        std::string courseName;
        std::string folder;
        std::string message;
    };
    // An empty expected message means OnWizardNext accepts the page. A path naming a file passes,
    // while a folder below a file fails when it is created.
    const Case cases[] = {
        {"no course name", "", (root / "new").string(), "请您填写课程名"},
        {"no folder", "语文", "", "请您填写课程路径"},
        {"an existing empty folder", "语文", (root / "empty").string(), ""},
        {"an existing folder with entries", "语文", (root / "full").string(),
         "您输入的课程文件夹已经存在，并且非空，请您删除或重新选择！"},
        {"a path naming a file", "语文", (root / "file.txt").string(), ""},
        {"a folder below a file", "语文", (root / "file.txt" / "x").string(), "创建课程文件夹失败，请您重试!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCourseFolderLogic page;
        page.CourseName = c.courseName;
        page.Folder = c.folder;
        const DialogMessage message = page.OnWizardNext();
        EXPECT_EQ(message.text, c.message);
        // A DialogMessage tests true when it carries text, so the caption is checked only for
        // refusals.
        if (message) {
            EXPECT_EQ(message.caption, "警告");
        }
    }
    // The missing-name case must refuse before any folder is made.
    EXPECT_FALSE(fs::exists(root / "new"));
}

TEST(CreateProjectWizardLogicTest, CancelRemovesOnlyTheEmptyFoldersItMade)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "kept");
    CCourseFolderLogic page;
    page.CourseName = "语文";
    // Neither 语文 nor 课程网站 exists yet, so OnWizardNext makes both levels.
    page.Folder = (root / "kept" / "语文" / "课程网站").string();
    EXPECT_FALSE(page.OnWizardNext());
    EXPECT_TRUE(fs::is_directory(page.Folder));
    // Only the levels this page made are removed, from 课程网站 up through 语文. The folder kept existed
    // before and stays.
    page.RemoveMadeFolders();
    EXPECT_FALSE(fs::exists(root / "kept" / "语文"));
    EXPECT_TRUE(fs::is_directory(root / "kept"));

    // A made folder that got content stays; an existing empty folder is never removed.
    EXPECT_FALSE(page.OnWizardNext());
    std::ofstream(fs::path(page.Folder) / "a.txt") << "x";
    // The made folder now holds a file, so it is not empty and is left in place.
    page.RemoveMadeFolders();
    EXPECT_TRUE(fs::exists(fs::path(page.Folder) / "a.txt"));
    CCourseFolderLogic again;
    again.CourseName = "语文";
    again.Folder = (root / "kept").string();
    fs::remove_all(root / "kept" / "语文");
    // The folder kept existed before this page's OnWizardNext, so it is never among the folders
    // the page made.
    EXPECT_FALSE(again.OnWizardNext());
    again.RemoveMadeFolders();
    EXPECT_TRUE(fs::is_directory(root / "kept"));
}

// The standard output of a bash script run with the arguments (none may hold a quote).
std::string RunBash(const std::string& script, const std::vector<std::string>& args)
{
    // The script sits inside single quotes, and the extra "bash" fills $0 so the arguments arrive
    // as $1 onward. Each argument is single-quoted too.
    std::string command = "bash -c '" + script + "' bash";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // The loop reads until fread returns 0 at the end of the pipe's output.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        // A nonzero exit status fails the test, but whatever output was read is still returned.
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

TEST(CreateProjectWizardLogicTest, TheSampleServersCourseTakesThePasswordRunShPrintsAndTheReadmeGives)
{
    // The server's data and the program folder's settings as scripts/run.sh makes them.
    Tamrovel::Testing::CourseServer server;
    Tamrovel::Testing::CTempFolder program;
    // The password is printed with printf %s, so it carries no trailing newline to trim.
    const std::string password = RunBash(
        "source \"$1/scripts/course-server.sh\" && sample_server_data \"$2\" && port=$3 && "
        "point_settings_at_server \"$4/AppInfo.ini\" && printf %s \"$sample_course_password\"",
        {SUITE_SOURCE_DIR, server.DataDir().string(), std::to_string(server.Port()), program.Path().string()});
    ASSERT_FALSE(password.empty());
    std::ifstream readme(fs::path(SUITE_SOURCE_DIR) / "README.md");
    std::stringstream readmeText;
    readmeText << readme.rdbuf();
    // The README must show the password inside backticks.
    EXPECT_NE(readmeText.str().find("`" + password + "`"), std::string::npos) << "the README names the password";

    // The course page: 数据结构 found in the list, its password taken, no initial password to change.
    CAppInfo settings(program.Path() / "CourseStudio");
    CCourseMgrClient client;
    client.SetServerURL(settings.GetServerURL());
    client.SetSettingsFile(settings.GetIniPath());
    CCourseListLogic list;
    list.SetCourses(client.GetCourseList(settings.GetProvince(), settings.GetSchoolName()));
    const int line = list.FindCourse("数据结构");
    ASSERT_GE(line, 0);
    // The display line from FindCourse is mapped through GetDisplayOrder to the course's index in
    // the vector.
    CourseInfo course = list.GetCourses()[list.GetDisplayOrder()[line]];
    EXPECT_EQ(course.Id, 1001);
    int flags = -1;
    CourseInfo wrong = course;
    // An empty password is refused.
    EXPECT_FALSE(client.CheckPassword(wrong, "", &flags));
    EXPECT_TRUE(client.CheckPassword(course, password, &flags));
    // A clear FlagInitialPassword bit means the wizard will not demand a password change.
    EXPECT_EQ(flags & CCourseMgrClient::FlagInitialPassword, 0);
}

}  // namespace
