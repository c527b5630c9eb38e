// The composer against the hand-made site of the fixtures: the same course, composed, must give
// every section page byte for byte.
#include "support/ComposeCourse.h"

#include "sitecomposer/BookHtmlCompiler.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

fs::path HandSite()
{
    return SourceFolder() / "sitecomposer" / "tests" / "fixtures" / "handsite";
}

class HandSiteComposeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCourseBuilder course(temp.Path(), "数据结构", {77, "数据结构", "李明"});
        // Section folders as the course holds them; the recording is the one the video step rewrites.
        for (const auto& entry : fs::directory_iterator(HandSite() / "Content")) {
            if (entry.is_directory())
                fs::copy(entry.path(), course.NodeResource() / entry.path().filename(), fs::copy_options::recursive);
        }
        course.Add({3, "课程简介", 0, "N4\\Content.htm"});            // 4
        course.Add({3, "教学内容", -1, "", true});                    // 5
        course.Add({3, "课后练习", 0, "N6\\Content.htm", false, 1});  // 6
        course.Add({5, "第一章 绪论", 0, "N7\\Content.htm"});         // 7
        course.Add({5, "第二章 线性表", -1, "", true});               // 8
        course.Add({7, "1.1 数据与算法", 0, "N9\\Content.htm"});      // 9
        course.Add({7, "1.2 算法分析讲义", 1, "N10\\算法分析 讲义.doc", false, 0, "算法分析 讲义.doc", "", 1536.0,
                    "2026-09-08 14:30:12"});                 // 10
        course.Add({7, "1.3 课堂录像", 4, "N11\\Lecture"});  // 11
        course.Add({5, "教学日历", 1, "N12\\教学日历.xls", false, 0, "教学日历.xls", "本学期的教学进度安排", 2048.0,
                    "2026-09-01 08:05:00"});  // 12
        course.Close();
        project = course.ProjectPath();
    }

    CTempFolder temp;
    fs::path project;
};

TEST_F(HandSiteComposeTest, EverySectionPageIsByteForByteTheHandMadeOne)
{
    const fs::path site = temp / "site";
    CRecordingCallBack callback;
    const ComposeResult result = ComposeHtmlSite(project, site, &callback);
    ASSERT_EQ(result.State, 1) << result.Error;
    EXPECT_EQ(result.Error, "");

    int pages = 0;
    for (const auto& entry : fs::directory_iterator(HandSite() / "Content")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file())
            continue;
        ++pages;
        EXPECT_EQ(ReadBytes(site / "Content" / name), ReadBytes(entry.path())) << name;
    }
    EXPECT_EQ(pages, 13);
    EXPECT_FALSE(fs::exists(site / "LoadNode8.htm"));
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));

    // Names: encoded in the menu, plain in the frame set.
    const std::string menu = ReadBytes(site / "Content" / "Leftmenu.htm");
    EXPECT_NE(menu.find(CBookHtmlCompiler::EncodeCharRefs("数据结构")), std::string::npos);
    EXPECT_NE(menu.find(CBookHtmlCompiler::EncodeCharRefs("李明")), std::string::npos);
    EXPECT_NE(menu.find(CBookHtmlCompiler::EncodeCharRefs("示范大学")), std::string::npos);
    EXPECT_EQ(menu.find("%CourseName%"), std::string::npos);
    const std::string index = ReadBytes(site / "Index.htm");
    EXPECT_NE(index.find(Tamrovel::ToCp936("数据结构")), std::string::npos);
    EXPECT_EQ(index.find("%SchoolName%"), std::string::npos);

    // The recording carries the player page; the bar reached 100 in the copy step.
    EXPECT_TRUE(fs::exists(site / "Content" / "N11" / "Lecture" / "index.htm"));
    // A file that leaves the bar where it was makes no report.
    bool full = false;
    int previous = -1;
    for (const auto& [text, position] : callback.Reports()) {
        if (text.rfind("正在处理文件 ", 0) != 0) {
            previous = -1;
            continue;
        }
        EXPECT_NE(position, previous) << text;
        previous = position;
        full = full || position == 100;
    }
    EXPECT_TRUE(full);
}

}  // namespace
