/*
 * Checks CCourseTreeReader against course databases built through CBookDatabase, including
 * databases damaged on purpose. Each test adds rows with Add, may overwrite columns with Tamper or
 * raw SQL, closes m_db, and then opens a reader on the same path with the same province, school
 * and course id, or with a CTitleCipher built from them. The tests cover child order, decoded
 * titles, null columns, the whole-tree child map, loop and reachability searches, read-only
 * opening, and refusing a file that is not a database.
 */
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/SqliteConnection.h"
#include "foundation/Des.h"
#include "foundation/Exception.h"
#include "support/TempCourse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int Province = 11;
constexpr const char* School = "砚湖实验中学";
constexpr long CourseId = 42;

class CourseTreeReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test copies a fresh empty database into its own temporary folder, so no rows are
        // shared between tests.
        m_path = CopyEmptyCourseDatabase(m_folder.Path());
        m_db = std::make_unique<CBookDatabase>(m_path, Province, School, CourseId);
        ASSERT_TRUE(m_db->Open()) << m_db->GetLastError();
        // The three titles land in the fixed rows; the first test reads two of them back from the
        // root row and the course row.
        ASSERT_TRUE(m_db->SetFixedTitles("砚湖实验中学", "数据结构", "李明"));
    }

    // ASSERT_* can only be used in functions returning void, so a failed add is reported with
    // EXPECT and its non-positive id is still returned.
    int Add(int parent, const std::string& title)
    {
        const int id = m_db->AddNode(parent, title);
        EXPECT_GT(id, 0) << m_db->GetLastError();
        return id;
    }

    // Writes a column straight into the file, as a damaged or foreign database holds it.
    void Tamper(int id, const char* assignment, const std::string& value)
    {
        // The writer is closed so the raw connection works on the file alone, then reopened at the
        // end so the fixture can go on adding rows.
        m_db->Close();
        {
            CSqliteConnection raw;
            raw.Open(m_path);
            // The value is bound as ?1 and the id as ?2, so each assignment string passed in must
            // refer to ?1.
            raw.Prepare(std::string("UPDATE Book SET ") + assignment + " WHERE Id = ?2").Bind(1, value).Bind(2, id).Execute();
        }
        ASSERT_TRUE(m_db->Open());
    }

    std::vector<int> Ids(const std::vector<CourseTreeRow>& rows)
    {
        std::vector<int> ids;
        for (const CourseTreeRow& row : rows)
            ids.push_back(row.Id);
        return ids;
    }

    CTempFolder m_folder;
    std::filesystem::path m_path;
    std::unique_ptr<CBookDatabase> m_db;
};

// MoveUp(third) lifts "It's" above the second chapter, so the stored order becomes first, third,
// second, and the second chapter ends up with Index 3.
TEST_F(CourseTreeReaderTest, ChildrenInTheirOrderWithTitlesInClearAndTheirContent)
{
    const int first = Add(CBookDatabase::RootId, "第一章 绪论");
    const int second = Add(CBookDatabase::RootId, "第二章 线性表");
    const int third = Add(CBookDatabase::RootId, "It's");
    const int child = Add(second, "2.1 顺序表");
    ASSERT_TRUE(m_db->MoveUp(third));
    ASSERT_TRUE(m_db->SetNodeContent(second, 1, "N5\\表.doc", 2, "表.doc", "说明"));
    ASSERT_TRUE(m_db->SetSize(second, 1536.0));
    m_db->Close();

    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    const std::vector<CourseTreeRow> top = reader.GetChildren(CBookDatabase::RootId);
    EXPECT_THAT(Ids(top), ElementsAre(first, third, second));
    EXPECT_EQ(top[0].Title, "第一章 绪论");
    EXPECT_EQ(top[1].Title, "It's");
    EXPECT_TRUE(top[0].TitleIsText);
    // A row that never received content reads Type -1.
    EXPECT_EQ(top[0].Type, -1);
    EXPECT_EQ(top[0].ChildCount, 0);

    const CourseTreeRow& row = top[2];
    EXPECT_EQ(row.ParentId, CBookDatabase::RootId);
    EXPECT_EQ(row.Index, 3);
    EXPECT_EQ(row.Type, 1);
    EXPECT_FALSE(row.PathIsNull);
    EXPECT_EQ(row.Path, "N5\\表.doc");
    EXPECT_EQ(row.OpenType, 2);
    EXPECT_EQ(row.FileName, "表.doc");
    EXPECT_EQ(row.Comment, "说明");
    EXPECT_DOUBLE_EQ(row.Size, 1536.0);
    // Only checks that the stored modification time parses, not its value.
    EXPECT_NE(ParseBookTime(row.TimeLastModified), -1);
    EXPECT_EQ(row.ChildCount, 1);
    EXPECT_THAT(Ids(reader.GetChildren(second)), ElementsAre(child));
    EXPECT_THAT(reader.GetChildren(child), IsEmpty());

    // The fixed rows as stored; the sections in Id order.
    EXPECT_EQ(reader.GetRow(CBookDatabase::RootId).Title, "李明");
    // The course row holds the second title given to SetFixedTitles, while the root row holds the
    // third.
    EXPECT_EQ(reader.GetRow(CBookDatabase::CourseRowId).Title, "数据结构");
    EXPECT_EQ(reader.GetRow(CBookDatabase::RootId).ChildCount, 3);
    // An unknown id gives a row whose Id is -1 instead of throwing.
    EXPECT_EQ(reader.GetRow(999).Id, -1);
    // The count of 4 is the three chapters plus the child, without the fixed rows; GetSections
    // lists them in Id order and ignores MoveUp.
    EXPECT_EQ(reader.CountSections(), 4);
    EXPECT_THAT(Ids(reader.GetSections()), ElementsAre(first, second, third, child));
}

TEST_F(CourseTreeReaderTest, EqualIndexesFallBackToIdAndNullColumnsReadAsNothing)
{
    const int a = Add(CBookDatabase::RootId, "甲");
    const int b = Add(CBookDatabase::RootId, "乙");
    // The new value makes b's Index equal to a's, so the order has to fall back to Id: a before b.
    Tamper(b, "\"Index\" = ?1", "1");
    m_db->Close();
    {
        CSqliteConnection raw;
        raw.Open(m_path);
        // A NULL Type reads as -1, and a NULL Path reads as an empty string with PathIsNull set,
        // which tells it apart from a stored empty path.
        raw.Prepare("UPDATE Book SET Type = NULL, Path = NULL WHERE Id = ?1").Bind(1, a).Execute();
    }
    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    const std::vector<CourseTreeRow> rows = reader.GetChildren(CBookDatabase::RootId);
    EXPECT_THAT(Ids(rows), ElementsAre(a, b));
    EXPECT_EQ(rows[0].Type, -1);
    EXPECT_TRUE(rows[0].PathIsNull);
    EXPECT_EQ(rows[0].Path, "");
}

TEST_F(CourseTreeReaderTest, ChildIdsOfTheWholeTreeAreEachParentsChildrenInTheirOrder)
{
    // Moved rows, equal indexes, an index that is text, a section under a fixed row and one whose
    // parent is gone: every list is what GetChildren gives for its parent.
    const int a = Add(CBookDatabase::RootId, "甲");
    // c is moved above b, d gets the text index "x", e and f share index 1, g hangs under the
    // course row and h under the missing parent 9999.
    const int b = Add(CBookDatabase::RootId, "乙");
    const int c = Add(CBookDatabase::RootId, "丙");
    const int d = Add(b, "丁");
    const int e = Add(b, "戊");
    const int f = Add(b, "己");
    const int g = Add(CBookDatabase::RootId, "庚");
    const int h = Add(CBookDatabase::RootId, "辛");
    ASSERT_TRUE(m_db->MoveUp(c));
    Tamper(d, "\"Index\" = ?1", "x");
    Tamper(e, "\"Index\" = ?1", "1");
    Tamper(f, "\"Index\" = ?1", "1");
    Tamper(g, "ParentId = ?1", std::to_string(CBookDatabase::CourseRowId));
    Tamper(h, "ParentId = ?1", "9999");
    m_db->Close();

    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    const std::unordered_map<int, std::vector<int>> children = reader.GetChildIds();
    // The list tried includes the fixed rows, a childless row and the missing parent. A parent
    // missing from the map must match an empty GetChildren result.
    for (const int parent : {CBookDatabase::CourseRowId, CBookDatabase::RootId, a, b, c, d, 9999}) {
        const auto found = children.find(parent);
        EXPECT_EQ(found == children.end() ? std::vector<int>() : found->second, Ids(reader.GetChildren(parent)))
            << "parent " << parent;
    }
    // Equal indexes keep Id order (e before f), and the row with a text index comes after them.
    EXPECT_THAT(children.at(b), ElementsAre(e, f, d));
    // A parent without children gets no key at all, not an empty list.
    EXPECT_EQ(children.count(a), 0u);
}

TEST_F(CourseTreeReaderTest, TitlesThatAreNotTextAreMarkedAndControlCharactersReadAsBlanks)
{
    const int good = Add(CBookDatabase::RootId, "好");
    const int notHex = Add(CBookDatabase::RootId, "x");
    const int control = Add(CBookDatabase::RootId, "y");
    const int halfCharacter = Add(CBookDatabase::RootId, "z");
    // Building the reader from this cipher is the same as passing the province, school and course
    // id.
    const CTitleCipher cipher(Province, School, CourseId);
    // "NOT HEX" cannot be decoded, so its row is flagged as not text.
    Tamper(notHex, "Title = ?1", "NOT HEX");
    // The tab is encrypted with the right key; it reads back as a blank and the title still counts
    // as text.
    Tamper(control, "Title = ?1", Tamrovel::DesEncryptToHex("a\tb", cipher.GetKey()));
    // The trailing 0x81 begins a two-byte character that has no second byte, so it reads as U+FFFD
    // and the row is flagged as not text.
    Tamper(halfCharacter, "Title = ?1", Tamrovel::DesEncryptToHex("ab\x81", cipher.GetKey()));
    m_db->Close();

    CCourseTreeReader reader(m_path, cipher);
    reader.Open();
    const std::vector<CourseTreeRow> rows = reader.GetChildren(CBookDatabase::RootId);
    ASSERT_THAT(Ids(rows), ElementsAre(good, notHex, control, halfCharacter));
    EXPECT_TRUE(rows[0].TitleIsText);
    EXPECT_FALSE(rows[1].TitleIsText);
    // A control character an older version stored is text, read as a blank.
    EXPECT_TRUE(rows[2].TitleIsText);
    EXPECT_EQ(rows[2].Title, "a b");
    EXPECT_FALSE(rows[3].TitleIsText);
    EXPECT_EQ(rows[3].Title, "ab\uFFFD");

    // Another school's key reads the same rows as other bytes, flagged where they are not text.
    CCourseTreeReader other(m_path, Province, "另一所学校", CourseId);
    other.Open();
    EXPECT_NE(other.GetRow(good).Title, "好");
}

TEST_F(CourseTreeReaderTest, LoopsInTheParentLinksAreFoundWithTheirIds)
{
    const int a = Add(CBookDatabase::RootId, "甲");
    const int b = Add(a, "乙");
    const int c = Add(b, "丙");
    Add(c, "丙下");
    const int self = Add(CBookDatabase::RootId, "自己");
    const int orphan = Add(CBookDatabase::RootId, "孤儿");
    // Setting a's parent to c closes the loop a→c→b→a. The row under c hangs off the loop without
    // belonging to it, and the orphan's missing parent is not a loop.
    Tamper(a, "ParentId = ?1", std::to_string(c));
    Tamper(self, "ParentId = ?1", std::to_string(self));
    Tamper(orphan, "ParentId = ?1", "999");
    m_db->Close();

    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    // The three-row loop is reported as a, c, b, following parent links from a; the self-parented
    // row forms a loop of its own.
    EXPECT_THAT(reader.FindCycles(), ElementsAre(ElementsAre(a, c, b), ElementsAre(self)));
}

TEST_F(CourseTreeReaderTest, ATreeWithoutLoopsHasNone)
{
    Add(Add(Add(CBookDatabase::RootId, "一"), "二"), "三");
    m_db->Close();
    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    EXPECT_THAT(reader.FindCycles(), IsEmpty());
    EXPECT_THAT(reader.FindUnreachable(), IsEmpty());
}

TEST_F(CourseTreeReaderTest, RowsCutOffFromTheRootAreFoundWithTheRowsBelowThem)
{
    const int kept = Add(CBookDatabase::RootId, "留下");
    Add(kept, "留下的下级");
    const int orphan = Add(CBookDatabase::RootId, "孤儿");
    const int below = Add(orphan, "孤儿的下级");
    const int deeper = Add(below, "更下级");
    const int underSchool = Add(CBookDatabase::RootId, "挂在学校下");
    const int loop = Add(CBookDatabase::RootId, "环");
    Add(loop, "环的下级");
    // Three ways to be cut off from the root: a missing parent, a parent that is the school row,
    // and a row that is its own parent.
    Tamper(orphan, "ParentId = ?1", "999");
    Tamper(underSchool, "ParentId = ?1", std::to_string(CBookDatabase::SchoolRowId));
    Tamper(loop, "ParentId = ?1", std::to_string(loop));
    m_db->Close();

    CCourseTreeReader reader(m_path, Province, School, CourseId);
    reader.Open();
    // The orphan's rows below it are listed after it. Neither the looped row nor its child appears
    // here, because the loop is reported by FindCycles instead.
    EXPECT_THAT(reader.FindUnreachable(), ElementsAre(orphan, below, deeper, underSchool));
    EXPECT_THAT(reader.FindCycles(), ElementsAre(ElementsAre(loop)));
    // The tree itself: the root and what hangs below it, neither the cut-off rows nor the loop.
    const std::unordered_set<int> reachable = reader.FindReachable();
    // kept + 1 is the id of kept's child, added right after it. The fixed rows other than the root
    // are not in the set.
    EXPECT_THAT(std::set<int>(reachable.begin(), reachable.end()), ElementsAre(CBookDatabase::RootId, kept, kept + 1));
}

TEST_F(CourseTreeReaderTest, OpensReadOnlyAndNeverChangesTheFile)
{
    Add(CBookDatabase::RootId, "一");
    m_db->Close();
    const std::string before = ReadBytes(m_path);
    // With only owner read permission, any attempt to write the file would fail.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_read);
    {
        CCourseTreeReader reader(m_path, Province, School, CourseId);
        reader.Open();
        // The transaction returned by Reading() stays open around both reads, until the block
        // ends.
        const CSqliteTransaction reading = reader.Reading();
        EXPECT_EQ(reader.GetChildren(CBookDatabase::RootId).size(), 1u);
        EXPECT_EQ(reader.CountSections(), 1);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    // The file bytes must be unchanged, and no rollback journal may be left beside it.
    EXPECT_EQ(ReadBytes(m_path), before);
    EXPECT_FALSE(std::filesystem::exists(m_path.string() + "-journal"));
}

TEST_F(CourseTreeReaderTest, AFileThatIsNoCourseDatabaseIsRefusedWithItsReason)
{
    m_db->Close();
    // A missing file throws, and the reader stays closed.
    CCourseTreeReader missing(m_folder.Path() / "none.mdb", Province, School, CourseId);
    EXPECT_THROW(missing.Open(), Tamrovel::CRunException);
    EXPECT_FALSE(missing.IsOpen());
    // The fixture's database file is overwritten with bytes that are not a database, and the
    // message must begin with the fixed refusal text.
    WriteBytes(m_path, "no database");
    CCourseTreeReader damaged(m_path, Province, School, CourseId);
    try {
        damaged.Open();
        ADD_FAILURE() << "opened";
    } catch (const Tamrovel::CRunException& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("对不起，无法打开数据库！"));
    }
    // A reader whose Open failed also throws on reads.
    EXPECT_THROW(damaged.GetChildren(CBookDatabase::RootId), Tamrovel::CRunException);
}

}  // namespace
