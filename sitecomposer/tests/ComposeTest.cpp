// Whole compositions of courses built here: every content type, a deep tree, Chinese titles and
// file names with blanks; cancels and failures; paths that try to leave the course.
#include "support/ComposeCourse.h"
#include "support/SiteLinks.h"

#include "sitecomposer/BookHtmlCompiler.h"

#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Tamrovel::ToCp936;
using Tamrovel::ToLowerAscii;

namespace {

// The picture link is relative and holds a blank, so the test can check that the page's res folder
// is copied beside it under Content.
const std::string kPage = "<html><head><meta charset=gb2312></head><body><img src='res/a b.png'></body></html>";

// Each test gets its own temporary folder, and the site is composed into "site" inside it.
class ComposeTest : public ::testing::Test {
protected:
    CTempFolder temp;
    fs::path site = temp / "site";
};

// Reads Content/<kind><id>.htm, ViewContent by default or LoadNode for a section's list script,
// and turns its CP936 bytes back into text so the UTF-8 literals can be found in it.
std::string Page(const fs::path& site, long id, const char* kind = "ViewContent")
{
    return Tamrovel::FromCp936(ReadBytes(site / "Content" / (std::string(kind) + std::to_string(id) + ".htm")));
}

TEST_F(ComposeTest, EveryContentTypeADeepTreeAndChineseNamesWithBlanks)
{
    // Blanks in the folder, course and teacher names check that no step splits on spaces. Section
    // 3 is the root that every Add below hangs from.
    CCourseBuilder course(temp.Path(), "课程 一", {501, "网页设计 基础", "王 老师"});
    course.AddFile("N4/Content.htm", kPage);
    course.AddFile("N4/res/a b.png", "png");
    const int page = course.Add({3, "第一章 网页 基础", 0, "N4\\Content.htm"});
    course.AddFile("N5/讲义 第一讲.doc", std::string(3000, 'd'));
    // The stored size 3000 is expected to show as "3.00KB", and the page is also expected to carry
    // the stored date.
    const int file = course.Add({3, "讲义 文件", 1, "N5\\讲义 第一讲.doc", false, 0, "讲义 第一讲.doc", "第一讲", 3000});
    course.AddFile("N6/site/index.htm", "<html><body>site</body></html>");
    const int siteNode = course.Add({3, "网站", 2, "N6\\site\\index.htm"});
    const int link = course.Add({3, "外部 链接", 3, "http://example.com/课程?a=1&b=2"});
    course.AddFile("N8/index.htm", "<html><body>courseware</body></html>");
    const int courseware = course.Add({3, "课件", 5, "N8\\index.htm"});
    const int inSite = course.Add({3, "站内 链接", 6, "N4\\Content.htm"});
    course.AddFile("N10/图 片.png", "png");
    const int picture = course.Add({3, "图片 全屏", 1, "N10\\图 片.png", false, 3, "图 片.png", "", 3});
    const int empty = course.Add({3, "空栏目 'A'", -1, "", true});

    // A chain of twelve levels under the page section.
    int parent = page;
    std::vector<int> chain;
    for (int level = 1; level <= 12; ++level) {
        // Each title holds "@Down@", "&" and quotes, checking that the list escapes them and that
        // a placeholder inside a title is left alone.
        parent = course.Add({parent, "第" + std::to_string(level) + "层 @Down@ & \"引号\""});
        chain.push_back(parent);
    }
    course.Close();

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    EXPECT_EQ(result.Error, "");

    // A section's page frames its node path with "\" turned into "/", relative to the Content
    // folder.
    EXPECT_NE(Page(site, page).find("src='N4/Content.htm'"), std::string::npos);
    EXPECT_NE(Page(site, file).find("N5/讲义 第一讲.doc"), std::string::npos);
    EXPECT_NE(Page(site, file).find("3.00KB"), std::string::npos);
    EXPECT_NE(Page(site, file).find("2026-9-1 8:05:00"), std::string::npos);
    EXPECT_NE(Page(site, siteNode).find("src='N6/site/index.htm'"), std::string::npos);
    // The "&" of the query must be written as &amp; inside the attribute, while the Chinese path
    // stays as it is.
    EXPECT_NE(Page(site, link).find("src='http://example.com/课程?a=1&amp;b=2'"), std::string::npos);
    EXPECT_NE(Page(site, courseware).find("src='N8/index.htm'"), std::string::npos);
    EXPECT_NE(Page(site, inSite).find("src='N4/Content.htm'"), std::string::npos);
    EXPECT_NE(Page(site, picture).find("'fullscreen=1,"), std::string::npos);
    // An empty section gets the "no content" text with its title escaped, so the apostrophe
    // becomes &#39;.
    EXPECT_NE(Page(site, empty).find("栏目【空栏目 &#39;A&#39;】暂无内容！"), std::string::npos);

    // The root lists its children with a download cell only for the file the browser cannot show.
    const std::string root = Page(site, 3);
    // The .doc is linked for download from the root's list, while the picture, which a browser
    // shows itself, gets no such link.
    EXPECT_NE(root.find("<a href='N5/讲义 第一讲.doc'>"), std::string::npos);
    EXPECT_EQ(root.find("<a href='N10/"), std::string::npos);
    EXPECT_NE(root.find("javascript:GotoNode(3, " + std::to_string(empty) + ")"), std::string::npos);

    // Every level of the chain has its pages; the title is escaped in the list, encoded in the
    // script, and a placeholder inside it is not replaced.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        ASSERT_TRUE(fs::exists(site / "Content" / ("LoadNode" + std::to_string(chain[i]) + ".htm"))) << i;
        EXPECT_NE(Page(site, chain[i]).find("第" + std::to_string(i + 2) + "层 @Down@ &amp; &quot;引号&quot;"),
                  std::string::npos);
    }
    // In the list script the title appears as EncodeCharRefs produces it, not HTML-escaped.
    EXPECT_NE(Page(site, chain[0], "LoadNode").find(CBookHtmlCompiler::EncodeCharRefs("第2层 @Down@ & \"引号\"")),
              std::string::npos);
    EXPECT_FALSE(fs::exists(site / "Content" / ("LoadNode" + std::to_string(chain.back()) + ".htm")));

    EXPECT_TRUE(fs::exists(site / "Content" / "N4" / "res" / "a b.png"));
    // The course database must never be copied into the site.
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));
    for (const BrokenLink& broken : FindBrokenLinks(site))
        ADD_FAILURE() << broken.Page << ": " << broken.Link;
}

// Even with no sections, the root page 3 and Index.htm exist. The teacher name appears in the
// empty-root message, and no LoadNode3 is written, since the root has no children.
TEST_F(ComposeTest, ACourseWithoutSectionsGetsOnlyTheRootPage)
{
    CCourseBuilder course(temp.Path(), "空", {9, "空课程", "张三"});
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    EXPECT_NE(Page(site, 3).find("栏目【张三】暂无内容！"), std::string::npos);
    EXPECT_FALSE(fs::exists(site / "Content" / "LoadNode3.htm"));
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));
    EXPECT_TRUE(fs::exists(site / "Index.htm"));
}

TEST_F(ComposeTest, AnApostropheInATitleStaysOne)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    const int id = course.Add({3, "It's", -1, "", true});
    course.Add({3, "x"});
    course.Close();
    ASSERT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
    EXPECT_NE(Page(site, id).find("栏目【It&#39;s】"), std::string::npos);
    EXPECT_NE(Page(site, 3).find(">It&#39;s<"), std::string::npos);
    EXPECT_NE(Page(site, 3, "LoadNode").find(CBookHtmlCompiler::EncodeCharRefs("It's")), std::string::npos);
}

// The HTM folder is left out while Css is copied. Read-only permissions on the source database
// must not stop the composition.
TEST_F(ComposeTest, HtmFolderIsNotCopiedAndAReadOnlyDatabaseIsComposed)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    course.AddFile("HTM/page.htm", "x");
    course.AddFile("Css/Page.css", "body{}");
    course.Add({3, "一"});
    course.Close();
    fs::permissions(course.Database().GetDatabasePath(), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
    EXPECT_FALSE(fs::exists(site / "Content" / "HTM"));
    EXPECT_TRUE(fs::exists(site / "Content" / "Css" / "Page.css"));
}

// Paths with ".." that reach outside the course are each refused alone. The run still composes the
// good section and reports the two lost ones, in section order, with State 0.
TEST_F(ComposeTest, PathsThatClimbOutAreRefusedAndTheCompositionGoesOn)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    WriteBytes(temp / "secret" / "Template.prj", "[OutputStream]\r\nFileName=x\r\n");
    const int video = course.Add({3, "录像", 4, "..\\..\\..\\..\\secret"});
    const int file = course.Add({3, "文件", 1, "..\\..\\secret\\Template.prj", false, 0, "Template.prj"});
    course.AddFile("N6/Content.htm", "<html></html>");
    const int good = course.Add({3, "好", 0, "N6\\Content.htm"});
    course.Close();

    // The run goes on to the end, and ends as failed: two sections lost their content.
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 0) << result.Error;
    ASSERT_EQ(result.Problems.LostSections.size(), 2u);
    EXPECT_EQ(result.Problems.LostSections[0].first, video);
    EXPECT_EQ(result.Problems.LostSections[1].first, file);
    EXPECT_NE(result.Error.find("对节点【录像】进行视频合成时出现错误. 错误信息为: "), std::string::npos) << result.Error;
    EXPECT_NE(result.Error.find("栏目【文件】"), std::string::npos) << result.Error;
    EXPECT_NE(Page(site, video).find("暂无内容"), std::string::npos);
    EXPECT_NE(Page(site, file).find("暂无内容"), std::string::npos);
    EXPECT_NE(Page(site, good).find("src='N6/Content.htm'"), std::string::npos);
    // The file outside the course must stay untouched.
    EXPECT_EQ(ReadBytes(temp / "secret" / "Template.prj"), "[OutputStream]\r\nFileName=x\r\n");
    EXPECT_FALSE(fs::exists(site / "index.htm"));
}

// A stored path or link can never become a script link of a page: a file name's ":" is escaped,
// a section path with a scheme is refused, an outside link is a web or mail address.
TEST_F(ComposeTest, PathsAndLinksWithAScriptSchemeNeverReachAPage)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    const int folder = course.Add({3, "目录"});
    const int file = course.Add({folder, "文件", 1, "javascript:alert(1)//x.doc", false, 0, "x.doc"});
    const int inSite = course.Add({folder, "站内", 6, "javascript:alert(2)//a.htm"});
    const int outside = course.Add({folder, "外部", 3, "JavaScript:alert(3)"});
    const int popup = course.Add({folder, "弹出", 3, "data:text/html,<script>alert(4)</script>", false, 1});
    course.AddFile("N1/a:b?.doc", "x");
    const int colon = course.Add({folder, "冒号", 1, "N1\\a:b?.doc", false, 0, "a:b?.doc"});
    const int web = course.Add({folder, "网页", 3, "http://example.org/a?b=1#c"});
    course.Close();

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 0) << result.Error;
    std::vector<int> lost;
    for (const auto& [id, message] : result.Problems.LostSections)
        lost.push_back(id);
    // Exactly the four sections with a script or data scheme are lost; the escaped file name and
    // the web link compose normally. ToLowerAscii makes the check also catch "JavaScript:".
    EXPECT_EQ(lost, (std::vector<int>{file, inSite, outside, popup}));
    for (const int id : {folder, file, inSite, outside, popup, colon, web}) {
        const std::string page = Page(site, id);
        EXPECT_EQ(ToLowerAscii(page).find("javascript:alert"), std::string::npos) << id;
        EXPECT_EQ(page.find("data:"), std::string::npos) << id;
    }
    // ":" becomes %3A and "?" becomes %3F, so the file name cannot be read as a scheme or a query.
    EXPECT_NE(Page(site, colon).find("N1/a%3Ab%3F.doc"), std::string::npos);
    EXPECT_NE(Page(site, web).find("src='http://example.org/a?b=1#c'"), std::string::npos);
}

// A recording that cannot be read fails the run with exactly this message. The page still frames
// the folder path, and the stream is copied as it was.
TEST_F(ComposeTest, AVideoWithoutItsScriptIsReportedAndKeepsItsFolderPath)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    course.AddFile("N4/Rec/Template.prj", "[OutputStream]\r\nFileName=Rec\r\n");
    course.AddFile("N4/Rec/Rec.asf", "not a stream");
    const int video = course.Add({3, "录像", 4, "N4\\Rec"});
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 0) << result.Error;
    EXPECT_EQ(result.Error, "对节点【录像】进行视频合成时出现错误. 错误信息为: 视频文件被损坏！\r\n");
    EXPECT_NE(Page(site, video).find("src='N4/Rec'"), std::string::npos);
    EXPECT_EQ(ReadBytes(site / "Content" / "N4" / "Rec" / "Rec.asf"), "not a stream");
}

TEST_F(ComposeTest, AVideoWhoseFolderHoldsTempAsfIsRewrittenUnderAnotherTemporaryName)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    // A working recording folder from the test fixtures is copied in as N4, and then a temp.asf is
    // added to it.
    const fs::path recording = SourceFolder() / "sitecomposer" / "tests" / "fixtures" / "handsite" / "Content" / "N11";
    fs::copy(recording, course.NodeResource() / "N4", fs::copy_options::recursive);
    course.AddFile("N4/Lecture/temp.asf", "keep me");
    const int video = course.Add({3, "录像", 4, "N4\\Lecture"});
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    EXPECT_EQ(result.Error, "");
    const fs::path copy = site / "Content" / "N4" / "Lecture";
    EXPECT_EQ(ReadBytes(copy / "temp.asf"), "keep me");
    EXPECT_GT(fs::file_size(copy / "Lecture.asf"), 0u);
    EXPECT_TRUE(fs::exists(copy / "index.htm"));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(copy))
        files += entry.is_regular_file() ? 1 : 0;
    // The existing temp.asf must come through unchanged, so the rewrite has to use another
    // temporary name and leave exactly these four files.
    EXPECT_EQ(files, 4);  // Template.prj, Lecture.asf, temp.asf and the player page
    EXPECT_NE(Page(site, video).find("src='N4/Lecture/index.htm'"), std::string::npos);
}

TEST_F(ComposeTest, CancelInEveryStepLeavesNoDatabaseCopy)
{
    // Each text is a progress report; cancelling at it must end the run with State 2 and leave
    // neither the database copy nor its journal.
    for (const std::string step :
         {"正在拷贝课程网站文件到目标目录...", "正在合成内容...", "正在处理节点 二", "正在转换为HTML格式..."}) {
        CTempFolder own;
        CCourseBuilder course(own.Path(), "A", {9, "A", "B"});
        const int first = course.Add({3, "一"});
        course.Add({first, "二"});
        course.Add({3, "三"});
        course.Close();
        CRecordingCallBack callback;
        callback.cancelWhen = [step](const std::string& text, int) { return text == step; };
        const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), own / "site", &callback);
        EXPECT_EQ(result.State, 2) << step;
        EXPECT_FALSE(fs::exists(own / "site" / "KTCourse.mdb")) << step;
        EXPECT_FALSE(fs::exists(own / "site" / "KTCourse.mdb-journal")) << step;
    }
}

TEST_F(ComposeTest, FileNamesWithAnchorPercentAndQuoteSignsKeepTheirLinks)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    course.AddFile("N4/It's #1.htm", "<html></html>");
    const int page = course.Add({3, "网页", 0, "N4\\It's #1.htm"});
    course.AddFile("N5/C# 100%.doc", "doc");
    const int file = course.Add({3, "文件", 1, "N5\\C# 100%.doc", false, 0, "C# 100%.doc", "", 3});
    course.AddFile("N6/It's.png", "png");
    const int picture = course.Add({3, "图片", 1, "N6\\It's.png", false, 1, "It's.png"});
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    ASSERT_EQ(result.State, 1) << result.Error;
    // "'" becomes %27, "#" becomes %23 and "%" becomes %25, so anchors, percent signs and the
    // attribute's own quotes cannot break the link; the link check then confirms each one
    // resolves.
    EXPECT_NE(Page(site, page).find("src='N4/It%27s %231.htm'"), std::string::npos);
    EXPECT_NE(Page(site, file).find("N5/C%23 100%25.doc"), std::string::npos);
    EXPECT_NE(Page(site, picture).find("window.open('N6/It%27s.png')"), std::string::npos);
    EXPECT_NE(Page(site, 3).find("<a href='N5/C%23 100%25.doc'>"), std::string::npos);
    for (const BrokenLink& broken : FindBrokenLinks(site))
        ADD_FAILURE() << broken.Page << ": " << broken.Link;
}

TEST_F(ComposeTest, ATemplateNameThatLeavesTheTemplateLibraryIsRefused)
{
    WriteBytes(temp / "outside" / "Skin" / "secret.txt", "secret");
    // An absolute path, a path climbing out of the library, and "." each fail with State 0 and an
    // error that names them. Nothing from outside is copied, and no Index.htm is written.
    for (const std::string& name : {(temp / "outside").string(), std::string("../Templates/简约蓝"), std::string(".")}) {
        CTempFolder own;
        CCourseBuilder course(own.Path(), "A", {9, "A", "B"}, name);
        course.Close();
        const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), own / "site");
        EXPECT_EQ(result.State, 0) << name;
        EXPECT_NE(result.Error.find(name), std::string::npos) << name << ": " << result.Error;
        EXPECT_FALSE(fs::exists(own / "site" / "secret.txt")) << name;
        EXPECT_FALSE(fs::exists(own / "site" / "Index.htm")) << name;
    }
}

TEST_F(ComposeTest, ATargetThatHoldsTheCourseDatabaseIsRefused)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    course.Add({3, "一"});
    course.Close();
    const fs::path database = course.Database().GetDatabasePath();
    const std::string before = ReadBytes(database);
    // The target is the folder that holds the course database, so the run must refuse it and leave
    // the database byte for byte as it was.
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), database.parent_path());
    EXPECT_EQ(result.State, 0);
    ASSERT_TRUE(fs::exists(database));
    EXPECT_EQ(ReadBytes(database), before);
}

TEST_F(ComposeTest, AFailureEndsTheRunWithItsTextAndLeavesNoDatabaseCopy)
{
    // A template that does not exist fails the run, and the error names it.
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"}, "没有这个模板");
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    EXPECT_EQ(result.State, 0);
    EXPECT_NE(result.Error.find("没有这个模板"), std::string::npos);

    CCourseBuilder damaged(temp.Path(), "B", {9, "B", "C"});
    damaged.Close();
    // Bytes that are not a database give exactly this error, and no database copy is left in the
    // site.
    WriteBytes(damaged.Database().GetDatabasePath(), "no database");
    const ComposeResult second = ComposeHtmlSite(damaged.ProjectPath(), site);
    EXPECT_EQ(second.State, 0);
    EXPECT_EQ(second.Error, "对不起，无法打开数据库！");
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));
}

}  // namespace
