// ctest-labels: variant
// The course as one web page: headings by depth in tree order, escaped titles, page bodies read
// in their encoding, pictures placed in the page, pictures outside the section folders left out.

#include "CourseHtml.h"

#include "coursestore/tests/support/TestCourse.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/NodeContentType.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using namespace Tamrovel::Quillpress;

namespace {

// The eight bytes a PNG file starts with, and a little more.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

class CourseHtmlTest : public ::testing::Test {
protected:
    int Add(int parent, const std::string& title)
    {
        const int id = course.GetDatabase().AddNode(parent, title);
        EXPECT_GT(id, 0);
        return id;
    }
    // A page section whose Content.htm holds the bytes.
    int AddPage(int parent, const std::string& title, const std::string& bytes)
    {
        const int id = Add(parent, title);
        const std::string folder = "N" + std::to_string(id);
        MakeFile(course.GetNodeResourceFolder() / folder / "Content.htm", bytes);
        EXPECT_TRUE(course.GetDatabase().SetNodeContent(id, NodeContentPage, folder + "\\Content.htm", 0, "", ""));
        return id;
    }
    std::string Html()
    {
        CCourseTreeReader reader(course.GetDatabase().GetDatabasePath(), 1, "school", course.m_info.Id);
        reader.Open();
        const auto sections = ReadCourseSections(reader, warnings);
        return MakeCourseHtml("物理 <&>", sections, course.GetNodeResourceFolder(), warnings);
    }
    // The headings of the page as "level:text", in order.
    static std::vector<std::string> Headings(const std::string& html)
    {
        std::vector<std::string> found;
        const std::regex heading("<h([1-6])>([^<]*)</h\\1>");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), heading); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1].str() + ":" + (*it)[2].str());
        return found;
    }

    CTestCourse course;
    std::vector<std::string> warnings;
};

TEST_F(CourseHtmlTest, HeadingsFollowTheTreeByDepthWithEscapedTitles)
{
    const int root = CBookDatabase::RootId;
    const int first = Add(root, "第一章");
    const int nested = Add(first, "1.1 <b>粗体</b> & \"引号\" 'x'");
    Add(nested, "1.1.1 深");
    Add(first, "1.2");
    Add(root, "第二章");
    // Deeper than six levels the heading stays h6.
    int deep = Add(root, "L1");
    for (int level = 2; level <= 8; ++level)
        deep = Add(deep, "L" + std::to_string(level));
    // A move puts a later section first among its siblings: the tree order counts, not the Ids.
    const int moved = Add(first, "1.0");
    ASSERT_TRUE(course.GetDatabase().MoveTo(moved, first));

    const std::string html = Html();
    EXPECT_EQ(Headings(html),
              (std::vector<std::string>{
                  "1:第一章", "2:1.0", "2:1.1 &lt;b&gt;粗体&lt;/b&gt; &amp; &quot;引号&quot; &#39;x&#39;", "3:1.1.1 深",
                  "2:1.2", "1:第二章", "1:L1", "2:L2", "3:L3", "4:L4", "5:L5", "6:L6", "6:L7", "6:L8"}));
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("<title>物理 &lt;&amp;&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(CourseHtmlTest, PageBodiesFollowTheirHeadingsWithTheirPicturesInside)
{
    const int root = CBookDatabase::RootId;
    const int page = AddPage(root, "有图的页",
                             Tamrovel::ToCp936("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                               "charset=gb2312\"><title>不要</title><link href=\"../Css/a.css\">"
                                               "</head><body><p>正文一</p><img alt=\"图\" src='res/pic%20one.png'>"
                                               "<table background=res/pic%20one.png><tr><td>x</td></tr></table>"
                                               "<img src=\"http://example.com/p.png\"></body></html>"));
    MakeFile(course.GetNodeResourceFolder() / ("N" + std::to_string(page)) / "res" / "pic one.png", kPicture);
    MakeFile(course.GetNodeResourceFolder() / "N99" / "res" / "other.bin", "other");
    AddPage(root, "UTF-8 页",
            "<html><head><meta charset=\"UTF-8\"></head><body><p>正文二</p>"
            "<img src=\"../N99/res/other.bin\"><img src=\"../../../DataBase/KTCourse.mdb\">"
            "<img src=\"/etc/passwd\"><img src=\"res/missing.png\"></body></html>");
    Add(root, "无内容");

    const std::string html = Html();
    const size_t first = html.find("<h1>有图的页</h1>");
    const size_t body1 = html.find("<p>正文一</p>");
    const size_t second = html.find("<h1>UTF-8 页</h1>");
    const size_t body2 = html.find("<p>正文二</p>");
    // Each found (none is npos, which would follow anything), in this order.
    EXPECT_TRUE(first < body1 && body1 < second && second < body2 && body2 != std::string::npos) << html;
    // Only the body comes along: the page's title and style sheet have no place in the document.
    EXPECT_EQ(html.find("不要"), std::string::npos);
    EXPECT_EQ(html.find("a.css"), std::string::npos);

    const std::string embedded = "\"data:image/png;base64,iVBORw0KGgpwaWN0dXJl\"";
    EXPECT_NE(html.find("<img alt=\"图\" src=" + embedded + ">"), std::string::npos) << html;
    EXPECT_NE(html.find("<table background=" + embedded + ">"), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"http://example.com/p.png\""), std::string::npos);
    // Another section's file is reached by its absolute address; nothing outside the section folders.
    EXPECT_NE(html.find("src=\"file://" + (course.GetNodeResourceFolder() / "N99/res/other.bin").string() + "\""),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("KTCourse.mdb"), std::string::npos);
    EXPECT_EQ(html.find("/etc/passwd"), std::string::npos);
    EXPECT_EQ(html.find("missing.png"), std::string::npos);
    EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(CourseHtmlTest, AMissingPageIsNamedAndTheRestExported)
{
    const int root = CBookDatabase::RootId;
    const int gone = Add(root, "丢失的页");
    ASSERT_TRUE(course.GetDatabase().SetNodeContent(gone, NodeContentPage, "N77\\Content.htm", 0, "", ""));
    const int outside = Add(root, "越界的页");
    ASSERT_TRUE(course.GetDatabase().SetNodeContent(outside, NodeContentPage, "..\\..\\x.htm", 0, "", ""));
    // No declaration: the suite's pages are CP936.
    AddPage(root, "好页", Tamrovel::ToCp936("<body><p>在</p></body>"));

    const std::string html = Html();
    EXPECT_EQ(Headings(html), (std::vector<std::string>{"1:丢失的页", "1:越界的页", "1:好页"}));
    EXPECT_NE(html.find("<p>在</p>"), std::string::npos);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(PageBodyTest, TheBodyIsTakenAsTheParserSeesIt)
{
    struct Case {
        const char* page;
        const char* body;
    };
    const Case cases[] = {
        {"<html><head><title>t</title></head><body class=\"a\"><p>x</p></body></html>", "<p>x</p>"},
        {"<p>x</p><p>y</p>", "<p>x</p><p>y</p>"},
        {"<html><head><title>t</title></head><p>x</p></html>", "<p>x</p>"},
        {"<html><body><p>x</p></html>", "<p>x</p>"},
        {"<body><p>x</p>", "<p>x</p>"},
        {"<body><!-- </body> --><p>x</p></body>", "<!-- </body> --><p>x</p>"},
        {"", ""},
    };
    CTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const fs::path page = folder.Write("N4/Content.htm", c.page);
        std::vector<std::string> warnings;
        EXPECT_EQ(PageBody(page, folder.Path(), warnings), c.body);
        EXPECT_TRUE(warnings.empty());
    }
}

}  // namespace
