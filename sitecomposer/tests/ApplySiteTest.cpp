// The application website: the token table of its pages, a whole site with the course site under
// Course/ whose every local link resolves, and a target that holds someone else's files.
// With SITECOMPOSER_APPLY_SITE set, the whole site is composed into that folder and kept (the
// link check reads it).
#include "support/ComposeCourse.h"
#include "support/SiteLinks.h"

#include "sitecomposer/ApplyCompiler.h"
#include "sitecomposer/ProgressPageLogic.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;
using Tamrovel::FromCp936;
using Tamrovel::ToCp936;

namespace {

const CourseInfo kCourse{601, "数据结构 & 算法", "王老师"};

fs::path ApplyTemplates()
{
    return fs::path(SUITE_PROGRAM_DIR) / "SysData" / "VoduzadorozTemplates";
}

std::string Page(const std::string& body)
{
    return ToCp936("<html><head><meta charset=gb2312><title>x</title><link href='../Css/a.css'></head><body>" + body +
                   "</body></html>");
}

// An application-website course: <root>/<name>/申报网站/<name>.dcp with its sections.
struct ApplyCourse {
    explicit ApplyCourse(const fs::path& root) : builder(root, "课程/申报网站", kCourse, "精品课程", "课程")
    {
        builder.AddFile("N4/Content.htm",
                        Page("<p>课程介绍正文 <@CourseName@></p><img src=\"res/p 1.png\"><img src=res/q.png>"));
        builder.AddFile("N4/res/p 1.png", "png1");
        builder.AddFile("N4/res/q.png", "png2");
        intro = builder.Add({3, "课程介绍", 0, "N4\\Content.htm"});
        builder.AddFile("N5/Content.htm", Page("<p>张教授的简介</p>"));
        teacher = builder.Add({3, "张教授", 0, "N5\\Content.htm"});
        builder.AddFile("N6/第一讲 录像.mp4", "video");
        video = builder.Add({3, "课程录像一", 1, "N6\\第一讲 录像.mp4"});
        link = builder.Add({3, "课程录像二", 3, "http://example.com/v?a=1&b=2"});
        script = builder.Add({3, "课程录像三", 3, "javascript:alert(1)"});
        builder.Close();
        const fs::path data = CCourseFolder(builder.ProjectPath()).GetDataFolder();
        const Tamrovel::CIniFile titles(data / "SelfDefineTitle.ini");
        titles.WriteIniValue("Title", "主讲教师一", "张教授");
        titles.WriteIniValue("Id", "主讲教师一", std::to_string(teacher));
        titles.WriteIniValue("Title", "主讲教师二", "李 <副教授>");
        titles.WriteIniValue("Id", "主讲教师二", "9999");
        dcp = fs::path(builder.ProjectPath()).replace_extension(".dcp");
        fs::rename(builder.ProjectPath(), dcp);
    }

    CCourseBuilder builder;
    fs::path dcp;
    int intro = 0, teacher = 0, video = 0, link = 0, script = 0;
};

ApplyCompileParam Param(const fs::path& dcp, const fs::path& target, int linkMode = 1, const std::string& url = "")
{
    return {CCourseBuilder::Province, CCourseBuilder::School, dcp, linkMode, url, target};
}

class ApplySiteTest : public ::testing::Test {
protected:
    CTempFolder temp;
    ApplyCourse course{temp.Path()};
};

TEST_F(ApplySiteTest, SectionAndTextTokens)
{
    CApplyCompiler compiler;
    const fs::path site = temp / "site";
    compiler.SetParam(Param(course.dcp, site));
    CBookDatabase database(CCourseFolder(course.dcp).GetDatabasePath(), CCourseBuilder::Province,
                           CCourseBuilder::School, kCourse.Id);
    ASSERT_TRUE(database.Open());
    const std::string id = std::to_string(course.intro);

    const struct {
        const char* page;
        std::string expected;
    } sections[] = {
        // By enciphered title; the page's body only, its "res/" links rebased, its files copied.
        {"[<%课程介绍%>]", "[<p>课程介绍正文 <@CourseName@></p><img src=\"res/" + id + "/res/p 1.png\"><img src=res/" +
                               id + "/res/q.png>]"},
        // By the Id under the custom title, whatever the section is called.
        {"<%主讲教师一%>", "<p>张教授的简介</p>"},
        // A custom title whose Id names no section, and a title no section has.
        {"a<%主讲教师二%>b<%没有这个栏目%>c", "abc"},
        // Another kind: a link to its file, copied beside the page.
        {"<%课程录像一%>", "<a href=\"res/" + std::to_string(course.video) +
                               "/content/第一讲%20录像.mp4\" target=\"_blank\">课程录像一</a>"},
        {"<%课程录像二%>", "<a href=\"http://example.com/v?a=1&amp;b=2\" target=\"_blank\">课程录像二</a>"},
        {"<%课程录像三%>", ""},
        // The same token twice: both places; an empty token stays.
        {"<%主讲教师一%>|<%主讲教师一%>|<%%>", "<p>张教授的简介</p>|<p>张教授的简介</p>|<%%>"},
    };
    for (const auto& c : sections)
        EXPECT_EQ(compiler.ReplaceSectionTokens(c.page, course.dcp, database), c.expected) << c.page;
    EXPECT_EQ(FromCp936(ReadBytes(site / "res" / id / "res" / "p 1.png")), "png1");
    EXPECT_EQ(ReadBytes(site / "res" / std::to_string(course.video) / "content" / "第一讲 录像.mp4"), "video");

    const struct {
        int linkMode;
        const char* page;
        const char* expected;
    } texts[] = {
        {1, "<@schoolname@>|<@COURSENAME@>|<@TeacherName@>", "示范大学|数据结构 &amp; 算法|王老师"},
        {0, "[<@课程网站@>]", "[]"},
        {1, "[<@课程网站@>]", "[Course/Index.htm]"},
        {2, "[<@课程网站@>]", "[http://room.example/Root/EnterCourse.asp?CourseName=a&amp;b]"},
        // Custom titles, escaped; a text without one stays itself; "课程网站" is compared exactly.
        {1, "<@主讲教师一@>,<@主讲教师二@>,<@课程介绍@>", "张教授,李 &lt;副教授&gt;,课程介绍"},
    };
    for (const auto& c : texts) {
        CApplyCompiler text;
        text.SetParam(Param(course.dcp, site, c.linkMode, "http://room.example/Root/EnterCourse.asp?CourseName=a&b"));
        EXPECT_EQ(text.ReplaceTextTokens(c.page, course.dcp), c.expected) << c.page;
    }
}

TEST_F(ApplySiteTest, WholeSiteWithTheCourseSiteUnderCourse)
{
    CCourseBuilder book(temp / "课程", "课程网站", kCourse, "简约蓝", "课程");
    book.AddFile("N4/Content.htm", ToCp936("<html><body><p>第一章</p></body></html>"));
    book.Add({3, "第一章", 0, "N4\\Content.htm"});
    book.Close();

    const char* kept = std::getenv("SITECOMPOSER_APPLY_SITE");
    const fs::path site = kept && *kept ? fs::path(kept) : temp / "site";
    fs::remove_all(site);
    CApplyCompiler compiler;
    compiler.SetParam(Param(course.dcp, site));
    compiler.SetTemplatesFolder(ApplyTemplates());
    CRecordingCallBack callback;
    ASSERT_EQ(compiler.Compose(&callback), 1) << compiler.GetErrorText();
    const ComposeResult courseSite = ComposeHtmlSite(book.ProjectPath(), site / "Course");
    ASSERT_EQ(courseSite.State, 1) << courseSite.Error;

    const std::string index = FromCp936(ReadBytes(site / "Index.htm"));
    EXPECT_NE(index.find("<h1>数据结构 &amp; 算法</h1>"), std::string::npos);
    EXPECT_NE(index.find("href=\"Course/Index.htm\""), std::string::npos);
    EXPECT_EQ(index.find("<@"), std::string::npos);
    const std::string intro = FromCp936(ReadBytes(site / "Intro.htm"));
    // The section's own text token got the course name: text tokens come after sections.
    EXPECT_NE(intro.find("课程介绍正文 数据结构 &amp; 算法"), std::string::npos);
    EXPECT_EQ(intro.find("<%"), std::string::npos);
    EXPECT_NE(FromCp936(ReadBytes(site / "Teachers.htm")).find("<h2>张教授</h2>"), std::string::npos);
    EXPECT_TRUE(fs::exists(site / CApplyCompiler::MarkerName));
    for (const BrokenLink& broken : FindBrokenLinks(site))
        ADD_FAILURE() << broken.Page << ": " << broken.Link;
    // Steps and progress as the progress page shows them.
    const auto reports = callback.Reports();
    EXPECT_EQ(reports.front(), std::make_pair(std::string("正在拷贝申报网站模板..."), -1));
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(std::string("正在合成申报网站页面..."), -1)),
              reports.end());

    // A second run over its own target: stale files go, the pages are made anew.
    WriteBytes(site / "old.htm", "old");
    CApplyCompiler again;
    again.SetParam(Param(course.dcp, site));
    again.SetTemplatesFolder(ApplyTemplates());
    ASSERT_EQ(again.Compose(&callback), 1) << again.GetErrorText();
    EXPECT_FALSE(fs::exists(site / "old.htm"));
    EXPECT_EQ(FromCp936(ReadBytes(site / "Index.htm")), index);
    // The mirror took the course site too: the run composes it again after the application site.
    ASSERT_EQ(ComposeHtmlSite(book.ProjectPath(), site / "Course").State, 1);
    EXPECT_TRUE(FindBrokenLinks(site).empty());
}

TEST_F(ApplySiteTest, ForeignTargetIsRefusedUntouched)
{
    const fs::path documents = temp / "我的文档";
    WriteBytes(documents / "论文.doc", "mine");
    WriteBytes(documents / "Index.htm", "my page");
    CApplyCompiler compiler;
    compiler.SetParam(Param(course.dcp, documents));
    compiler.SetTemplatesFolder(ApplyTemplates());
    CRecordingCallBack callback;
    EXPECT_EQ(compiler.Compose(&callback), 0);
    EXPECT_NE(compiler.GetErrorText().find("已有其他文件"), std::string::npos) << compiler.GetErrorText();
    EXPECT_EQ(ReadBytes(documents / "论文.doc"), "mine");
    EXPECT_EQ(ReadBytes(documents / "Index.htm"), "my page");
    EXPECT_FALSE(fs::exists(documents / CApplyCompiler::MarkerName));
}

TEST_F(ApplySiteTest, CourseSiteStaysOutOfARefusedTarget)
{
    CCourseBuilder book(temp / "课程", "课程网站", kCourse, "简约蓝", "课程");
    book.Close();
    const fs::path documents = temp / "我的文档";
    WriteBytes(documents / "论文.doc", "mine");
    ComposeCommandLine line;
    ASSERT_TRUE(line.Parse(course.dcp.string()));
    CCompilerWizardLogic wizard(line, temp.Path(), temp / "Projects");
    // The progress page's compose thread, run here, with both projects and the course-site link.
    const auto compose = [&](const fs::path& target) {
        auto progress = std::make_unique<CProgressPageLogic>(wizard, nullptr);
        progress->SetSchoolInfo(CCourseBuilder::Province, CCourseBuilder::School);
        progress->SetTemplatesFolder(ShippedTemplatesFolder());
        progress->m_strApplyProject = course.dcp.string();
        progress->m_strBookProject = book.ProjectPath().string();
        progress->m_nLinkMode = 1;
        progress->m_strDestDir = target.string();
        progress->RunCompileThread();
        return progress;
    };
    const auto refused = compose(documents);
    EXPECT_FALSE(refused->m_bSuccess);
    EXPECT_NE(refused->m_strError.find("已有其他文件"), std::string::npos) << refused->m_strError;
    EXPECT_FALSE(fs::exists(documents / "Course"));
    EXPECT_EQ(ReadBytes(documents / "论文.doc"), "mine");

    // Into a new folder both sites are composed: the application site, the course site under Course.
    const auto both = compose(temp / "两个网站");
    EXPECT_TRUE(both->m_bSuccess) << both->m_strError;
    EXPECT_TRUE(fs::exists(temp / "两个网站" / "Intro.htm"));
    EXPECT_TRUE(fs::exists(temp / "两个网站" / "Course" / "Index.htm"));
}

TEST_F(ApplySiteTest, CancelledRunSaysWhatItLeft)
{
    const fs::path site = temp / "site";
    CApplyCompiler compiler;
    compiler.SetParam(Param(course.dcp, site));
    compiler.SetTemplatesFolder(ApplyTemplates());
    CRecordingCallBack callback;
    callback.cancelWhen = [](const std::string& text, int) { return text == "正在合成申报网站页面..."; };
    EXPECT_EQ(compiler.Compose(&callback), 2);
    EXPECT_NE(compiler.GetErrorText().find("留有未完成的申报网站"), std::string::npos);
    EXPECT_TRUE(fs::exists(site / CApplyCompiler::MarkerName));
}

}  // namespace
