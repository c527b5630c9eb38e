// The new-course wizard's course list, folder page and plain-name rule.

#include "coursestudio/CreateProjectWizardLogic.h"
#include "foundation/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(CreateProjectWizardLogicTest, CourseListIsSortedAndSearchedInDisplayOrder)
{
    CCourseListLogic list;
    list.SetCourses({{3, "数学", "甲"}, {1, "大学物理", "乙"}, {2, "大学语文", "丙"}});
    ASSERT_EQ(list.GetDisplayOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(list.FindCourse("大学"), 0);
    EXPECT_EQ(list.FindCourse("大学语"), 1);
    EXPECT_EQ(list.FindCourse(""), 0);
    EXPECT_EQ(list.FindCourse("化学"), -1);
    EXPECT_EQ(CCourseListLogic::CourseText(list.GetCourses()[2]), "课程编号:002\r\n课程名称:大学语文\r\n教师名称:丙");
}

TEST(CreateProjectWizardLogicTest, PlainNames)
{
    for (const char* name : {"大学语文", "a.b", "..x"})
        EXPECT_TRUE(IsPlainName(name)) << name;
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainName(name)) << name;
}

TEST(CreateProjectWizardLogicTest, FolderDefaultsFollowTheCourse)
{
    CCourseFolderLogic page;
    page.OnSetActive({1, "大学语文", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "大学语文");
    EXPECT_EQ(page.Folder, "/prog/Projects/大学语文/课程网站");
    page.CourseName = "语文";
    page.OnSetActive({1, "大学语文", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "语文");
    page.OnSetActive({2, "../x", "王"}, "/prog/Projects");
    EXPECT_EQ(page.CourseName, "");
    EXPECT_EQ(page.Folder, "");
    EXPECT_EQ(CCourseFolderLogic::BrowseResult("/d/Courses", "语文"), fs::path("/d/Courses/语文/课程网站"));
}

TEST(CreateProjectWizardLogicTest, FolderChecks)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "empty");
    fs::create_directories(root / "full");
    std::ofstream(root / "full" / "a.txt") << "x";
    std::ofstream(root / "file.txt") << "x";

    struct Case {
        const char* name;
        std::string courseName;
        std::string folder;
        std::string message;
    };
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
        if (message) {
            EXPECT_EQ(message.caption, "警告");
        }
    }
    EXPECT_FALSE(fs::exists(root / "new"));
}

TEST(CreateProjectWizardLogicTest, CancelRemovesOnlyTheEmptyFoldersItMade)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "kept");
    CCourseFolderLogic page;
    page.CourseName = "语文";
    page.Folder = (root / "kept" / "语文" / "课程网站").string();
    EXPECT_FALSE(page.OnWizardNext());
    EXPECT_TRUE(fs::is_directory(page.Folder));
    page.RemoveMadeFolders();
    EXPECT_FALSE(fs::exists(root / "kept" / "语文"));
    EXPECT_TRUE(fs::is_directory(root / "kept"));

    // A made folder that got content stays; an existing empty folder is never removed.
    EXPECT_FALSE(page.OnWizardNext());
    std::ofstream(fs::path(page.Folder) / "a.txt") << "x";
    page.RemoveMadeFolders();
    EXPECT_TRUE(fs::exists(fs::path(page.Folder) / "a.txt"));
    CCourseFolderLogic again;
    again.CourseName = "语文";
    again.Folder = (root / "kept").string();
    fs::remove_all(root / "kept" / "语文");
    EXPECT_FALSE(again.OnWizardNext());
    again.RemoveMadeFolders();
    EXPECT_TRUE(fs::is_directory(root / "kept"));
}

}  // namespace
