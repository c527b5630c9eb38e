// WebCT exports imported into a course: the manifest's items as nested sections under the teacher
// node, web content linked and copied, hostile addresses refused.
#include "converters/WctImport.h"

#include "support/LegacyFixture.h"

#include "coursestore/BookDatabase.h"
#include "foundation/Exception.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/Text.h"
#include "foundation/tests/support/RecordingProgress.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace ConvertersTest;

namespace {

// Imports WebCT export folders into a fresh course with CWctImport and checks the section tree,
// the copied web content and the reports. SetUp makes course 4711 in a folder of its own. Import
// builds a new importer on each call, so counts and problems describe the latest import, while the
// course database keeps every import's sections. Tree reopens the database, and ReadTree walks it
// depth first from the root into nested Node values, which ExpectTree compares level by level.
// Exports are either fixtures under the source tree or manifests written by the test itself.
const fs::path Fixtures = fs::path(SUITE_SOURCE_DIR) / "converters" / "tests" / "fixtures" / "webct";

// One section as read or expected: title, type, stored path, and its children in order.
struct Node {
    std::string title;
    int type;
    std::string path;
    std::vector<Node> children;
};

// Children come in GetChildren order, each with its subtree read before the next sibling.
// EXPECT_TRUE is used because a gtest ASSERT cannot return from a function that returns a value.
std::vector<Node> ReadTree(CBookDatabase& database, int parent)
{
    std::vector<BookNodeInfo> children;
    EXPECT_TRUE(database.GetChildren(parent, children));
    std::vector<Node> nodes;
    for (const auto& child : children)
        nodes.push_back({child.Title, child.Type, database.GetPath(child.Id), ReadTree(database, child.Id)});
    return nodes;
}

// A size mismatch ends only this level. where carries the parent's title and is empty at the first
// level.
void ExpectTree(const std::vector<Node>& actual, const std::vector<Node>& expected, const std::string& where = "")
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].title, expected[i].title) << where;
        EXPECT_EQ(actual[i].type, expected[i].type) << expected[i].title;
        EXPECT_EQ(actual[i].path, expected[i].path) << expected[i].title;
        ExpectTree(actual[i].children, expected[i].children, expected[i].title);
    }
}

class WctImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wct- prefix keeps these folders apart from tests of the same name in other suites.
        root = MakeTestFolder(std::string("wct-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        project = MakeCourse(root / "course", 4711, "网络课程", "李老师");
    }

    void Import(const fs::path& exportFolder)
    {
        // The importer gets the program folder and the fixture's progress recorder.
        importer = std::make_unique<CWctImport>(SUITE_PROGRAM_DIR, &progress);
        importer->Import(exportFolder, project);
    }

    std::vector<Node> Tree()
    {
        // A fresh handle on each call, so the tree shows every import done so far.
        auto database = OpenCourseDatabase(CWctImport::DatabasePath(project), 4711);
        return ReadTree(*database, CBookDatabase::RootId);
    }

    fs::path root, project;
    std::unique_ptr<CWctImport> importer;
    Tamrovel::Testing::CRecordingProgress progress;
};

}  // namespace

TEST_F(WctImportTest, WebCtPackagerExport)
{
    Import(Fixtures / "latin1");
    // Items expected with type -1 have no path; linked items store their href under WebCT/.
    ExpectTree(Tree(), {
                           {"Introduction", 1, "WebCT/course1/index.html", {}},
                           {"Unit One: Café été",
                            -1,
                            "",
                            {
                                {"Lesson 1.1",
                                 1,
                                 "WebCT/course1/unit1/lesson1.html",
                                 {{"Reading 1.1.1", 1, "WebCT/course1/unit1/reading.html", {}}}},
                                {"Quiz", -1, "", {}},
                            }},
                           {"Missing resource", -1, "", {}},
                       });
    // Six imported: every node of the tree above, at any depth.
    EXPECT_EQ(importer->GetImported(), 6);
    EXPECT_EQ(importer->GetSkipped(), 0);
    EXPECT_TRUE(importer->GetProblems().empty());
    // The content folder course1 is copied byte for byte below the course's web content folder.
    const fs::path web = CWctImport::WebContentFolder(project);
    EXPECT_EQ(ReadBytes(web / "course1" / "unit1" / "reading.html"), "<html><body>Reading</body></html>\n");
    // No wct_files folder appears in the copy.
    EXPECT_FALSE(fs::exists(web / "wct_files"));
    EXPECT_EQ(importer->GetContentFolder(), "course1");
    // Positions start at 0 and end at 100, and the total matches the six imported sections.
    const std::vector<int> positions = progress.Positions();
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(importer->GetTotal(), 6);
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_EQ(importer->ResultText(), "ok!\n导入了 6 个栏目。");

    // Kept as before: a second import adds every section again.
    Import(Fixtures / "latin1");
    // Each import adds three top-level sections, so two imports give six.
    EXPECT_EQ(Tree().size(), 6u);
}

// Exports whose content folders share a name: each import's sections keep showing the pages of
// their own export, whichever import came later.
TEST_F(WctImportTest, EachImportKeepsItsOwnPages)
{
    // Every export gets the same manifest and a content folder course1 whose page names the
    // export.
    const std::string manifest =
        "<manifest><organizations><organization><title>t</title><item identifierref=\"r\"><title>首页</title>"
        "</item></organization></organizations><resources><resource identifier=\"r\" type=\"webcontent\" "
        "href=\"course1/index.html\"/></resources></manifest>";
    for (const char* name : {"first", "second"}) {
        WriteBytes(root / name / "imsmanifest.xml", manifest);
        WriteBytes(root / name / "course1" / "index.html", std::string("<html>") + name + "</html>");
    }
    struct Case {
        const char* exportName;
        std::string path;
    };
    // The first import keeps WebCT/course1; later ones get folders 2 and 3. So the third import,
    // of first again, does not share the first import's folder.
    const std::vector<Case> imports = {
        {"first", "WebCT/course1/index.html"},
        {"second", "WebCT/2/course1/index.html"},
        {"first", "WebCT/3/course1/index.html"},
    };
    for (const Case& c : imports)
        Import(root / c.exportName);
    const auto tree = Tree();
    ASSERT_EQ(tree.size(), imports.size());
    // Stored paths are relative to the parent of the web content folder, so joining the two reads
    // the copied page.
    const fs::path nodeResource = CWctImport::WebContentFolder(project).parent_path();
    for (size_t i = 0; i < imports.size(); ++i) {
        EXPECT_EQ(tree[i].path, imports[i].path);
        EXPECT_EQ(ReadBytes(nodeResource / tree[i].path), std::string("<html>") + imports[i].exportName + "</html>")
            << tree[i].path;
    }
}

// A content folder that is a link is named and not copied; nothing it points to enters the course.
TEST_F(WctImportTest, AContentFolderThatIsALinkIsNamedAndNotCopied)
{
    WriteBytes(root / "private" / "secret.html", "secret");
    struct Case {
        std::vector<std::string> realFolders;
        std::string copied;
    };
    // In the first case the export holds only links. In the second it also has a real course1
    // folder holding a link to the private file.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"course1"}, "course1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path exportFolder = root / ("export" + std::to_string(++n));
        WriteBytes(exportFolder / "imsmanifest.xml",
                   "<manifest><organizations><organization><title>t</title><item><title>一</title></item>"
                   "</organization></organizations></manifest>");
        for (const std::string& folder : c.realFolders) {
            WriteBytes(exportFolder / folder / "page.html", "<html></html>");
            fs::create_symlink(root / "private" / "secret.html", exportFolder / folder / "leak.html");
        }
        // zz points at a folder outside the export, dangling at nothing at all.
        fs::create_directory_symlink(root / "private", exportFolder / "zz");
        fs::create_directory_symlink(root / "nowhere", exportFolder / "dangling");
        Import(exportFolder);
        // Only a real folder is taken as the content folder; with none, the content folder is
        // empty.
        EXPECT_EQ(importer->GetContentFolder(), c.copied);
        const std::string text = importer->ResultText();
        // The result text names zz, and any link inside a real folder, by full path.
        EXPECT_NE(text.find((exportFolder / "zz").string() + " 是符号链接"), std::string::npos) << text;
        for (const std::string& folder : c.realFolders)
            EXPECT_NE(text.find((exportFolder / folder / "leak.html").string() + " 是符号链接"), std::string::npos)
                << text;
        // Nothing in the course's folder is named leak.html or is a link.
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(project).parent_path())) {
            EXPECT_NE(entry.path().filename(), "leak.html") << entry.path();
            EXPECT_FALSE(entry.is_symlink()) << entry.path();
        }
    }
}

// The escaped href names the file it spells; the course's copy of the UTF-8 page without a
// declaration gets the mark that makes browsers read it as UTF-8, the export keeps its bytes.
TEST_F(WctImportTest, Utf8ManifestWithChineseTitles)
{
    Import(Fixtures / "utf8");
    // A space in the href reaches the file named with a space. The second chapter has no content.
    ExpectTree(Tree(),
               {
                   {"第一章 绪论", 1, "WebCT/内容/第一章.html", {{"1.1 数据结构的概念", 1, "WebCT/内容/a b.html", {}}}},
                   {"第二章 线性表", -1, "", {}},
               });
    const fs::path web = CWctImport::WebContentFolder(project);
    EXPECT_EQ(ReadBytes(web / "内容" / "a b.html"), "<html>ab</html>\n");
    EXPECT_EQ(ReadBytes(web / "内容" / "第一章.html"), std::string(Tamrovel::kUtf8Mark) + "<html>一</html>\n");
    EXPECT_EQ(ReadBytes(Fixtures / "utf8" / "内容" / "第一章.html"), "<html>一</html>\n");
}

// An href is an address: its path, escapes undone once, names a file inside the copied content;
// what cannot name one leaves its section without content, with the reason.
TEST_F(WctImportTest, EscapedHrefsNameTheFilesTheySpellInsideTheContent)
{
    // Each pair is an href and what it must give: a stored path starting with WebCT/, or a piece
    // of the refused item's problem line. Escapes are undone once, so %2520 leaves a literal %20,
    // and query and fragment are dropped. A % that starts no escape, an escaped NUL, an absolute
    // path, a climb out of the content, bytes that are not UTF-8, and an href that is only a
    // fragment are refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%E5%86%85%E5%AE%B9/a%20b.html", "WebCT/内容/a b.html"},
        {"内容/a%20b.html", "WebCT/内容/a b.html"},
        {"内容/a%2520b.html", "WebCT/内容/a%20b.html"},
        {"内容/第一章.html?x=1#sec", "WebCT/内容/第一章.html"},
        {"100%.html", "十六进制"},
        {"a%00b.html", "空字符"},
        {"%2Fetc/passwd", "/etc/passwd"},
        {"%2E%2E/x.html", "../x.html"},
        // A step back that stays inside the content is taken, resolved.
        {"内容/sub/../a%20b.html", "WebCT/内容/a b.html"},
        {"%E5%86%85%E5%AE%B9/x/%2E%2E/a%20b.html", "WebCT/内容/a b.html"},
        {"%C4%DA%C8%DD/a.html", "UTF-8"},
        {"#top", "地址为空"},
    };
    std::string items, resources;
    // Item i is titled i and refers to resource Ri, so problem lines can be matched by title.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string id = std::to_string(i);
        items += "<item identifierref=\"R" + id + "\"><title>" + id + "</title></item>";
        resources += "<resource identifier=\"R" + id + "\" type=\"webcontent\" href=\"" + cases[i].first + "\"/>";
    }
    WriteBytes(root / "escaped" / "imsmanifest.xml", "<manifest><organizations><organization><title>t</title>" + items +
                                                         "</organization></organizations><resources>" + resources +
                                                         "</resources></manifest>");
    // Only a b.html is written; the other accepted hrefs still get their path.
    WriteBytes(root / "escaped" / "内容" / "a b.html", "<html>ab</html>");
    Import(root / "escaped");
    const auto tree = Tree();
    ASSERT_EQ(tree.size(), cases.size());
    size_t refused = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [href, expected] = cases[i];
        SCOPED_TRACE(href);
        // Accepted items are told apart by the WebCT/ prefix of the expectation.
        if (expected.rfind("WebCT/", 0) == 0) {
            EXPECT_EQ(tree[i].type, 1);
            EXPECT_EQ(tree[i].path, expected);
            continue;
        }
        EXPECT_EQ(tree[i].type, -1);
        // Problems come in item order, one per refused item; refused indexes the next one.
        ASSERT_LT(refused, importer->GetProblems().size());
        const std::string& problem = importer->GetProblems()[refused++];
        EXPECT_NE(problem.find("“" + std::to_string(i) + "”"), std::string::npos) << problem;
        EXPECT_NE(problem.find(expected), std::string::npos) << problem;
    }
    // No problem is left over beyond those of the refused items.
    EXPECT_EQ(refused, importer->GetProblems().size());
    // The stored path, read as CourseStudio and the composers read it, names the copied file.
    const fs::path nodeResource = CWctImport::WebContentFolder(project).parent_path();
    // Case 0 spells the folder fully escaped, yet it leads to the written file.
    EXPECT_EQ(ReadBytes(nodeResource / Tamrovel::FromStoredPath(tree[0].path)), "<html>ab</html>");
}

TEST_F(WctImportTest, Gb2312ManifestReadsAsWindowsDid)
{
    // The manifest is written as CP936 bytes with a GB2312 declaration. Its titles and href must
    // come out as the Chinese text; only the 内容 folder is made, without 一.htm in it.
    WriteBytes(root / "gb" / "imsmanifest.xml",
               Tamrovel::ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<manifest><organizations><organization>"
                                 "<title>课程</title><item identifierref=\"R\"><title>第一章 概述</title></item>"
                                 "</organization></organizations><resources><resource identifier=\"R\" "
                                 "type=\"webcontent\" href=\"内容/一.htm\"/></resources></manifest>"));
    fs::create_directories(root / "gb" / "内容");
    Import(root / "gb");
    ExpectTree(Tree(), {{"第一章 概述", 1, "WebCT/内容/一.htm", {}}});
}

TEST_F(WctImportTest, HostileManifestGetsNoContentOutside)
{
    Import(Fixtures / "hostile");
    const auto tree = Tree();
    // Seven items: the first six get no content, and the seventh is the entity case.
    ASSERT_EQ(tree.size(), 7u);
    for (size_t i = 0; i + 1 < tree.size(); ++i) {
        EXPECT_EQ(tree[i].type, -1) << tree[i].title;
        EXPECT_EQ(tree[i].path, "") << tree[i].title;
    }
    // Entities are not expanded: neither the file nor the text come in.
    EXPECT_EQ(tree[6].title, "Entity");
    EXPECT_EQ(tree[6].path, "WebCT/content/ok.html");
    // One problem per item left without content.
    EXPECT_EQ(importer->GetProblems().size(), 6u);
    EXPECT_NE(importer->ResultText().find("Parent climbs"), std::string::npos);
}

// An export without a manifest and one whose manifest is cut off both throw. After both, the tree
// is empty and no web content folder was made.
TEST_F(WctImportTest, BrokenExportsAddNothing)
{
    fs::create_directories(root / "empty");
    EXPECT_THROW(Import(root / "empty"), Tamrovel::COM::CCOMException);
    WriteBytes(root / "broken" / "imsmanifest.xml", "<manifest><organizations>");
    fs::create_directories(root / "broken" / "content");
    EXPECT_THROW(Import(root / "broken"), Tamrovel::COM::CCOMException);
    EXPECT_TRUE(Tree().empty());
    EXPECT_FALSE(fs::exists(CWctImport::WebContentFolder(project)));
}

// A manifest that is no XML document fails with the reason in words of its own, never in the
// XML library's English, and adds nothing.
TEST_F(WctImportTest, AManifestThatDoesNotParseSaysWhyInChinese)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE manifest [\n<!ENTITY a \"&b;\">\n<!ENTITY b \"&a;\">\n]>\n"
         "<manifest><organizations><organization><title>t</title><item><title>&a;</title></item>"
         "</organization></organizations></manifest>",
         "第6行的实体引用构成循环"},
        {"<manifest><organizations>", "文件不完整"},
        {"<manifest><organizations></manifest>", "不配对"},
        {"<manifest><organizations><organization><title>&nowhere;</title></organization></organizations></manifest>",
         "引用了未声明的实体"},
    };
    int n = 0;
    for (const auto& [manifest, reason] : cases) {
        SCOPED_TRACE(manifest);
        const fs::path exportFolder = root / ("broken" + std::to_string(++n));
        WriteBytes(exportFolder / "imsmanifest.xml", manifest);
        try {
            Import(exportFolder);
            ADD_FAILURE() << "the manifest was imported";
        } catch (const Tamrovel::CRunException& e) {
            const std::string text = e.Message();
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            // The message also names the manifest's full path.
            EXPECT_NE(text.find((exportFolder / "imsmanifest.xml").string()), std::string::npos) << text;
            // Words that the XML library's own messages would carry must not appear.
            for (const char* english : {"Detected", "loop", "Entity", "error", "Premature"})
                EXPECT_EQ(text.find(english), std::string::npos) << text;
        }
        // Every failed import leaves the tree empty.
        EXPECT_TRUE(Tree().empty());
    }
}

// A manifest from which nothing can be imported fails with its reason; its content folder is not
// copied.
TEST_F(WctImportTest, AManifestWithNothingToImportFailsAndCopiesNothing)
{
    // These manifests parse but hold no item: one without organizations, one with empty
    // organizations, one whose organization has only a title, and one whose child is a resource
    // rather than an item.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<manifest><resources/></manifest>", "没有 organizations 元素"},
        {"<manifest><organizations/><resources/></manifest>", "没有含有项目（item）的 organization"},
        {"<manifest><organizations><organization><title>空</title></organization></organizations></manifest>",
         "没有含有项目（item）的 organization"},
        {"<manifest><organizations><organization><title>t</title><resource/></organization></organizations>"
         "</manifest>",
         "没有含有项目（item）的 organization"},
    };
    int n = 0;
    for (const auto& [manifest, reason] : cases) {
        SCOPED_TRACE(manifest);
        const fs::path exportFolder = root / ("bare" + std::to_string(++n));
        WriteBytes(exportFolder / "imsmanifest.xml", manifest);
        // A content folder is present, so the later check shows it was not copied.
        WriteBytes(exportFolder / "course1" / "index.html", "<html></html>");
        try {
            Import(exportFolder);
            ADD_FAILURE() << "a manifest without items was imported";
        } catch (const Tamrovel::CRunException& e) {
            EXPECT_NE(e.Message().find(reason), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("imsmanifest.xml"), std::string::npos) << e.Message();
        }
        EXPECT_TRUE(Tree().empty());
        EXPECT_FALSE(fs::exists(CWctImport::WebContentFolder(project)));
    }

    // An empty first organization gives way to the next one that holds items.
    WriteBytes(root / "second" / "imsmanifest.xml",
               "<manifest><organizations><organization><title>空</title></organization><organization><title>t"
               "</title><item><title>第一章</title></item></organization></organizations></manifest>");
    Import(root / "second");
    // The item without a resource gets type -1 and no path.
    ExpectTree(Tree(), {{"第一章", -1, "", {}}});
}

TEST_F(WctImportTest, InputChecksAndDatabaseFailures)
{
    struct Case {
        std::string exportFolder, project, message;
    };
    // CheckInput returns the message for the bad input, or an empty text when both the export
    // folder and the project exist.
    const std::vector<Case> cases = {
        {"", project, "请您选择WCT数据路径！"},
        {(root / "nowhere").string(), project, "您选择WCT的数据路径不存在！"},
        {Fixtures / "latin1", "", "请您选择砚湖课程路径！"},
        {Fixtures / "latin1", (root / "none.ktp").string(), "您选择砚湖课程工程文件不存在！"},
        {Fixtures / "latin1", project, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWctImport::CheckInput(c.exportFolder, c.project), c.message) << c.exportFolder << " " << c.project;

    // A course whose database is a Jet file made by an older installation.
    WriteBytes(CWctImport::DatabasePath(project),
               std::string("\x00\x01\x00\x00Standard Jet DB\x00", 20) + std::string(4000, '\0'));
    try {
        Import(Fixtures / "latin1");
        ADD_FAILURE() << "imported into a Jet file";
    } catch (const Tamrovel::CRunException& e) {
        // The message names the database file and says it is a Jet file.
        EXPECT_NE(e.Message().find("KTCourse.mdb"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Jet"), std::string::npos) << e.Message();
    }
    fs::remove(CWctImport::DatabasePath(project));
    try {
        Import(Fixtures / "latin1");
        ADD_FAILURE() << "imported without a database";
    } catch (const Tamrovel::CRunException& e) {
        // Without any database file the message starts with the fixed failure text; more may
        // follow it.
        EXPECT_EQ(e.Message().substr(0, std::string("打开目标数据库失败！").size()), "打开目标数据库失败！");
    }
}
