// Titles, names, file names and comments that hold markup show as text in every composed page:
// the pages are parsed as a browser parses them. Also the courses the composer cannot read as
// they stand: titles that do not decipher, loops in the parent links. With SITECOMPOSER_MARKUP_SITE
// set, the markup course is composed into that folder and kept (the browser check serves it).
#include "support/ComposeCourse.h"
#include "support/PageParse.h"
#include "support/SiteLinks.h"

#include "coursestore/TitleCipher.h"
#include "foundation/Des.h"
#include "foundation/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each text below holds markup, entities, quotes or a script, so any escaping left out shows up as
// a new element, handler or script in a parsed page.
const std::string kSchool = "示范<大学> & \"Co\"";
const CourseInfo kCourse{88, "数据<b>结构</b> & \"C\" 'D'", "<script>alert(4)</script>"};
const std::string kScript = "<script>alert(1)</script>";
const std::string kBold = "<b>粗</b> & 细";
const std::string kEntity = "a & b &lt; c";
const std::string kQuotes = "\"引号\" 'single'";
const std::string kNewWindow = "新窗口 <u>链接</u>";
const std::string kImage = "</textarea><img src=x onerror=alert(2)>";
const std::string kFileName = "<i>讲义</i> & 习题.doc";
const std::string kComment = "<b>未闭合的说明 &lt;";
// The address closes a script element inside its query, so it tests how the address is written
// into the new-window script at 274.
const std::string kLink = "http://127.0.0.1:9/?q=</script><script>alert(3)</script>&x=1";
constexpr int kLevels = 15;

// Each chain level's title holds an <i> element and its own number, so the title of a given level
// can be told apart from the others.
std::string Level(int level)
{
    return "第" + std::to_string(level) + "层 数据结构与算法分析 <i>" + std::to_string(level) + "</i>";
}

fs::path MarkupFixtures()
{
    return SourceFolder() / "sitecomposer" / "tests" / "fixtures" / "markup";
}

// Ids 4 to 8 at the top, 9 and the chain of levels 2 to 15 (Ids 10 to 23) under 5.
fs::path BuildMarkupCourse(const fs::path& parent)
{
    // Add returns the new section's Id, and the Ids follow the order of the calls: 4 is kScript, 5
    // is the list, 6 the page, 7 the file, 8 the link, and 9 kImage under 5.
    CCourseBuilder course(parent, "markup", kCourse, "简约蓝", "markup", kSchool);
    course.Add({3, kScript, -1, "", true});
    const int list = course.Add({3, kBold, -1, "", true});
    course.AddFile("N6/Content.htm", "<html><body>page</body></html>");
    course.Add({3, kEntity, 0, "N6\\Content.htm"});
    // The file holds 1536 bytes, which matches the size passed for the file section at 211.
    course.AddFile("N7/讲义 & 习题.doc", std::string(1536, 'd'));
    course.Add({3, kQuotes, 1, "N7\\讲义 & 习题.doc", false, 0, kFileName, kComment, 1536.0});
    course.Add({3, kNewWindow, 3, kLink, false, 1});
    course.Add({list, kImage, -1, "", true});
    int parentId = list;
    // Each level becomes the parent of the next, so level L gets Id L + 8: level 2 is Id 10 and
    // level 15 is Id 23.
    for (int level = 2; level <= kLevels; ++level)
        parentId = course.Add({parentId, Level(level), -1, "", true});
    course.Close();
    return course.ProjectPath();
}

class MarkupTextTest : public ::testing::Test {
protected:
    // All section pages lie under Content, so tests name only the file.
    ParsedPage Parse(const std::string& name) { return ParsePage(site / "Content" / name); }

    CTempDir temp;
    fs::path site = temp / "site";
};

TEST_F(MarkupTextTest, EveryCourseTextShowsAsTextAndAddsNoElement)
{
    // The kept folder is used only when the variable is set and not empty, and it is cleared
    // before composing.
    const char* kept = std::getenv("SITECOMPOSER_MARKUP_SITE");
    if (kept && *kept) {
        site = kept;
        fs::remove_all(site);
    }
    const ComposeResult result = ComposeHtmlSite(BuildMarkupCourse(temp.Path()), site, nullptr, kSchool);
    ASSERT_EQ(result.State, 1) << result.Error;
    EXPECT_EQ(result.Error, "");

    // No page gains an element, an event handler or a script from the course's texts.
    std::vector<fs::path> pages = {site / "Index.htm"};
    for (const auto& entry : fs::directory_iterator(site / "Content"))
        if (entry.path().extension() == ".htm")
            pages.push_back(entry.path());
    for (const fs::path& page : pages) {
        const ParsedPage parsed = ParsePage(page);
        // None of the course's texts may turn into b, i, u or textarea elements, so no composed
        // page may hold any of these at all.
        for (const char* tag : {"b", "i", "u", "textarea"})
            EXPECT_EQ(parsed.Elements.count(tag), 0u) << page << " <" << tag << ">";
        EXPECT_THAT(parsed.EventAttributes, ::testing::IsEmpty()) << page;
        // Only scripts are searched for alert(1), because kScript itself is expected as visible
        // text on several pages.
        for (const std::string& script : parsed.Scripts)
            EXPECT_THAT(script, ::testing::Not(HasSubstr("alert(1)"))) << page;
    }

    // The texts as a reader sees them.
    EXPECT_THAT(Parse("ViewContent4.htm").Text, HasSubstr("栏目【" + kScript + "】暂无内容！"));
    EXPECT_THAT(Parse("ViewContent9.htm").Text, HasSubstr("栏目【" + kImage + "】暂无内容！"));
    // Section 3's page lists its five children, and each title must appear whole as one text run
    // between the bars.
    const ParsedPage root = Parse("ViewContent3.htm");
    for (const std::string& title : {kScript, kBold, kEntity, kQuotes, kNewWindow})
        EXPECT_THAT(root.Text, HasSubstr("|" + title + "|")) << title;
    EXPECT_THAT(root.Hrefs, ::testing::Contains("N7/讲义 & 习题.doc"));
    EXPECT_EQ(root.Elements.at("script"), 2);  // the template's own
    // The tree page for a section lists its children's titles in Id order, as plain strings.
    EXPECT_THAT(TreeTitles(Parse("LoadNode3.htm")), ElementsAre(kScript, kBold, kEntity, kQuotes, kNewWindow));
    EXPECT_THAT(TreeTitles(Parse("LoadNode5.htm")), ElementsAre(kImage, Level(2)));
    EXPECT_THAT(Parse("ViewContent5.htm").Text, HasSubstr("|" + kImage + "|"));

    // Section 7 is the file section: its file name and comment show as text, and the link keeps
    // the file's real name.
    const ParsedPage file = Parse("ViewContent7.htm");
    EXPECT_THAT(file.Text, HasSubstr("|" + kFileName + "|"));
    EXPECT_THAT(file.Text, HasSubstr("|" + kComment + "|"));
    EXPECT_THAT(file.Hrefs, ::testing::Contains("N7/讲义 & 习题.doc"));

    const ParsedPage newWindow = Parse("ViewContent8.htm");
    EXPECT_THAT(newWindow.Text, HasSubstr("网址：" + kLink));
    // Exactly one script on the link page; inside it the address's "<" and ">" are written as \x3C
    // and \x3E, so the "</script>" in the query cannot end the script element early.
    ASSERT_EQ(newWindow.Scripts.size(), 1u);
    EXPECT_THAT(newWindow.Scripts[0], HasSubstr("window.open('http://127.0.0.1:9/?q=\\x3C/script\\x3E"));

    const ParsedPage index = ParsePage(site / "Index.htm");
    // The index title joins the course name and the school with " - ".
    EXPECT_THAT(index.Title, HasSubstr(kCourse.Name + " - " + kSchool));
    EXPECT_THAT(index.Text, HasSubstr("|" + kCourse.Name + "|"));
    const ParsedPage menu = Parse("Leftmenu.htm");
    for (const std::string& name : {kSchool, kCourse.Name, kCourse.TeacherName})
        EXPECT_THAT(menu.Text, HasSubstr("|" + name + "|")) << name;

    // Every level of the deep chain has its pages.
    for (int id = 10; id < 10 + kLevels - 2; ++id)
        EXPECT_THAT(TreeTitles(Parse("LoadNode" + std::to_string(id) + ".htm")), ElementsAre(Level(id - 7))) << id;
    for (const BrokenLink& broken : FindBrokenLinks(site))
        ADD_FAILURE() << broken.Page << ": " << broken.Link;
}

TEST_F(MarkupTextTest, PagesWithMarkupAreByteForByteTheKeptOnes)
{
    // The kept pages are compared by their bytes, so any change in escaping or layout shows here.
    ASSERT_EQ(ComposeHtmlSite(BuildMarkupCourse(temp.Path()), site, nullptr, kSchool).State, 1);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(MarkupFixtures())) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), MarkupFixtures());
        EXPECT_EQ(ReadBytes(site / relative), ReadBytes(entry.path())) << relative;
        ++compared;
    }
    // Counting the files compared means a folder that yields no files fails here instead of
    // passing with nothing compared.
    EXPECT_EQ(compared, 8);
}

TEST_F(MarkupTextTest, CharactersWithoutACp936FormBecomeReferencesAfterTheEscaping)
{
    // Titles are stored as CP936; file names and comments may hold any character.
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    course.AddFile("N4/a.doc", "doc");
    // The file name and the comment each hold a four-byte UTF-8 character that the test treats as
    // having no CP936 form, next to markup; the comment also holds that character's numeric
    // reference as literal text.
    const int id = course.Add(
        {3, "文件", 1, "N4\\a.doc", false, 0, "图\xF0\x9F\x98\x80<b>.doc", "\xF0\x9F\x98\x80 &#128512;"});
    course.Close();
    ASSERT_EQ(ComposeHtmlSite(course.ProjectPath(), site).State, 1);
    const std::string page = ReadBytes(site / "Content" / ("ViewContent" + std::to_string(id) + ".htm"));
    // The raw bytes show the order of steps: "<b>" is escaped to &lt;b&gt; and the character
    // becomes &#128512; only afterwards, so that reference's own "&" is not escaped again.
    EXPECT_THAT(page, HasSubstr(">" + Tamrovel::ToCp936("图") + "&#128512;&lt;b&gt;.doc<"));
    // The literal "&#128512;" typed in the comment must come out as &amp;#128512; so that a reader
    // sees it as typed, while the raw character next to it becomes the reference.
    EXPECT_THAT(page, HasSubstr(">&#128512; &amp;#128512;<"));
    // Parsed as a browser would, both texts read back exactly as they were entered.
    const ParsedPage parsed = Parse("ViewContent" + std::to_string(id) + ".htm");
    EXPECT_THAT(parsed.Text, HasSubstr("|图\xF0\x9F\x98\x80<b>.doc|"));
    EXPECT_THAT(parsed.Text, HasSubstr("|\xF0\x9F\x98\x80 &#128512;|"));
}

TEST_F(MarkupTextTest, TitlesThatDoNotDecipherAreShownReplacedAndNamedAndTheRestIsComposed)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    // Ids are 4 (good), 5 (damaged), 6, 7 and 8 under good; titles 6 and 7 are overwritten after
    // Close.
    const int good = course.Add({3, "好的栏目"});
    const int damaged = course.Add({3, "坏的栏目"});
    const int control = course.Add({good, "控制字符"});
    const int broken = course.Add({good, "半个字"});
    course.Add({good, "普通"});
    course.Close();
    // The key comes from province, school and course Id 9, the same inputs the builder's course
    // uses, so the values stored below are read with the composer's own key.
    const CTitleCipher cipher(CCourseBuilder::Province, CCourseBuilder::School, 9);
    course.SetStoredTitle(damaged, "NOT HEX");
    course.SetStoredTitle(control, Tamrovel::DesEncryptToHex(Tamrovel::ToCp936("控制\x01字符"), cipher.GetKey()));
    // The plain text ends in a byte that opens a two-byte CP936 character with no second byte, as
    // the title "半个字" says.
    course.SetStoredTitle(broken, Tamrovel::DesEncryptToHex("ab\x81", cipher.GetKey()));

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    // State 0 reports the problems, yet every section still gets its page.
    EXPECT_EQ(result.State, 0);
    std::vector<int> ids;
    for (const auto& [id, title] : result.Problems.UndecipheredTitles)
        ids.push_back(id);
    // A control character an older version stored is text, shown as a blank.
    EXPECT_THAT(ids, ElementsAre(damaged, broken));
    for (int id : ids)
        EXPECT_THAT(result.Error, HasSubstr("编号" + std::to_string(id)));
    for (int id : {3, good, damaged, control, broken})
        EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(id) + ".htm"))) << id;
    EXPECT_TRUE(fs::exists(site / "Content" / "Leftmenu.htm"));
    // No KTCourse.mdb is written into the site folder, even by a run that ends with problems.
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));

    // The replacement character, written as its reference in text and in the tree's script.
    const std::string page = ReadBytes(site / "Content" / ("ViewContent" + std::to_string(broken) + ".htm"));
    // The cut-off byte is replaced and written as the reference &#65533; between the CP936 bytes
    // of the rest of the sentence.
    EXPECT_THAT(page, HasSubstr(Tamrovel::ToCp936("栏目【ab") + "&#65533;" + Tamrovel::ToCp936("】")));
    EXPECT_THAT(ReadBytes(site / "Content" / ("ViewContent" + std::to_string(control) + ".htm")),
                HasSubstr(Tamrovel::ToCp936("栏目【控制 字符】")));
    EXPECT_THAT(TreeTitles(ParsePage(site / "Content" / ("LoadNode" + std::to_string(good) + ".htm"))),
                ElementsAre("控制 字符", "ab\uFFFD", "普通"));
}

TEST_F(MarkupTextTest, ACourseOpenedWithAnotherSchoolIsComposedWithItsTitlesNamed)
{
    // Opening with another school gives another key, so the titles stored under the builder's
    // school do not decipher.
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"}, "简约蓝", "", "另一所学校");
    for (int i = 0; i < 6; ++i)
        course.Add({3, "第" + std::to_string(i) + "章 很长的一个栏目标题"});
    course.Close();
    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    EXPECT_EQ(result.State, 0) << result.Error;
    EXPECT_FALSE(result.Problems.UndecipheredTitles.empty());
    for (const auto& [id, title] : result.Problems.UndecipheredTitles)
        EXPECT_THAT(result.Error, HasSubstr("编号" + std::to_string(id)));
    // Section 3 and the six sections, Ids 4 to 9, each still get a page.
    for (int id = 3; id <= 9; ++id)
        EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(id) + ".htm"))) << id;
    // The titles that did not decipher show in the tree with the replacement character's
    // reference.
    EXPECT_THAT(ReadBytes(site / "Content" / "LoadNode3.htm"), HasSubstr("&#65533;"));
}

TEST_F(MarkupTextTest, LoopsInTheParentLinksAreReportedWithTheirIds)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    // Ids: kept 4, a 5, b 6 under a, b's child 7, self 8.
    const int kept = course.Add({3, "留下"});
    const int a = course.Add({3, "甲"});
    const int b = course.Add({a, "乙"});
    course.Add({b, "乙的下级"});
    const int self = course.Add({3, "自己"});
    course.Close();
    // After Close, a's parent becomes b, which closes a two-section loop, and self becomes its own
    // parent.
    course.SetParent(a, b);
    course.SetParent(self, self);

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    EXPECT_EQ(result.State, 0);
    // Each loop is listed once, by its members' Ids in order; the message repeats the first Id at
    // the end to close the loop.
    EXPECT_THAT(result.Problems.Cycles, ElementsAre(ElementsAre(a, b), ElementsAre(self)));
    EXPECT_THAT(result.Error, HasSubstr(std::to_string(a) + " → " + std::to_string(b) + " → " + std::to_string(a)));
    EXPECT_THAT(result.Error, HasSubstr(std::to_string(self) + " → " + std::to_string(self)));
    // The sections in loops get no page and drop out of the tree, while the rest of the course is
    // composed.
    EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(kept) + ".htm")));
    EXPECT_FALSE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(a) + ".htm")));
    EXPECT_THAT(TreeTitles(ParsePage(site / "Content" / "LoadNode3.htm")), ElementsAre("留下"));
}

TEST_F(MarkupTextTest, SectionsWhoseParentIsMissingAreReportedWithTheirIds)
{
    CCourseBuilder course(temp.Path(), "A", {9, "A", "B"});
    const int kept = course.Add({3, "留下"});
    const int orphan = course.Add({3, "孤儿"});
    const int below = course.Add({orphan, "孤儿的下级"});
    course.Close();
    // Parent 999 names no section, so the orphan and its child cannot be reached from the top.
    course.SetParent(orphan, 999);

    const ComposeResult result = ComposeHtmlSite(course.ProjectPath(), site);
    EXPECT_EQ(result.State, 0);
    // Both unreachable sections are listed, the orphan before its child; the message joins their
    // Ids with "、".
    EXPECT_THAT(result.Problems.Unreachable, ElementsAre(orphan, below));
    EXPECT_THAT(result.Problems.Cycles, ::testing::IsEmpty());
    EXPECT_THAT(result.Error, HasSubstr("栏目 " + std::to_string(orphan) + "、" + std::to_string(below)));
    EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(kept) + ".htm")));
    EXPECT_FALSE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(orphan) + ".htm")));
    EXPECT_THAT(TreeTitles(ParsePage(site / "Content" / "LoadNode3.htm")), ElementsAre("留下"));
}

}  // namespace
