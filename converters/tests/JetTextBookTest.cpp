// The 2.5 course database read through libmdb: generated Jet 4 and Jet 3 files, checked with
// mdbtools' own programs, read back row by row, and converted end to end.
#include "converters/ProjectUpgrade.h"
#include "converters/TextBookReader.h"

#include "support/JetWriter.h"
#include "support/LegacyFixture.h"

#include "coursestore/BookDatabase.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace ConvertersTest;

namespace {

// Fields go in the same order as the header that mdb-export prints for the table, File_Id through
// File_Content, so a JetRow lines up with TextBookColumns() column by column.
JetRow ToJet(const TextBookRow& row)
{
    return {row.FileId, row.FolderId, row.Order, row.Name, row.ContentType, row.SavePath, row.Content};
}

// Rows of every kind, with Chinese titles, a quote, NULL columns, orphans and a link to a later
// section.
std::vector<JetRow> FixtureRows(std::vector<TextBookRow>& expected)
{
    // The fixed rows come first; their school name becomes the title of node 1 in the converted
    // course, as GeneratedCourseConverts checks.
    expected = FixedRows("砚湖学院");
    // A page whose image points into its own upload folder N10; after conversion the page refers
    // to res/a.gif instead.
    expected.push_back(
        Row(10, 3, 7, "第一章 绪论", 0, "", "<p>第一章</p><img src=\"../Courseware/Upload_Book/N10/a.gif\">"));
    // The apostrophe must survive both mdb-export's quoting and the reader, and the "\a1x0" suffix
    // gives open type 1 when the path is converted.
    expected.push_back(Row(11, 3, 2, "第二章 'quoted'", 1, "../Courseware/Upload_Book/N11/x.doc\a1x0"));
    expected.push_back(Row(12, 3, 5, "录像", 5, "../Courseware/Upload_Book/N12/video/a.asf"));
    // Kind 9 links to the Content.htm of section 16, a row written after this one; the upgrade
    // must still resolve it to the new id of 16.
    expected.push_back(Row(13, 11, 1, "链接", 9, "../Courseware/Upload_Book/N16/Content.htm"));
    expected.push_back(Row(14, 11, 2, "网站", 3, "site/index.htm\a1x2"));
    expected.push_back(Row(15, 11, 3, "外部", 4, "http://example.com/"));
    expected.push_back(Row(16, 3, 9, "后面的栏目", 2, "../Courseware/Upload_Book/N16/b.xls"));
    // Adds ids 26, 27, 28, 19 and 32 under section 16, each with the kind as its order, so that -1
    // and 12 are covered alongside the known kinds.
    for (int kind : {6, 7, 8, -1, 12})
        expected.push_back(Row(20 + kind, 16, kind, "种类" + std::to_string(kind), kind, "p" + std::to_string(kind)));
    // Folder 99 is not in the tree, so the upgrade skips this row and names it.
    expected.push_back(Row(40, 99, 1, "孤儿", 0, "", "orphan"));
    std::vector<JetRow> rows;
    for (const auto& row : expected)
        rows.push_back(ToJet(row));
    // NULL columns: a title, a path and the content of a page, and a kind.
    rows.push_back({int32_t(30), int32_t(16), int32_t(20), std::nullopt, int32_t(0), std::nullopt, std::nullopt});
    // Row 30 leaves its title, path and content NULL, and row 31 leaves its kind NULL; they are
    // written after the orphan in both vectors, so indices keep matching.
    rows.push_back(
        {int32_t(31), int32_t(16), int32_t(21), std::string("无种类"), std::nullopt, std::nullopt, std::nullopt});
    // A NULL title reads back as an empty name.
    expected.push_back(Row(30, 16, 20, "", 0));
    // A NULL kind reads back as -1.
    expected.push_back(Row(31, 16, 21, "无种类", -1));
    return rows;
}

// Each test runs once per Jet version, 4 and 3, as chosen at the instantiation below.
class JetTextBookTest : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(JetTextBookTest, GeneratedFileReadsAsWritten)
{
    const int version = GetParam();
    const fs::path root = MakeTestFolder("jet" + std::to_string(version));
    const fs::path mdb = root / "Ridgeroom_Book.mdb";
    std::vector<TextBookRow> expected;
    // FixtureRows fills expected while it builds the rows to write, so both hold the same rows in
    // the same order.
    WriteJetDatabase(mdb, version, "TextBook", TextBookColumns(), FixtureRows(expected));

    // mdbtools' own programs accept the file.
    int status = -1;
    // The Jet 3 text is decoded as CP936 and all output is converted to UTF-8, so the Chinese
    // names compare as UTF-8 strings.
    const std::vector<std::string> charset = {"MDB_JET3_CHARSET=CP936", "MDB_ICONV=UTF-8"};
    // With "-1", mdb-tables prints one table per line, so a lone TextBook table gives exactly
    // "TextBook\n".
    const std::string tables = RunProgram({MDB_TABLES, "-1", mdb.string()}, status, charset);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tables, "TextBook\n");
    const std::string csv = RunProgram({MDB_EXPORT, mdb.string(), "TextBook"}, status, charset);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "File_Id,File_FolderId,File_Order,File_Name,File_ContentType,File_SavePath,File_Content");
    // The name is quoted because it contains a space, and the apostrophe inside it is kept.
    EXPECT_NE(csv.find("11,3,2,\"第二章 'quoted'\",1,"), std::string::npos) << csv;
    // In row 30, the NULL name and NULL path print as empty fields.
    EXPECT_NE(csv.find("30,16,20,,0,,"), std::string::npos) << csv;

    const std::vector<TextBookRow> rows = ReadTextBook(mdb);
    // Rows must come back in the order they were written, because they are compared index by
    // index.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].FileId, expected[i].FileId);
        EXPECT_EQ(rows[i].FolderId, expected[i].FolderId);
        EXPECT_EQ(rows[i].Order, expected[i].Order);
        EXPECT_EQ(rows[i].Name, expected[i].Name);
        // The name is printed on failure to show which row's kind differs.
        EXPECT_EQ(rows[i].ContentType, expected[i].ContentType) << expected[i].Name;
        EXPECT_EQ(rows[i].SavePath, expected[i].SavePath);
        EXPECT_EQ(rows[i].Content, expected[i].Content);
    }
}

TEST_P(JetTextBookTest, GeneratedCourseConverts)
{
    const int version = GetParam();
    const fs::path root = MakeTestFolder("jet-course" + std::to_string(version));
    // The project id 77 is also the key used to open the new database further down.
    const fs::path project = MakeLegacyProject(root / "old", "数据结构", "王老师", 77);
    // Upload files exist only for sections 10 and 16, the ones that the page image and the kind-2
    // row point at.
    AddUploadFile(root / "old", 10, "a.gif", "GIF");
    AddUploadFile(root / "old", 16, "b.xls", "XLS");
    std::vector<TextBookRow> expected;
    WriteJetDatabase(CProjectUpgrade::OldDatabasePath(root / "old"), version, "TextBook", TextBookColumns(),
                     FixtureRows(expected));
    const fs::path target = root / "new";
    CProjectUpgrade upgrade(SUITE_PROGRAM_DIR);
    upgrade.UpgradeProject(project, target);
    // Only the row outside the tree is named.
    EXPECT_EQ(upgrade.GetSkipped(),
              std::vector<std::string>{"栏目“孤儿”（编号 40）不在课程的栏目树中（上级栏目编号 99），没有转换。"});

    auto database = OpenCourseDatabase(CProjectUpgrade::NewDatabasePath(target), 77);
    EXPECT_EQ(database->GetNode(1).Title, "砚湖学院");
    EXPECT_EQ(database->GetNode(upgrade.GetNewId(11)).Title, "第二章 'quoted'");
    EXPECT_EQ(database->GetNode(upgrade.GetNewId(30)).Title, "");
    // The kind-9 link now names the new folder of section 16, in a backslash-separated path.
    EXPECT_EQ(database->GetPath(upgrade.GetNewId(13)), "N" + std::to_string(upgrade.GetNewId(16)) + "\\Content.htm");
    EXPECT_EQ(database->GetNode(upgrade.GetNewId(13)).Type, 6);
    EXPECT_EQ(database->GetPath(upgrade.GetNewId(16)), "N" + std::to_string(upgrade.GetNewId(16)) + "\\b.xls");
    EXPECT_EQ(database->GetNode(upgrade.GetNewId(31)).Type, -1);
    EXPECT_EQ(database->GetNodeCount(), 14);
    // GetNewId gives 0 for a section that was never converted.
    EXPECT_EQ(upgrade.GetNewId(40), 0);
    const fs::path page = target / "Data" / "Courseware" / "NodeResource" /
                          ("N" + std::to_string(upgrade.GetNewId(10))) / "Content.htm";
    // The page of section 10 was rewritten so that its image refers to res/a.gif in the section's
    // folder.
    EXPECT_NE(ReadBytes(page).find("res/a.gif"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Jet, JetTextBookTest, ::testing::Values(4, 3),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

// Writes 1500 rows, ids 4 to 1503, to Jet 4.
TEST(JetTextBook, LongPagesAndManyRows)
{
    const fs::path root = MakeTestFolder("jet-long");
    const fs::path mdb = root / "Ridgeroom_Book.mdb";
    std::vector<JetRow> rows;
    // A page of 1801 characters, the last one multibyte.
    const std::string longPage = std::string(1800, 'x') + "页";
    for (int id = 4; id < 1504; ++id)
        rows.push_back({id, int32_t(3), id, "栏目" + std::to_string(id), int32_t(0), std::nullopt,
                        id % 100 == 0 ? longPage : std::string("<p>短</p>")});
    WriteJetDatabase(mdb, 4, "TextBook", TextBookColumns(), rows);
    const auto read = ReadTextBook(mdb);
    ASSERT_EQ(read.size(), rows.size());
    // Index 96 is id 100, the first id that gets the long page.
    EXPECT_EQ(read[96].Content, longPage);
    // The last index, 1499, is id 1503.
    EXPECT_EQ(read[1499].Name, "栏目1503");
}

TEST(JetTextBook, NotAJetFile)
{
    const fs::path root = MakeTestFolder("jet-bad");
    // 5000 bytes that are not a Jet file must throw rather than read as empty.
    WriteBytes(root / "x.mdb", std::string(5000, 'x'));
    EXPECT_THROW(ReadTextBook(root / "x.mdb"), Tamrovel::CRunException);
    // A valid Jet file with no TextBook table throws as well.
    WriteJetDatabase(root / "other.mdb", 4, "Other", TextBookColumns(), {});
    EXPECT_THROW(ReadTextBook(root / "other.mdb"), Tamrovel::CRunException);
}
