// A 2.5 course converted into a new course folder: Book rows, their order, kinds, paths, pages and
// section folders, and the upgrade's refusals and reports.
#include "converters/ProjectUpgrade.h"

#include "support/LegacyFixture.h"

#include "coursestore/BookDatabase.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "foundation/tests/support/RecordingProgress.h"
#include "foundation/tests/support/ScopedUmask.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using namespace ConvertersTest;

namespace {

// Runs CProjectUpgrade on a legacy course made fresh for each test and checks the course folder it
// writes. SetUp builds the old project and its database file, and Upgrade builds the upgrade with
// a loader that hands back the test's rows. Each test therefore only lists rows, then reads the
// result through the converted Book database and the section folders on disk. Row takes the old
// id, the parent's old id and the position among siblings before the title; the three FixedRows
// rows become nodes 1 to 3, so converted sections get new ids above 3. The upgrade object outlives
// the run so its new ids, skipped lines and counters can be queried.
const fs::path ProgramFolder = SUITE_PROGRAM_DIR;

// Loads the given rows in place of a Jet file, once the file exists.
CProjectUpgrade::TextBookLoader RowsLoader(std::vector<TextBookRow> rows)
{
    // The lambda captures the rows by value, so the loader outlives the caller's vector and
    // returns the same rows on every call.
    return [rows](const fs::path&) { return rows; };
}

// Opens the database file that NewDatabasePath places inside the target folder, using the given
// course id.
std::unique_ptr<CBookDatabase> OpenConverted(const fs::path& target, long courseId)
{
    return OpenCourseDatabase(CProjectUpgrade::NewDatabasePath(target), courseId);
}

// Expected values for one converted section: node title, node type, stored path and open type.
struct Section {
    std::string title;
    int type;
    std::string path;
    int openType;
};

class UpgradeTest : public ::testing::Test {
protected:
    // Each test gets its own folder named after the test, so runs never see each other's files.
    // The old database file must exist, while the rows come from the loader given in Upgrade. The
    // target is left uncreated, since an existing target is refused.
    void SetUp() override
    {
        root = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        project = MakeLegacyProject(root / "old", "数据结构", "王老师", 812);
        WriteBytes(CProjectUpgrade::OldDatabasePath(root / "old"), "stand-in");
        target = root / "new" / "数据结构";
    }

    // Each call replaces upgrade, so the queries that follow report only the latest run.
    void Upgrade(std::vector<TextBookRow> rows)
    {
        upgrade = std::make_unique<CProjectUpgrade>(ProgramFolder, &progress, RowsLoader(std::move(rows)));
        upgrade->UpgradeProject(project, target);
    }

    // A section's folder is N plus its new id; new id 4, for example, gives
    // Data/Courseware/NodeResource/N4 under the target.
    fs::path SectionFolder(int id) const
    {
        return target / "Data" / "Courseware" / "NodeResource" / ("N" + std::to_string(id));
    }

    fs::path root, project, target;
    std::unique_ptr<CProjectUpgrade> upgrade;
    Tamrovel::Testing::CRecordingProgress progress;
};

}  // namespace

TEST_F(UpgradeTest, ConvertsTheSectionTree)
{
    // Upload files for old sections 3, 10, 11, 12 and 13. Section 3's p.gif is linked from section
    // 10's page but lives in another section's folder.
    AddUploadFile(root / "old", 3, "p.gif", "GIF");
    AddUploadFile(root / "old", 10, "p.gif", "GIF10");
    AddUploadFile(root / "old", 11, "Chapter5/x.doc", "DOC");
    AddUploadFile(root / "old", 12, "video/a.asf", "ASF");
    AddUploadFile(root / "old", 13, ".hidden", "H");
    std::vector<TextBookRow> rows = FixedRows("砚湖学院");
    // The first line ends in CR LF and the others in a bare LF, so the written page can show both
    // forms end up as a single CR LF.
    const std::string page = "<p>第一章</p>\r\n<img src=\"../Courseware/Upload_Book/N10/p.gif\">\n"
                             "<img src=\"../Courseware/Upload_Book/N3/p.gif\">\n";
    // The link (kind 9) comes before its target in the table and in File_Order.
    rows.push_back(Row(14, 3, 1, "链接到第四节", 9, "../Courseware/Upload_Book/N13/Content.htm\a1x1"));
    rows.push_back(Row(10, 3, 7, "第一章 'quoted'", 0, "", page));
    // In the stored path the Upload_Book/N11 prefix becomes the new id's folder, slashes become
    // backslashes, and the part from the \a character on is dropped.
    rows.push_back(Row(11, 3, 2, "第二章", 1, "../Courseware/Upload_Book/N11/Chapter5/x.doc\a1x0"));
    rows.push_back(Row(12, 3, 5, "录像", 5, "../Courseware/Upload_Book/N12/video/a.asf"));
    // Row 13 hangs under row 11, which gives row 11 two children. Its path text is ignored: it
    // ends up with type -1 and no path.
    rows.push_back(Row(13, 11, 1, "第四节", 12, "whatever"));
    rows.push_back(Row(15, 11, 2, "外部网址", 4, "http://example.com/\a1x2"));
    // Orphans: counted, not converted.
    rows.push_back(Row(40, 77, 1, "孤儿", 0, "", "x"));
    rows.push_back(Row(41, 77, 2, "孤儿链接", 9, "../Courseware/Upload_Book/N10/Content.htm"));
    Upgrade(rows);

    // The rows outside the tree are named, each once.
    EXPECT_EQ(upgrade->GetSkipped(),
              (std::vector<std::string>{"栏目“孤儿”（编号 40）不在课程的栏目树中（上级栏目编号 77），没有转换。",
                                        "栏目“孤儿链接”（编号 41）不在课程的栏目树中（上级栏目编号 77），没有转换。"}));
    EXPECT_TRUE(fs::is_regular_file(target / "course.ktp"));
    // The course id passed to MakeLegacyProject in SetUp, 812, is the one the converted database
    // is opened with.
    auto database = OpenConverted(target, 812);
    // Nodes 1 to 3 carry the name given to FixedRows, then the course name and the teacher name
    // given in SetUp.
    EXPECT_EQ(database->GetNode(1).Title, "砚湖学院");
    EXPECT_EQ(database->GetNode(2).Title, "数据结构");
    EXPECT_EQ(database->GetNode(3).Title, "王老师");

    std::vector<BookNodeInfo> top;
    ASSERT_TRUE(database->GetChildren(3, top));
    std::vector<std::string> titles;
    for (const auto& node : top)
        titles.push_back(node.Title);
    // Siblings follow their old order values 1, 2, 5 and 7, not table position: row 10 was pushed
    // second but comes last.
    EXPECT_EQ(titles, (std::vector<std::string>{"链接到第四节", "第二章", "录像", "第一章 'quoted'"}));
    // Index is renumbered 1 to 4, closing the gaps of the old values 1, 2, 5 and 7.
    for (size_t i = 0; i < top.size(); ++i)
        EXPECT_EQ(database->GetFieldValue(top[i].Id, "Index").ToInt(), static_cast<int>(i + 1));

    // Here old kinds map to new types as follows: 9 becomes 6 and points at its target's
    // Content.htm; 0 and 1 stay the same; 5 becomes 4 with only the file's folder; 12 becomes -1;
    // 4 becomes 3 and keeps the address.
    const std::map<int, Section> expected = {
        {14, {"链接到第四节", 6, "N" + std::to_string(upgrade->GetNewId(13)) + "\\Content.htm", 2}},
        {10, {"第一章 'quoted'", 0, "N" + std::to_string(upgrade->GetNewId(10)) + "\\Content.htm", 0}},
        {11, {"第二章", 1, "N" + std::to_string(upgrade->GetNewId(11)) + "\\Chapter5\\x.doc", 1}},
        {12, {"录像", 4, "N" + std::to_string(upgrade->GetNewId(12)) + "\\video", 0}},
        {13, {"第四节", -1, "", 0}},
        {15, {"外部网址", 3, "http://example.com/", 3}},
    };
    for (const auto& [oldId, section] : expected) {
        const int id = upgrade->GetNewId(oldId);
        // New ids start after nodes 1 to 3. The old id is streamed so that a failure names the
        // row.
        ASSERT_GT(id, 3) << oldId;
        const BookNodeInfo node = database->GetNode(id);
        EXPECT_EQ(node.Title, section.title);
        EXPECT_EQ(node.Type, section.type) << section.title;
        EXPECT_EQ(database->GetPath(id), section.path) << section.title;
        EXPECT_EQ(database->GetOpenType(id), section.openType) << section.title;
        // Every converted section gets a folder, whether or not it had upload files.
        EXPECT_TRUE(fs::is_directory(SectionFolder(id))) << section.title;
    }
    EXPECT_EQ(database->GetChildCount(upgrade->GetNewId(11)), 2);
    // Rows outside the tree get no new id; asking for one gives 0.
    EXPECT_EQ(upgrade->GetNewId(40), 0);
    EXPECT_EQ(upgrade->GetNewId(41), 0);
    // Six, as many as the entries of expected.
    EXPECT_EQ(database->GetNodeCount(), 6);

    // The page: its own folder's links become "res/", CR LF is not doubled, CP936 bytes.
    const int pageId = upgrade->GetNewId(10);
    // Old id 10's image link becomes res/p.gif, while old id 3's link is left as written. Both
    // bare LF endings gain a CR.
    EXPECT_EQ(ReadBytes(SectionFolder(pageId) / "Content.htm"),
              Tamrovel::ToCp936("<p>第一章</p>\r\n<img src=\"res/p.gif\">\r\n"
                                "<img src=\"../Courseware/Upload_Book/N3/p.gif\">\r\n"));
    // The page's own upload files land in its res folder, so res/p.gif holds section 10's bytes,
    // not section 3's.
    EXPECT_EQ(ReadBytes(SectionFolder(pageId) / "res" / "p.gif"), "GIF10");
    // Other kinds keep their files at the same relative path inside the new section folder.
    EXPECT_EQ(ReadBytes(SectionFolder(upgrade->GetNewId(11)) / "Chapter5" / "x.doc"), "DOC");
    EXPECT_EQ(ReadBytes(SectionFolder(upgrade->GetNewId(12)) / "video" / "a.asf"), "ASF");
    // Files whose names start with a dot are copied too. Section 13, though of type -1, still gets
    // its upload folder's content.
    EXPECT_EQ(ReadBytes(SectionFolder(upgrade->GetNewId(13)) / ".hidden"), "H");
    // The folder of section 13 holds only the one-byte .hidden file, and its Size field reads 1.0.
    EXPECT_EQ(database->GetFieldValue(upgrade->GetNewId(13), "Size").ToDouble(), 1.0);
    // A section whose Upload_Book folder is missing gets an empty folder.
    EXPECT_TRUE(fs::is_empty(SectionFolder(upgrade->GetNewId(15))));

    // Rows 1 to 3 and the orphans are counted, so the bar stops short of 100.
    EXPECT_EQ(upgrade->GetNodeCount(), 11);
    // Done counts the six converted rows. With eleven counted, the last reported position is 100 *
    // 6 / 11, which is 54 in integer arithmetic.
    EXPECT_EQ(upgrade->GetDone(), 6);
    ASSERT_FALSE(progress.Positions().empty());
    EXPECT_EQ(progress.Positions().back(), 100 * 6 / 11);
}

// In this test the skipped lines come in a fixed order: direct refusals in table order, then
// links, then sections under a skipped one.
TEST_F(UpgradeTest, SkipsWhatCannotBeConvertedAndSaysSo)
{
    std::vector<TextBookRow> rows = FixedRows("学校");
    // A title CP936 cannot hold cannot be enciphered: the section and its subtree are skipped.
    rows.push_back(Row(10, 3, 1, "表情😀", 0, "", "x"));
    rows.push_back(Row(11, 10, 1, "下级", 0, "", "y"));
    // The target of this link, row 11, is skipped. The link is still kept as a section, with type
    // -1 and no path.
    rows.push_back(Row(12, 3, 2, "链接到被跳过的栏目", 9, "../Courseware/Upload_Book/N11/Content.htm"));
    // The path climbs out of Upload_Book through four .. steps. The section stays, but its path is
    // cleared and its type becomes -1.
    rows.push_back(Row(13, 3, 3, "越界", 1, "../Courseware/Upload_Book/N13/../../../../x"));
    // An empty (NULL) title does not end its level.
    rows.push_back(Row(14, 3, 4, "", 0, "", ""));
    rows.push_back(Row(15, 3, 5, "最后", -1));
    // A row that names itself as its parent's child again.
    rows.push_back(Row(16, 15, 1, "循环", -1));
    // A second row with id 15, whose parent 16 is a child of the first row 15. It is refused and
    // named, and the first row 15 stays as top[3].
    rows.push_back(Row(15, 16, 1, "循环回来", -1));
    // A section folder that is a link to somewhere else brings nothing in.
    WriteBytes(root / "secret" / "id_rsa", "KEY");
    // Upload_Book/N17 becomes a directory link to a folder outside the old course.
    fs::create_directory_symlink(root / "secret", root / "old" / "Data" / "Courseware" / "Upload_Book" / "N17");
    rows.push_back(Row(17, 3, 6, "链接的文件夹", 1, "../Courseware/Upload_Book/N17/id_rsa"));
    Upgrade(rows);

    const auto& skipped = upgrade->GetSkipped();
    // Six lines: rows 10 and 13, the second row 15, row 17, the link row 12, and finally row 11
    // under the skipped row 10.
    ASSERT_EQ(skipped.size(), 6u);
    EXPECT_NE(skipped[0].find("表情"), std::string::npos);
    EXPECT_NE(skipped[1].find("越界"), std::string::npos);
    EXPECT_NE(skipped[2].find("循环回来"), std::string::npos);
    EXPECT_NE(skipped[3].find("链接的文件夹"), std::string::npos);
    EXPECT_NE(skipped[4].find("链接到被跳过的栏目"), std::string::npos);
    // The section below the one left out is named too.
    EXPECT_EQ(skipped[5], "栏目“下级”（编号 11）的上级栏目没有转换，它也没有转换。");
    // Section 17 is still made, but its folder stays empty because the linked folder is not
    // followed.
    EXPECT_TRUE(fs::is_empty(SectionFolder(upgrade->GetNewId(17))));
    // Skipped rows report new id 0.
    EXPECT_EQ(upgrade->GetNewId(10), 0);
    EXPECT_EQ(upgrade->GetNewId(11), 0);

    auto database = OpenConverted(target, 812);
    std::vector<BookNodeInfo> top;
    ASSERT_TRUE(database->GetChildren(3, top));
    // Five top-level sections remain, at old orders 2 to 6: rows 12, 13, 14, 15 and 17.
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[2].Title, "");
    EXPECT_EQ(top[3].Title, "最后");
    for (int oldId : {12, 13}) {
        EXPECT_EQ(database->GetNode(upgrade->GetNewId(oldId)).Type, -1);
        EXPECT_EQ(database->GetPath(upgrade->GetNewId(oldId)), "");
    }
    // A skipped row's id reads 0, yet no folder named N0 or N-1 is made from it.
    EXPECT_FALSE(fs::exists(target / "Data" / "Courseware" / "NodeResource" / "N0"));
    EXPECT_FALSE(fs::exists(target / "Data" / "Courseware" / "NodeResource" / "N-1"));
}

// A file in a section's folder that is a link is not copied; its section is named with it.
TEST_F(UpgradeTest, LinkedFilesInSectionFoldersAreNamed)
{
    WriteBytes(root / "secret" / "id_rsa", "KEY");
    const fs::path upload = root / "old" / "Data" / "Courseware" / "Upload_Book";
    std::vector<TextBookRow> rows = FixedRows("学校");
    // Each case gets a real kept.txt and a symbolic link a.doc pointing outside the course. Case
    // 20 names the link as its file; case 21 is a page whose folder merely holds it.
    const struct {
        int id, kind;
        const char* title;
        const char* savePath;
    } cases[] = {
        {20, 1, "链接的文件", "../Courseware/Upload_Book/N20/a.doc"},
        {21, 0, "网页的链接", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(upload / ("N" + std::to_string(c.id)) / "kept.txt", "kept");
        fs::create_symlink(root / "secret" / "id_rsa", upload / ("N" + std::to_string(c.id)) / "a.doc");
        rows.push_back(Row(c.id, 3, c.id, c.title, c.kind, c.savePath, "<p>x</p>"));
    }
    Upgrade(rows);

    const auto& skipped = upgrade->GetSkipped();
    // One line per section, in the order of cases. Each line names the title in Chinese quotation
    // marks and gives the link's full path.
    ASSERT_EQ(skipped.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string link = (upload / ("N" + std::to_string(cases[i].id)) / "a.doc").string();
        EXPECT_NE(skipped[i].find(std::string("“") + cases[i].title + "”"), std::string::npos) << skipped[i];
        EXPECT_NE(skipped[i].find(link + " 是符号链接"), std::string::npos) << skipped[i];
    }
    // Walks the whole new course: nothing named a.doc and no link is in it.
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        EXPECT_NE(entry.path().filename(), "a.doc") << entry.path();
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    }
}

// A path that leads out of the course, or an address that would run a script or open a reader's
// file, is written nowhere: the section is left without content and named, every row once.
TEST_F(UpgradeTest, PathsAndAddressesOutsideTheCourseAreClearedAndNamed)
{
    std::vector<TextBookRow> rows = FixedRows("学校");
    const struct {
        int kind;
        const char* path;
        const char* kept;  // null: refused
    } cases[] = {
        {1, "/etc/passwd", nullptr},
        {2, "../../secret.doc", nullptr},
        {3, "C:\\site\\index.htm", nullptr},
        {4, "javascript:alert(1)", nullptr},
        {4, "file:///etc/passwd", nullptr},
        {4, "../../../etc/passwd", nullptr},
        {9, "javascript:location='x'", nullptr},
        {6, "res/../../../x.htm", nullptr},
        {4, "https://example.com/a?b=1\a1x0", "https://example.com/a?b=1"},
        {4, "mailto:teacher@example.com", "mailto:teacher@example.com"},
        {1, "资料/a.doc", "资料/a.doc"},
    };
    // Ids from 10 also serve as the sibling order, so the table and the tree share one order. The
    // comma expression pushes the row first and then steps the id.
    int id = 10;
    for (const auto& c : cases)
        rows.push_back(Row(id, 3, id, "栏目" + std::to_string(id), c.kind, c.path)), ++id;
    Upgrade(rows);

    auto database = OpenConverted(target, 812);
    std::vector<std::string> refused;
    id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int newId = upgrade->GetNewId(id);
        ASSERT_GT(newId, 3);
        // A kept path is stored as given, minus the part from the \a character on. A refused one
        // is stored empty.
        EXPECT_EQ(database->GetPath(newId), c.kept ? c.kept : "");
        if (!c.kept) {
            EXPECT_EQ(database->GetNode(newId).Type, -1);
            refused.push_back("栏目" + std::to_string(id));
        }
        ++id;
    }
    // The links to sections are converted last: their lines come last.
    std::vector<std::string> named;
    // Each line is cut after its first closing quotation mark, leaving the word 栏目 and the quoted
    // title, e.g. 栏目“栏目10”.
    for (const std::string& line : upgrade->GetSkipped())
        named.push_back(line.substr(0, line.find("”") + std::string("”").size()));
    for (std::string& title : refused)
        title = "栏目“" + title + "”";
    // Sorting both lists removes the order, since links are reported after the others. Equality
    // then shows that each refused row is named once and no kept row is named.
    std::sort(named.begin(), named.end());
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(named, refused);
}

TEST_F(UpgradeTest, AFailureDuringTheConversionLeavesNoTarget)
{
    std::vector<TextBookRow> rows = FixedRows("学校");
    rows.push_back(Row(10, 3, 1, "第一章", -1));
    rows.push_back(Row(11, 3, 2, "第二章", -1));
    // Any failure inside the conversion: here the progress report of the first section.
    progress.onReport = [](const std::string&, int) { throw Tamrovel::CRunException("磁盘已满"); };
    upgrade = std::make_unique<CProjectUpgrade>(ProgramFolder, &progress, RowsLoader(rows));
    // The exception from the progress report reaches the caller unchanged in type.
    EXPECT_THROW(upgrade->UpgradeProject(project, target), Tamrovel::CRunException);

    EXPECT_FALSE(fs::exists(target)) << "no half-converted course";
    // Nothing is left in the parent: no target and no scratch folder.
    EXPECT_TRUE(fs::is_empty(target.parent_path())) << "nothing left beside the target";
}

// Single quotes in the school, course and teacher names come through as written, and no line is
// skipped.
TEST_F(UpgradeTest, QuoteInTheCourseNameIsKept)
{
    project = MakeLegacyProject(root / "old", "C'语言", "O'Neil", 5);
    Upgrade(FixedRows("学校'"));
    EXPECT_TRUE(upgrade->GetSkipped().empty());
    auto database = OpenConverted(target, 5);
    EXPECT_EQ(database->GetNode(1).Title, "学校'");
    EXPECT_EQ(database->GetNode(2).Title, "C'语言");
    EXPECT_EQ(database->GetNode(3).Title, "O'Neil");
}

// Every case throws before anything is made, so the target is never created and the existing
// folder stays empty.
TEST_F(UpgradeTest, RefusesBadInputBeforeMakingAnything)
{
    struct Case {
        fs::path project, target;
        std::string message;
    };
    fs::create_directories(root / "exists");
    // The inputs are an empty project, a missing .ktp file, a folder given as the project, an
    // empty target, an existing folder, and the project itself as target. The last two are refused
    // with ExistingTargetText for that path.
    const std::vector<Case> cases = {
        {"", target, "请您重新选择工程！"},
        {root / "old" / "missing.ktp", target, "请您重新选择工程！"},
        {root / "old", target, "请您重新选择工程！"},
        {project, "", "请您重新选择目标文件夹！"},
        {project, root / "exists", CProjectUpgrade::ExistingTargetText(root / "exists")},
        {project, project, CProjectUpgrade::ExistingTargetText(project)},
    };
    for (const Case& c : cases) {
        // Refusals happen with a null progress pointer as well.
        CProjectUpgrade run(ProgramFolder, nullptr, RowsLoader(FixedRows("x")));
        try {
            run.UpgradeProject(c.project, c.target);
            ADD_FAILURE() << "accepted " << c.project << " -> " << c.target;
        } catch (const Tamrovel::CRunException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(root / "exists"));
}

TEST_F(UpgradeTest, AFailedUpgradeLeavesNoTargetAndTheSameTargetIsTakenAgain)
{
    // With the old database file removed, the upgrade built from the program folder alone fails
    // with the source-database message.
    fs::remove(CProjectUpgrade::OldDatabasePath(root / "old"));
    CProjectUpgrade run(ProgramFolder);
    try {
        run.UpgradeProject(project, target);
        ADD_FAILURE() << "upgraded without a database";
    } catch (const Tamrovel::CRunException& e) {
        EXPECT_EQ(e.Message(), "打开源数据库失败！");
    }
    // The failed run leaves neither the target nor anything else in its parent.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(target.parent_path()));
    // A second run into the same target makes the course; a third is refused, saying why.
    WriteBytes(CProjectUpgrade::OldDatabasePath(root / "old"), "stand-in");
    CProjectUpgrade again(ProgramFolder, nullptr, RowsLoader(FixedRows("x")));
    again.UpgradeProject(project, target);
    EXPECT_TRUE(fs::is_regular_file(target / "course.ktp"));
    EXPECT_TRUE(fs::is_regular_file(CProjectUpgrade::NewDatabasePath(target)));
    // The owner can read, write and enter the new course folder.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_all, fs::perms::owner_all);
    // Run again into the now existing target, the same object is refused. Its message names the
    // target's absolute path.
    try {
        again.UpgradeProject(project, target);
        ADD_FAILURE() << "upgraded into an existing course";
    } catch (const Tamrovel::CRunException& e) {
        EXPECT_EQ(e.Message(), "目标文件夹 " + fs::absolute(target).string() + " 已经存在，请您重新选择目标文件夹！");
    }
}

// The course is made in a scratch folder beside the target: it takes the target's place with the
// mode a plain mkdir gives there, and what fails in it is told as the target the teacher chose.
TEST_F(UpgradeTest, TheCourseFolderHasThePlainModeAndFailuresNameTheTarget)
{
    // For each mask, the target is removed and its parent made again. The course folder's mode
    // must then equal what a plain mkdir in that parent gives under the mask.
    for (const mode_t mask : {022, 027}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        const Tamrovel::Testing::CScopedUmask umask(mask);
        fs::remove_all(target);
        fs::create_directories(target.parent_path());
        Upgrade(FixedRows("x"));
        EXPECT_EQ(Tamrovel::Testing::PermissionsOf(target), Tamrovel::Testing::PlainFolderMode(target.parent_path()));
    }
    fs::remove_all(target);

    // A file where the first section's folder goes, put there while the course is being made.
    std::vector<TextBookRow> rows = FixedRows("x");
    rows.push_back(Row(10, 3, 1, "第一章", 0, "", "<p>第一章</p>"));
    const fs::path parent = target.parent_path();
    // Scratch folders start with a dot, the target's name and .tmp; for this target that is
    // .数据结构.tmp.
    const std::string stagePrefix = "." + target.filename().string() + ".tmp";
    // The loader runs during the upgrade, after the scratch folder exists. It writes a file where
    // the folder of the first new section, id 4, would go, and then returns the rows.
    CProjectUpgrade blocked(ProgramFolder, nullptr, [&](const fs::path&) {
        for (const auto& entry : fs::directory_iterator(parent))
            if (entry.path().filename().string().starts_with(stagePrefix))
                WriteBytes(entry.path() / "Data" / "Courseware" / "NodeResource" / "N4", "a file");
        return rows;
    });
    try {
        blocked.UpgradeProject(project, target);
        ADD_FAILURE() << "upgraded into a folder that is a file";
    } catch (const Tamrovel::CRunException& e) {
        // The failure names the path as it would be under the target, never the scratch folder's
        // name.
        const std::string named = (fs::absolute(target) / "Data" / "Courseware" / "NodeResource" / "N4").string();
        EXPECT_NE(e.Message().find(named), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find(stagePrefix), std::string::npos) << e.Message();
    }
    // The blocked run leaves no target behind.
    EXPECT_FALSE(fs::exists(target));
}
