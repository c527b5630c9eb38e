/*
 * Tests for CBookDatabase, which keeps a course's tree of sections in the Book table of an SQLite
 * file, and for the CSqliteConnection it writes through. Each fixture test copies the empty course
 * database into its own temporary folder and opens it with a province, school and course key. A
 * second raw connection (CRawDatabase) reads the file directly, or plants damage such as odd Index
 * values, aborting triggers or exclusive locks. Rows 1, 2 and 3 form a fixed chain; sections hang
 * below row 3, with Index counting siblings from 1. The tests cover ordering, moves, batches,
 * commit durability, the title cipher, Chinese failure texts and the parsing of stored local
 * times.
 */
#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/NoSpaceException.h"
#include "foundation/AtomicFile.h"
#include "foundation/FaultPoint.h"
#include "foundation/tests/support/FlushOrderRecorder.h"
#include "foundation/tests/support/ReadOnlyFolder.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <thread>

namespace {

// These three values form the key the fixture opens the store with; AnotherKeyReadsOtherTitles
// shows that changing any one of them makes stored section titles read as something else.
constexpr int Province = 11;
constexpr const char* School = "砚湖实验中学";
constexpr long CourseId = 42;

// A second connection of the test's own, to look at and tamper with the file directly.
class CRawDatabase {
public:
    // Opens a handle of its own, apart from the store's connection, so anything it changes reaches
    // the store only through the file on disk.
    explicit CRawDatabase(const std::filesystem::path& path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        // Waits up to 5000 ms on the store's locks instead of failing at once with SQLITE_BUSY, so
        // reads made while the store holds a lock wait rather than fail.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~CRawDatabase() { sqlite3_close(m_db); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        // A failed ASSERT here leaves only this helper, not the calling test; SQLite's error text
        // is appended when there is one.
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    // Returns the first column of the first row as text, or an empty string when there is no row
    // or the value is NULL, so NULL and '' read alike here.
    std::string Text(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        std::string result;
        // sqlite3_column_text gives a null pointer for NULL, so the column type is checked before
        // building a std::string from it.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

// Each test gets a fresh copy of the empty database and an open store; members are destroyed in
// reverse order, so m_db closes the file before m_folder goes away.
class BookDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy holds only the three fixed rows, so every Id and Index a test sees comes from
        // its own calls.
        m_path = CopyEmptyCourseDatabase(m_folder.Path());
        m_db = std::make_unique<CBookDatabase>(m_path, Province, School, CourseId);
        // Stops the test at once when the open fails, since every test body uses m_db.
        ASSERT_TRUE(m_db->Open()) << m_db->GetLastError();
    }

    // Title -> Index of the children of a parent, read straight from the file.
    std::vector<std::pair<std::string, int>> Children(int parent)
    {
        // Order comes from GetChildren (Index order), but each Index is read again from the row,
        // so damaged values such as 7 show as they are stored.
        std::vector<BookNodeInfo> nodes;
        EXPECT_TRUE(m_db->GetChildren(parent, nodes));
        std::vector<std::pair<std::string, int>> result;
        for (const auto& node : nodes)
            result.emplace_back(node.Title, m_db->GetFieldValue(node.Id, "Index").ToInt());
        return result;
    }

    int Add(int parent, const std::string& title)
    {
        const int id = m_db->AddNode(parent, title);
        // Ids 1 to 3 belong to the fixed rows and AddNode returns -1 on failure, so any result of
        // 3 or less is a failed add.
        EXPECT_GT(id, 3) << m_db->GetLastError();
        return id;
    }

    // Empty for a row no content write has reached; once written it holds a 19-character
    // "YYYY-MM-DD HH:MM:SS" local time.
    std::string Modified(int id) { return m_db->GetFieldValue(id, "TimeLastModified").ToString(); }

    CTempFolder m_folder;
    std::filesystem::path m_path;
    std::unique_ptr<CBookDatabase> m_db;
};

using Rows = std::vector<std::pair<std::string, int>>;

}  // namespace

// Shows the shipped file as it is, without the store touching it: the chain Id:ParentId:Index is
// 1:0:1, 2:1:1, 3:2:1.
TEST(BookDatabaseShipped, HoldsTheThreeFixedRowsInDeleteJournalMode)
{
    CTempFolder folder;
    const auto path = CopyEmptyCourseDatabase(folder.Path());
    CRawDatabase raw(path);
    EXPECT_EQ(raw.Text("SELECT group_concat(Id || ':' || ParentId || ':' || \"Index\", ' ') FROM Book"),
              "1:0:1 2:1:1 3:2:1");
    // The rollback journal is deleted at each commit; the durability tests depend on this mode.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "delete");

    CBookDatabase db(path, Province, School, CourseId);
    ASSERT_TRUE(db.Open());
    // The counts and the total size leave the fixed rows out, so an empty course reads 0 and not
    // 3.
    EXPECT_EQ(db.GetNodeCount(), 0);
    EXPECT_EQ(db.GetChildCount(3), 0);
    EXPECT_DOUBLE_EQ(db.GetTotalSize(), 0.0);
    std::vector<BookNodeInfo> children;
    EXPECT_TRUE(db.GetChildren(3, children));
    EXPECT_TRUE(children.empty());
}

TEST(BookDatabaseOlder, JetFileIsNamedAsOneToUpgrade)
{
    CTempFolder folder;
    const auto path = folder.Path() / "KTCourse.mdb";
    // A 2048-byte file of zero bytes carrying the text "Standard Jet DB" at offset 4 stands for an
    // old-format course file.
    std::string jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    Tamrovel::File::WriteWholeFile(path, jet);
    CBookDatabase db(path, Province, School, CourseId);
    // The store refuses the file, and its error names both Jet and the full path, so the user can
    // tell which file is in the old format.
    EXPECT_FALSE(db.Open());
    EXPECT_NE(db.GetLastError().find("Jet"), std::string::npos) << db.GetLastError();
    EXPECT_NE(db.GetLastError().find(path.string()), std::string::npos) << db.GetLastError();
}

TEST_F(BookDatabaseTest, FixedTitlesAreStoredPlainAndExactly)
{
    // Apostrophes and Chinese text check that quoting survives the write.
    ASSERT_TRUE(m_db->SetFixedTitles(School, "O'Brien's 课程", "张老师"));
    EXPECT_EQ(m_db->GetNode(1).Title, School);
    EXPECT_EQ(m_db->GetNode(2).Title, "O'Brien's 课程");
    const BookNodeInfo root = m_db->GetNode(3);
    EXPECT_EQ(root.Id, 3);
    EXPECT_EQ(root.Title, "张老师");
    EXPECT_EQ(root.Type, -1);
    // The raw column holds the plain text, so fixed titles are not ciphered; section titles are
    // (see TitlesComeBackExactlyAsGiven).
    EXPECT_EQ(m_db->GetFieldValue(2, "Title").ToString(), "O'Brien's 课程");
}

TEST_F(BookDatabaseTest, FixedTitlesAreAllOrNothing)
{
    ASSERT_TRUE(m_db->SetFixedTitles("甲", "乙", "丙"));
    const std::string tooLong(300, 'x');
    // The third title is too long for its column, so the whole call fails; the first two keep
    // their earlier values, showing the three are written together or not at all.
    EXPECT_FALSE(m_db->SetFixedTitles("新学校", "新课程", tooLong));
    EXPECT_FALSE(m_db->GetLastError().empty());
    EXPECT_EQ(m_db->GetNode(1).Title, "甲");
    EXPECT_EQ(m_db->GetNode(2).Title, "乙");
}

TEST_F(BookDatabaseTest, AddNodeAppendsLastWithoutContent)
{
    // Siblings under row 3 get Index 1, 2, 3, 4 in the order they are added.
    const int a = Add(3, "第一章");
    Add(3, "第二章");
    Add(3, "第三章");
    const int d = Add(3, "第四章");
    EXPECT_EQ(m_db->GetFieldValue(d, "Index").ToInt(), 4);
    // A child starts its own count at Index 1, apart from its parent's siblings.
    const int child = Add(a, "第一节");
    EXPECT_EQ(m_db->GetFieldValue(child, "Index").ToInt(), 1);
    EXPECT_EQ(m_db->GetFieldValue(child, "ParentId").ToInt(), a);

    const BookNodeInfo node = m_db->GetNode(child);
    EXPECT_EQ(node.Id, child);
    EXPECT_EQ(node.Title, "第一节");
    EXPECT_EQ(node.Type, -1);
    // A section added without content reads Type -1, OpenType 0, and an empty path, file name and
    // comment.
    EXPECT_EQ(m_db->GetOpenType(child), 0);
    EXPECT_EQ(m_db->GetPath(child), "");
    EXPECT_EQ(m_db->GetFileName(child), "");
    EXPECT_EQ(m_db->GetComment(child), "");
    EXPECT_EQ(Modified(child), "") << "adding does not touch the row";
    // Five sections in all, since the grandchild counts; GetChildCount(3) counts only the four
    // direct children.
    EXPECT_EQ(m_db->GetNodeCount(), 5);
    EXPECT_EQ(m_db->GetChildCount(3), 4);
}

TEST_F(BookDatabaseTest, AddNodeGoesAfterTheHighestIndexOfDamagedSiblings)
{
    const int a = Add(3, "甲");
    const int b = Add(3, "乙");
    {
        CRawDatabase raw(m_path);
        // Index 7 breaks the 1..n run on purpose, so the test can see how the next Index is
        // chosen.
        raw.Exec("UPDATE Book SET \"Index\" = 7 WHERE Id = " + std::to_string(b));
    }
    Add(3, "丙");
    // The new row takes the highest Index plus one (7 + 1 = 8), not the sibling count plus one
    // (3); the gap from 2 to 6 is left as it is.
    EXPECT_EQ(Children(3), (Rows{{"甲", 1}, {"乙", 7}, {"丙", 8}}));
    EXPECT_EQ(m_db->GetFieldValue(a, "Index").ToInt(), 1);
}

TEST_F(BookDatabaseTest, IdsAreNeverUsedTwice)
{
    Add(3, "甲");
    const int second = Add(3, "乙");
    ASSERT_TRUE(m_db->DeleteNode(second));
    // The deleted row held the highest Id, yet the next add still gets a larger one, so Ids are
    // not handed out as max(Id) + 1.
    EXPECT_GT(Add(3, "丙"), second);
}

TEST_F(BookDatabaseTest, SectionsAddedWithTheirContentTakeTheIdsChosenAheadAndGoLast)
{
    Add(3, "甲");
    const int deleted = Add(3, "乙");
    ASSERT_TRUE(m_db->DeleteNode(deleted));
    // The rows below are added inside one batch, so a refused row can be checked to leave the rows
    // before it in place.
    CBookDatabase::CBatch batch(*m_db);
    ASSERT_TRUE(batch.HasBegun());
    // With 乙 deleted, the next Id is still one past it, for the same reason as in
    // IdsAreNeverUsedTwice.
    const int id = m_db->GetNextNodeId();
    EXPECT_EQ(id, deleted + 1) << "the Id of a deleted row is not given again";
    ASSERT_TRUE(m_db->AddNodeWithContent(id, 3, "丙", NodeContentFile, "N9\\c.txt", 2, "c.txt", "注", 12.0));
    // The caller picks the Ids, so a child can name the Id of a parent added in the same batch.
    ASSERT_TRUE(m_db->AddNodeWithContent(id + 1, id, "丁", NodeContentFile, "N10\\d.txt", 0, "d.txt", "", 0.0));
    // After rows are added with explicit Ids, the next free Id moves past both of them.
    EXPECT_EQ(m_db->GetNextNodeId(), id + 2);
    // A taken Id and a refused title add nothing.
    EXPECT_FALSE(m_db->AddNodeWithContent(id, 3, "戊", NodeContentFile, "N9\\e.txt", 0, "e.txt", "", 0.0));
    EXPECT_FALSE(m_db->GetLastError().empty());
    // The emoji cannot be written in CP936, so this row is refused like the one with the taken Id.
    EXPECT_FALSE(m_db->AddNodeWithContent(id + 2, 3, "😀", NodeContentFile, "N11\\f.txt", 0, "f.txt", "", 0.0));
    ASSERT_TRUE(batch.Commit());

    // 乙's deletion closed its gap, so 丙 is second at Index 2, not third.
    EXPECT_EQ(Children(3), (Rows{{"甲", 1}, {"丙", 2}}));
    EXPECT_EQ(Children(id), (Rows{{"丁", 1}}));
    EXPECT_EQ(m_db->GetNode(id).Type, NodeContentFile);
    EXPECT_EQ(m_db->GetPath(id), "N9\\c.txt");
    EXPECT_EQ(m_db->GetFileName(id), "c.txt");
    EXPECT_EQ(m_db->GetComment(id), "注");
    EXPECT_EQ(m_db->GetOpenType(id), 2);
    EXPECT_DOUBLE_EQ(m_db->GetFieldValue(id, "Size").ToDouble(), 12.0);
    // Unlike AddNode, adding a row with its content sets TimeLastModified.
    EXPECT_NE(Modified(id), "");
    // AddNode goes on after them.
    EXPECT_EQ(Add(3, "己"), id + 2);
}

// Rows added together come after the highest Index in their order, up to the first that cannot
// be added (a taken Id, a title the column cannot hold): in a batch the rows before it stay, alone
// none does.
TEST_F(BookDatabaseTest, SectionsAddedTogetherGoLastInOrderUpToTheFirstRefused)
{
    const int damaged = Add(3, "甲");
    {
        CRawDatabase raw(m_path);
        // Setting the only section to Index 7 makes every row added in this test start at 8 or
        // later.
        raw.Exec("UPDATE Book SET \"Index\" = 7 WHERE Id = " + std::to_string(damaged));
    }
    // Builds count rows with consecutive Ids from id, titled 节<id>, with path N<id>\a.txt,
    // OpenType 1 and size 5.
    const auto rowsFrom = [](int id, size_t count) {
        std::vector<CBookDatabase::NewContentRow> rows;
        for (size_t i = 0; i < count; ++i, ++id)
            rows.push_back({id, "节" + std::to_string(id), NodeContentFile, "N" + std::to_string(id) + "\\a.txt", 1,
                            "a.txt", "", 5.0});
        return rows;
    };
    // Lists the (title, Index) pairs expected for count rows starting at Id id and at Index index.
    const auto titlesFrom = [](int id, size_t count, int index) {
        std::vector<std::pair<std::string, int>> titles;
        for (size_t i = 0; i < count; ++i)
            titles.emplace_back("节" + std::to_string(id++), index++);
        return titles;
    };
    // More rows than one INSERT carries, so the rows are split over several statements and the
    // refused ones can fall in the first part.
    const size_t many = CBookDatabase::RowsPerInsert + 3;
    // Runs the same steps inside a batch and alone. In a batch the rows before the first refused
    // one stay; alone a refused row takes the whole call back and 0 is returned.
    for (const bool inBatch : {true, false}) {
        SCOPED_TRACE(inBatch);
        std::optional<CBookDatabase::CBatch> batch;
        if (inBatch)
            batch.emplace(*m_db);
        // Taken afresh on each pass, since the first pass leaves Ids in use.
        const int first = m_db->GetNextNodeId();
        auto expected = Children(3);
        std::vector<CBookDatabase::NewContentRow> refused = rowsFrom(first, many);
        // The third row (index 2) cannot be written in CP936, so two rows come before it.
        refused[2].title = "😀";
        // Returns how many rows were kept: 2 in a batch, 0 alone.
        EXPECT_EQ(m_db->AddNodesWithContent(3, refused), inBatch ? 2u : 0u);
        EXPECT_FALSE(m_db->GetLastError().empty());
        if (inBatch) {
            // On the batch pass the highest Index is the damaged 7, so the two kept rows get Index
            // 8 and 9.
            const auto kept = titlesFrom(first, 2, expected.back().second + 1);
            expected.insert(expected.end(), kept.begin(), kept.end());
        }
        EXPECT_EQ(Children(3), expected);
        // Kept rows used up Ids first and first + 1; alone nothing was kept, so first is still
        // free.
        const int next = inBatch ? first + 2 : first;
        refused = rowsFrom(next, many);
        // The second row takes the damaged section's Id, which exists already, so only one row
        // comes before the refused one.
        refused[1].id = damaged;
        EXPECT_EQ(m_db->AddNodesWithContent(3, refused), inBatch ? 1u : 0u);
        if (inBatch)
            expected.emplace_back("节" + std::to_string(next), expected.back().second + 1);
        EXPECT_EQ(Children(3), expected);

        // Starts after every Id the earlier calls kept on this pass.
        const int rest = inBatch ? next + 1 : next;
        // With nothing refused, the return value equals the number of rows asked for.
        ASSERT_EQ(m_db->AddNodesWithContent(3, rowsFrom(rest, many)), many) << m_db->GetLastError();
        if (batch) {
            ASSERT_TRUE(batch->Commit());
        }
        const auto added = titlesFrom(rest, many, expected.back().second + 1);
        expected.insert(expected.end(), added.begin(), added.end());
        EXPECT_EQ(Children(3), expected);
        // Checks the content columns of a row past the first, so rows after the first INSERT
        // received their values too.
        EXPECT_EQ(m_db->GetPath(rest + 1), "N" + std::to_string(rest + 1) + "\\a.txt");
        EXPECT_EQ(m_db->GetOpenType(rest + 1), 1);
    }
}

TEST_F(BookDatabaseTest, AddNodeRefusesAMissingOrFixedParent)
{
    // 0 and 999 are rows that do not exist; 1 and 2 are fixed rows that may take no sections. Each
    // is refused with -1 and an error text.
    for (int parent : {0, 1, 2, 999}) {
        EXPECT_EQ(m_db->AddNode(parent, "无主"), -1) << parent;
        EXPECT_FALSE(m_db->GetLastError().empty());
    }
    // No refused add left a row behind.
    EXPECT_EQ(m_db->GetNodeCount(), 0);
}

TEST_F(BookDatabaseTest, TitlesComeBackExactlyAsGiven)
{
    // "8 bytes!" and "nine byte" are 8 and 9 bytes long, one cipher block exactly and one byte
    // over; the others test quotes, an empty title, printf and backslash characters, and SQL-like
    // text.
    const std::vector<std::string> titles = {
        "课程介绍", "O'Neil's notes", "''", "8 bytes!", "nine byte", "第1章 绪论（上）", "", "a\"b%s\\c", "' OR '1'='1",
    };
    std::map<int, std::string> ids;
    for (const auto& title : titles)
        ids[Add(3, title)] = title;

    // Built with the same key as the fixture, so its cipher of each title must match what the
    // store wrote.
    CTitleCipher cipher(Province, School, CourseId);
    std::vector<BookNodeInfo> children;
    ASSERT_TRUE(m_db->GetChildren(3, children));
    ASSERT_EQ(children.size(), titles.size());
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i].Title, titles[i]);
        EXPECT_EQ(m_db->GetNode(children[i].Id).Title, titles[i]);
        // The Title column holds the cipher of the title, while GetChildren and GetNode return the
        // plain text.
        EXPECT_EQ(m_db->GetFieldValue(children[i].Id, "Title").ToString(), cipher.Encrypt(titles[i]))
            << "stored as the cipher of the title as given";
        // Each title is found under its parent, the empty title and the quoted ones included.
        EXPECT_TRUE(m_db->HasChildTitle(3, titles[i])) << titles[i];
    }
}

TEST_F(BookDatabaseTest, HasChildTitleLooksOnlyUnderTheParent)
{
    const int chapter = Add(3, "第一章");
    Add(chapter, "It's here");
    // HasChildTitle looks only at direct children of the parent given: not root for a grandchild,
    // no match for a doubled quote, and case counts.
    EXPECT_TRUE(m_db->HasChildTitle(chapter, "It's here"));
    EXPECT_FALSE(m_db->HasChildTitle(3, "It's here"));
    EXPECT_FALSE(m_db->HasChildTitle(chapter, "It''s here"));
    EXPECT_FALSE(m_db->HasChildTitle(chapter, "it's here"));
}

TEST_F(BookDatabaseTest, TitleOutsideCp936IsRefusedWithItsText)
{
    const std::string title = "表情😀";
    // Refused with -1, and the error quotes the title so the user can see which characters failed.
    EXPECT_EQ(m_db->AddNode(3, title), -1);
    EXPECT_NE(m_db->GetLastError().find(title), std::string::npos) << m_db->GetLastError();
    EXPECT_FALSE(m_db->HasChildTitle(3, title));
    const int id = Add(3, "正常");
    EXPECT_FALSE(m_db->SetTitle(id, title));
    EXPECT_EQ(m_db->GetNode(id).Title, "正常");
    EXPECT_EQ(m_db->GetNodeCount(), 1);
}

TEST_F(BookDatabaseTest, TitleLongerThanTheColumnIsRefused)
{
    // 120 CP936 bytes fill 15 blocks (240 digits); one more byte needs 256 digits.
    const std::string fits(120, 'a');
    // 121 bytes round up to 16 blocks, 256 digits, which the column cannot hold.
    const std::string tooLong(121, 'a');
    const int id = Add(3, fits);
    EXPECT_EQ(m_db->AddNode(3, tooLong), -1);
    EXPECT_FALSE(m_db->SetTitle(id, tooLong));
    EXPECT_EQ(m_db->GetNode(id).Title, fits);
    // The refused SetTitle also left the modification stamp unset.
    EXPECT_EQ(Modified(id), "");
}

TEST_F(BookDatabaseTest, GetChildrenAppendsInIndexOrder)
{
    Add(3, "甲");
    Add(3, "乙");
    // GetChildren adds to the vector it is given instead of clearing it, so the entry already
    // there stays first.
    std::vector<BookNodeInfo> children(1);
    children[0].Title = "已有";
    ASSERT_TRUE(m_db->GetChildren(3, children));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].Title, "已有");
    EXPECT_EQ(children[1].Title, "甲");
    EXPECT_EQ(children[2].Title, "乙");
}

TEST_F(BookDatabaseTest, DeleteClosesTheGap)
{
    Add(3, "一");
    const int second = Add(3, "二");
    Add(3, "三");
    Add(3, "四");
    // Deleting the second of four moves the later siblings up: 三 3 to 2, 四 4 to 3.
    ASSERT_TRUE(m_db->DeleteNode(second));
    EXPECT_EQ(Children(3), (Rows{{"一", 1}, {"三", 2}, {"四", 3}}));
    // A row that is gone reads back as Id -1.
    EXPECT_EQ(m_db->GetNode(second).Id, -1);
}

TEST_F(BookDatabaseTest, EditsOfAMissingRowChangeNothingAndFail)
{
    Add(3, "一");
    Add(3, "二");
    CRawDatabase raw(m_path);
    // Concatenates every row's Id, ParentId, Index, Title and stamp ('-' for NULL, since joining
    // with NULL gives NULL); the same query after the failed calls must give the same text.
    const std::string before = raw.Text(
        "SELECT group_concat(Id || ParentId || \"Index\" || Title || ifnull(TimeLastModified, '-')) FROM Book");
    constexpr int missing = 777;
    EXPECT_FALSE(m_db->DeleteNode(missing));
    EXPECT_FALSE(m_db->MoveTo(missing, 3));
    EXPECT_FALSE(m_db->MoveUp(missing));
    EXPECT_FALSE(m_db->MoveDown(missing));
    EXPECT_FALSE(m_db->SetNodeContent(missing, 0, "N777\\Content.htm", 0, "", ""));
    EXPECT_FALSE(m_db->SetTitle(missing, "无"));
    EXPECT_FALSE(m_db->SetSize(missing, 10));
    EXPECT_FALSE(m_db->SetOpenType(missing, 1));
    EXPECT_FALSE(m_db->Touch(missing));
    // The error text names the missing Id.
    EXPECT_NE(m_db->GetLastError().find("777"), std::string::npos);
    EXPECT_EQ(
        raw.Text("SELECT group_concat(Id || ParentId || \"Index\" || Title || ifnull(TimeLastModified, '-')) FROM Book"),
        before);
}

TEST_F(BookDatabaseTest, FixedRowsCannotBeDeletedMovedOrRetitled)
{
    const int section = Add(3, "一");
    // Ids 1, 2 and 3 are the fixed rows; each may not be deleted, moved under a section or given a
    // new title.
    for (int id : {1, 2, 3}) {
        EXPECT_FALSE(m_db->DeleteNode(id)) << id;
        EXPECT_FALSE(m_db->MoveTo(id, section)) << id;
        EXPECT_FALSE(m_db->SetTitle(id, "改")) << id;
    }
    // The root is still a child of row 2, so the refused MoveTo changed nothing.
    EXPECT_EQ(m_db->GetFieldValue(3, "ParentId").ToInt(), 2);
}

TEST_F(BookDatabaseTest, MoveUpAndDownExchangeNeighbours)
{
    const int a = Add(3, "A");
    Add(3, "B");
    const int c = Add(3, "C");
    // Moving the first row up or the last row down returns true and changes nothing.
    EXPECT_TRUE(m_db->MoveUp(a)) << "first stays first";
    EXPECT_TRUE(m_db->MoveDown(c)) << "last stays last";
    EXPECT_EQ(Children(3), (Rows{{"A", 1}, {"B", 2}, {"C", 3}}));
    // A move swaps the Index of the row with its neighbour: C 3 to 2, B 2 to 3.
    EXPECT_TRUE(m_db->MoveUp(c));
    EXPECT_EQ(Children(3), (Rows{{"A", 1}, {"C", 2}, {"B", 3}}));
    EXPECT_TRUE(m_db->MoveDown(a));
    EXPECT_EQ(Children(3), (Rows{{"C", 1}, {"A", 2}, {"B", 3}}));
    // Moves change only Index and ParentId; the stamp stays empty.
    EXPECT_EQ(Modified(a), "") << "moves do not touch the row";
}

TEST_F(BookDatabaseTest, MoveToMakesTheFirstChildOfTheNewParent)
{
    const int a = Add(3, "A");
    const int b = Add(3, "B");
    Add(a, "A1");
    Add(a, "A2");
    const int a3 = Add(a, "A3");
    Add(a, "A4");
    Add(a, "A5");
    Add(b, "B1");
    Add(b, "B2");
    // A3 leaves A and becomes the first child of B.
    ASSERT_TRUE(m_db->MoveTo(a3, b));
    // In A the gap closes: A4 4 to 3, A5 5 to 4.
    EXPECT_EQ(Children(a), (Rows{{"A1", 1}, {"A2", 2}, {"A4", 3}, {"A5", 4}}));
    // In B the old children move down one: B1 1 to 2, B2 2 to 3.
    EXPECT_EQ(Children(b), (Rows{{"A3", 1}, {"B1", 2}, {"B2", 3}}));
    EXPECT_EQ(Modified(a3), "");
}

TEST_F(BookDatabaseTest, MoveToTheOwnParentMakesItFirst)
{
    Add(3, "A");
    Add(3, "B");
    const int c = Add(3, "C");
    Add(3, "D");
    // C leaves Index 3 and takes Index 1; A and B move down one, and D keeps Index 4.
    ASSERT_TRUE(m_db->MoveTo(c, 3));
    EXPECT_EQ(Children(3), (Rows{{"C", 1}, {"A", 2}, {"B", 3}, {"D", 4}}));
}

TEST_F(BookDatabaseTest, MoveToItselfOrBelowItselfIsRefused)
{
    const int a = Add(3, "A");
    const int a1 = Add(a, "A1");
    const int a11 = Add(a1, "A11");
    Add(3, "B");
    // Targets: A itself, its child, its grandchild (each would make a loop), a missing row, and a
    // fixed row.
    for (int target : {a, a1, a11, 999, 1}) {
        EXPECT_FALSE(m_db->MoveTo(a, target)) << target;
        EXPECT_FALSE(m_db->GetLastError().empty());
    }
    EXPECT_EQ(Children(3), (Rows{{"A", 1}, {"B", 2}}));
    EXPECT_EQ(Children(a), (Rows{{"A1", 1}}));
    // Moving a descendant to one of its ancestors is allowed; A11 becomes the first child of A,
    // before A1.
    EXPECT_TRUE(m_db->MoveTo(a11, a)) << "moving up the own branch is fine";
    EXPECT_EQ(Children(a), (Rows{{"A11", 1}, {"A1", 2}}));
}

TEST_F(BookDatabaseTest, AFailedMoveOrDeleteLeavesEveryRowAsItWas)
{
    const int a = Add(3, "A");
    const int b = Add(3, "B");
    Add(3, "C");
    Add(b, "B1");
    CRawDatabase raw(m_path);
    // A trigger makes the last statement of each edit fail after the first ones ran.
    raw.Exec("CREATE TRIGGER NoReparent BEFORE UPDATE OF ParentId ON Book BEGIN SELECT RAISE(ABORT, 'blocked'); END;"
             "CREATE TRIGGER NoDelete BEFORE DELETE ON Book BEGIN SELECT RAISE(ABORT, 'blocked'); END;");
    // The trigger's own text, "blocked", reaches GetLastError.
    EXPECT_FALSE(m_db->MoveTo(a, b));
    EXPECT_NE(m_db->GetLastError().find("blocked"), std::string::npos) << m_db->GetLastError();
    EXPECT_FALSE(m_db->DeleteNode(a));
    // Index values are unchanged, so the renumbering steps that ran before the failed step were
    // rolled back with it.
    EXPECT_EQ(Children(3), (Rows{{"A", 1}, {"B", 2}, {"C", 3}}));
    EXPECT_EQ(Children(b), (Rows{{"B1", 1}}));
}

TEST_F(BookDatabaseTest, ABatchKeepsItsEditsWhenCommittedAndAFailedEditInsideRollsBackAlone)
{
    const int b = Add(3, "B");
    {
        CRawDatabase raw(m_path);
        raw.Exec("CREATE TRIGGER NoDelete BEFORE DELETE ON Book BEGIN SELECT RAISE(ABORT, 'blocked'); END;");
    }
    int a = -1;
    {
        CBookDatabase::CBatch batch(*m_db);
        a = Add(3, "A");
        Add(b, "B1");
        // The trigger refuses this delete, and the refused add below fails too; inside the batch
        // each failure rolls back only itself.
        EXPECT_FALSE(m_db->DeleteNode(b));
        EXPECT_EQ(m_db->AddNode(999, "无主"), -1);
        // A is at Index 2 after B; moving it up makes A 1 and B 2.
        EXPECT_TRUE(m_db->MoveUp(a));
        {
            CRawDatabase other(m_path);
            // Three fixed rows plus B: the rows added in the batch are not in the file yet.
            EXPECT_EQ(other.Text("SELECT COUNT(*) FROM Book"), "4") << "nothing reaches the file before the batch ends";
        }
        EXPECT_TRUE(batch.Commit()) << m_db->GetLastError();
    }
    CRawDatabase after(m_path);
    // After the commit, A and B1 are in: 4 + 2 = 6 rows.
    EXPECT_EQ(after.Text("SELECT COUNT(*) FROM Book"), "6");
    // A batch also works after an earlier one committed; adding C gives 7.
    CBookDatabase::CBatch committed(*m_db);
    Add(3, "C");
    EXPECT_TRUE(committed.Commit());
    EXPECT_EQ(after.Text("SELECT COUNT(*) FROM Book"), "7");
    // Index order A, B, C shows the MoveUp inside the batch was kept.
    EXPECT_EQ(Children(3), (Rows{{"A", 1}, {"B", 2}, {"C", 3}}));
    EXPECT_EQ(Children(b), (Rows{{"B1", 1}}));
}

// A power cut after a call returns keeps what it committed: the commit (the journal's removal) is
// followed by the flush of the database's folder, for a write on its own as for a batch. A batch
// that only reads commits nothing and flushes nothing.
TEST_F(BookDatabaseTest, EveryCommitIsOnTheDiskWhenTheCallReturns)
{
    using Recorder = Tamrovel::Testing::CFlushOrderRecorder;
    // Both rows exist before the recorder starts, so their adds are not counted.
    const int a = Add(3, "A");
    const int b = Add(3, "B");
    // Each case is a call and the number of commits it should make: one for each write or batch
    // that writes, none for a batch that only reads.
    const struct Case {
        const char* name;
        std::function<bool()> call;
        size_t commits;
    } cases[] = {
        {"a size on its own", [&] { return m_db->SetSize(a, 4096.0); }, 1},
        {"a move", [&] { return m_db->MoveUp(b); }, 1},
        {"a batch",
         [&] {
             CBookDatabase::CBatch batch(*m_db);
             return m_db->SetTitle(a, "甲") && m_db->AddNode(b, "B1") > 3 && batch.Commit();
         },
         1},
        {"a batch that reads",
         [&] {
             // A Read batch writes nothing, so its Commit removes no journal and flushes no
             // folder.
             CBookDatabase::CBatch batch(*m_db, CBookDatabase::CBatch::Kind::Read);
             return m_db->GetChildCount(3) == 2 && batch.Commit();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the counts start at zero for that call.
        Recorder recorder(m_folder.Path(), Recorder::IsDatabaseCommit);
        EXPECT_TRUE(c.call()) << m_db->GetLastError();
        EXPECT_EQ(recorder.DatabaseCommits(), c.commits);
        const std::vector<std::string> faults = recorder.Faults();
        EXPECT_TRUE(faults.empty()) << faults.front();
        // One folder flush for each commit, so the removal of the journal is on disk when the call
        // returns.
        EXPECT_EQ(recorder.Flushes().size(), c.commits);
    }
}

TEST_F(BookDatabaseTest, AFailedBatchLeavesTheDatabaseAsItWasBeforeIt)
{
    const int b = Add(3, "B");
    ASSERT_TRUE(m_db->SetNodeContent(b, 1, "N4\\a.doc", 0, "a.doc", ""));
    // The whole file as bytes, so a rolled-back batch can be shown to leave no trace in it.
    const std::string before = ReadBytes(m_path);
    const auto edit = [&] {
        Add(3, "A");
        Add(b, "B1");
        EXPECT_TRUE(m_db->SetTitle(b, "乙"));
        EXPECT_TRUE(m_db->MoveTo(b, 3));
    };

    // The exception is thrown inside the batch's scope, so the batch ends during unwinding and
    // without a Commit.
    EXPECT_THROW(
        {
            CBookDatabase::CBatch batch(*m_db);
            edit();
            throw std::runtime_error("an import step failed");
        },
        std::runtime_error);
    EXPECT_EQ(ReadBytes(m_path), before) << "an exception unwinding through the batch keeps nothing of it";
    {
        CBookDatabase::CBatch batch(*m_db);
        edit();
    }
    // A batch that simply goes out of scope without Commit is rolled back the same way.
    EXPECT_EQ(ReadBytes(m_path), before) << "a batch ended without Commit keeps nothing of it";
    EXPECT_EQ(Children(3), (Rows{{"B", 1}}));

    // A batch inside a batch rolls back alone.
    {
        CBookDatabase::CBatch outer(*m_db);
        Add(3, "外");
        {
            // The inner batch ends without Commit; only 内 goes, and 外 stays for the outer Commit.
            CBookDatabase::CBatch inner(*m_db);
            Add(3, "内");
        }
        EXPECT_TRUE(outer.Commit()) << m_db->GetLastError();
    }
    EXPECT_EQ(Children(3), (Rows{{"B", 1}, {"外", 2}}));

    // A batch that cannot begin says so at its Commit, and its edits are refused as well.
    {
        CRawDatabase locker(m_path);
        // The locker holds an exclusive lock with a write pending, so the store's batch cannot
        // begin.
        locker.Exec("BEGIN EXCLUSIVE; UPDATE Book SET Title = 'x' WHERE Id = 1;");
        CBookDatabase::CBatch batch(*m_db);
        // An edit inside a batch that did not begin is refused instead of running on its own
        // outside it.
        EXPECT_EQ(m_db->AddNode(3, "锁"), -1);
        // The failure to begin is reported at Commit, with an error text.
        EXPECT_FALSE(batch.Commit());
        EXPECT_NE(m_db->GetLastError(), "");
        locker.Exec("ROLLBACK");
    }
    EXPECT_EQ(Children(3), (Rows{{"B", 1}, {"外", 2}}));

    // A batch whose database was closed meanwhile keeps nothing and leaves the next batch alone.
    auto closed = std::make_unique<CBookDatabase::CBatch>(*m_db);
    // 甲 belongs to a batch whose connection is closed below, so it never reaches the file.
    Add(3, "甲");
    ASSERT_TRUE(m_db->Close());
    ASSERT_TRUE(m_db->Open());
    {
        CBookDatabase::CBatch next(*m_db);
        Add(3, "乙");
        // The stale batch's Commit fails, and destroying it next does not roll back the batch now
        // open.
        EXPECT_FALSE(closed->Commit());
        closed.reset();
        EXPECT_TRUE(next.Commit()) << m_db->GetLastError();
    }
    // 乙 gets Index 3 after 外; 甲 is gone.
    EXPECT_EQ(Children(3), (Rows{{"B", 1}, {"外", 2}, {"乙", 3}}));
}

TEST_F(BookDatabaseTest, ContentWritesTouchTheRow)
{
    struct Case {
        const char* name;
        std::function<bool(CBookDatabase&, int)> write;
    };
    // Each write that changes content, title, size or open type, and Touch, sets the stamp.
    const std::vector<Case> cases = {
        {"content",
         [](CBookDatabase& db, int id) { return db.SetNodeContent(id, 1, "N5\\a.doc", 2, "报告.doc", "说明"); }},
        {"content and size",
         [](CBookDatabase& db, int id) { return db.SetNodeContent(id, 1, "N5\\a.doc", 2, "报告.doc", "说明", 10.0); }},
        {"title", [](CBookDatabase& db, int id) { return db.SetTitle(id, "新标题"); }},
        {"size", [](CBookDatabase& db, int id) { return db.SetSize(id, 1234.0); }},
        {"open type", [](CBookDatabase& db, int id) { return db.SetOpenType(id, 3); }},
        {"touch", [](CBookDatabase& db, int id) { return db.Touch(id); }},
    };
    // Each case gets a new section, so a stamp set by an earlier case cannot make a later one
    // pass.
    for (const auto& test : cases) {
        const int id = Add(3, test.name);
        ASSERT_TRUE(test.write(*m_db, id)) << test.name << ": " << m_db->GetLastError();
        const std::string stamp = Modified(id);
        // 19 characters, with '-' at position 4 and ':' at position 13: "YYYY-MM-DD HH:MM:SS".
        EXPECT_EQ(stamp.size(), 19u) << test.name << ": " << stamp;
        EXPECT_EQ(stamp[4], '-');
        EXPECT_EQ(stamp[13], ':');
    }
}

TEST_F(BookDatabaseTest, ContentColumnsReadBack)
{
    const int id = Add(3, "文件");
    // The file name contains quotes and Chinese text, which must come back unchanged.
    ASSERT_TRUE(m_db->SetNodeContent(id, NodeContentFile, "N4\\200612011230.doc", 2, "教案'一'.doc", "第一周"));
    EXPECT_EQ(m_db->GetNode(id).Type, NodeContentFile);
    EXPECT_EQ(m_db->GetPath(id), "N4\\200612011230.doc");
    EXPECT_EQ(m_db->GetFileName(id), "教案'一'.doc");
    EXPECT_EQ(m_db->GetComment(id), "第一周");
    EXPECT_EQ(m_db->GetOpenType(id), 2);
    EXPECT_DOUBLE_EQ(m_db->GetFieldValue(id, "Size").ToDouble(), 0.0) << "no size given, none written";
    // The overload with a size writes Size as well as the content columns.
    ASSERT_TRUE(m_db->SetNodeContent(id, NodeContentFile, "N4\\b.doc", 1, "b.doc", "", 4096.0));
    EXPECT_EQ(m_db->GetPath(id), "N4\\b.doc");
    EXPECT_EQ(m_db->GetOpenType(id), 1);
    EXPECT_DOUBLE_EQ(m_db->GetFieldValue(id, "Size").ToDouble(), 4096.0);
    ASSERT_TRUE(m_db->SetOpenType(id, 0));
    EXPECT_EQ(m_db->GetOpenType(id), 0);
    ASSERT_TRUE(m_db->SetTitle(id, "新文件"));
    EXPECT_EQ(m_db->GetNode(id).Title, "新文件");
}

TEST_F(BookDatabaseTest, TotalSizeGoesBeyondTwoGigabytes)
{
    const int a = Add(3, "大");
    const int b = Add(3, "更大");
    ASSERT_TRUE(m_db->SetSize(a, 3.0e9));
    ASSERT_TRUE(m_db->SetSize(b, 4.5e9));
    // 3.0e9 + 4.5e9 = 7.5e9, beyond the 32-bit integer range, so the total is summed and returned
    // as a double.
    EXPECT_DOUBLE_EQ(m_db->GetTotalSize(), 7.5e9);
}

TEST_F(BookDatabaseTest, FieldValuesByColumnName)
{
    const int id = Add(3, "一");
    ASSERT_TRUE(m_db->SetSize(id, 2048.5));
    EXPECT_DOUBLE_EQ(m_db->GetFieldValue(id, "Size").ToDouble(), 2048.5);
    // Column names are accepted with brackets and in any case.
    EXPECT_EQ(m_db->GetFieldValue(id, "[Index]").ToInt(), 1);
    EXPECT_EQ(m_db->GetFieldValue(id, "parentid").ToInt(), 3);
    // A missing row gives an empty value, an empty path and OpenType 0.
    EXPECT_TRUE(m_db->GetFieldValue(999, "Path").IsEmpty());
    EXPECT_EQ(m_db->GetPath(999), "");
    EXPECT_EQ(m_db->GetOpenType(999), 0);
    // A name that is no column, SQL text, "*" and an empty name all give an empty value and an
    // error text.
    for (const char* column : {"Nope", "Title FROM Book; DROP TABLE Book; --", "*", ""}) {
        EXPECT_TRUE(m_db->GetFieldValue(id, column).IsEmpty()) << column;
        EXPECT_FALSE(m_db->GetLastError().empty());
    }
    // The title still reads, so the SQL text passed as a column name changed nothing in the table.
    EXPECT_EQ(m_db->GetNode(id).Title, "一");
}

TEST_F(BookDatabaseTest, NodeByTitleFindsTheFirstSectionOnly)
{
    ASSERT_TRUE(m_db->SetFixedTitles("学校", "课程", "教师"));
    const int first = Add(3, "课程介绍");
    const int chapter = Add(3, "第一章");
    Add(chapter, "课程介绍");
    ASSERT_TRUE(m_db->SetNodeContent(first, NodeContentPage, "N4\\Content.htm", 0, "", ""));

    // Two sections share the title; only the one directly under the root is found, not the one
    // under 第一章.
    const BookNodeInfo found = m_db->GetNodeByTitle("课程介绍");
    EXPECT_EQ(found.Id, first);
    EXPECT_EQ(found.Title, "课程介绍");
    EXPECT_EQ(found.Type, NodeContentPage);
    EXPECT_EQ(m_db->FindSectionByTitle("第一章").Id, chapter);
    // A missing title and the titles of fixed rows (the root and row 1) are not found; a miss
    // reads Id -1, empty title, Type -1.
    for (const char* title : {"没有", "教师", "学校"}) {
        const BookNodeInfo none = m_db->GetNodeByTitle(title);
        EXPECT_EQ(none.Id, -1) << title;
        EXPECT_EQ(none.Title, "");
        EXPECT_EQ(none.Type, -1);
    }
}

TEST_F(BookDatabaseTest, AnotherKeyReadsOtherTitles)
{
    const int id = Add(3, "第一章 绪论");
    // The fixture's store is closed first; each store below opens the same file with a different
    // key.
    m_db->Close();
    for (auto [province, school, course] : {std::tuple{12, School, CourseId}, std::tuple{Province, "别的学校", CourseId},
                                            std::tuple{Province, School, 43L}}) {
        CBookDatabase other(m_path, province, school, course);
        // Each key differs from the fixture's in one part only: province, school or course id.
        ASSERT_TRUE(other.Open());
        EXPECT_NE(other.GetNode(id).Title, "第一章 绪论");
        EXPECT_EQ(other.GetNodeByTitle("第一章 绪论").Id, -1);
        EXPECT_FALSE(other.HasChildTitle(3, "第一章 绪论"));
    }
}

TEST_F(BookDatabaseTest, KeyFromTheApplicationSettings)
{
    const int id = Add(3, "设置");
    const CAppInfo& settings = CAppInfo::GetInstance();
    CBookDatabase byCourse(m_path, CourseId);
    CBookDatabase explicitKey(m_path, settings.GetProvince(), settings.GetSchoolName(), CourseId);
    ASSERT_TRUE(byCourse.Open());
    ASSERT_TRUE(explicitKey.Open());
    // The store built from a course id alone takes the province and school from CAppInfo, so a
    // title it adds reads the same through a store given those values.
    const int added = byCourse.AddNode(3, "由设置");
    EXPECT_EQ(explicitKey.GetNode(added).Title, "由设置");
    EXPECT_EQ(byCourse.GetNode(id).Id, id);
}

TEST_F(BookDatabaseTest, EveryCallFailsCleanlyWhenClosed)
{
    const int id = Add(3, "一");
    ASSERT_TRUE(m_db->Close());
    // A second Close returns true as well.
    EXPECT_TRUE(m_db->Close()) << "closing twice is fine";
    EXPECT_FALSE(m_db->IsOpen());
    EXPECT_EQ(m_db->GetNode(id).Id, -1);
    EXPECT_EQ(m_db->GetNodeByTitle("一").Id, -1);
    std::vector<BookNodeInfo> children;
    EXPECT_FALSE(m_db->GetChildren(3, children));
    // Failure values differ from one call to another: -1 for Ids, false for bools, 0 for the child
    // count, -1 for the node count.
    EXPECT_EQ(m_db->GetChildCount(3), 0);
    EXPECT_FALSE(m_db->HasChildTitle(3, "一"));
    EXPECT_EQ(m_db->GetNodeCount(), -1);
    // -1.0 for a closed store, so it cannot be mistaken for the 0.0 of an empty course.
    EXPECT_DOUBLE_EQ(m_db->GetTotalSize(), -1.0);
    EXPECT_TRUE(m_db->GetFieldValue(id, "Path").IsEmpty());
    EXPECT_EQ(m_db->AddNode(3, "二"), -1);
    EXPECT_FALSE(m_db->DeleteNode(id));
    EXPECT_FALSE(m_db->MoveUp(id));
    EXPECT_FALSE(m_db->MoveTo(id, 3));
    EXPECT_FALSE(m_db->SetTitle(id, "三"));
    EXPECT_FALSE(m_db->Touch(id));
    EXPECT_FALSE(m_db->SetFixedTitles("a", "b", "c"));
    EXPECT_FALSE(m_db->GetLastError().empty());
    // The same object opens again, and the data is still there.
    ASSERT_TRUE(m_db->Open()) << "the object opens again";
    EXPECT_EQ(m_db->GetNode(id).Title, "一");
}

TEST(BookDatabaseOpen, RefusesMissingForeignAndLockedFiles)
{
    CTempFolder folder;
    {
        CBookDatabase db(folder / "missing.mdb", Province, School, CourseId);
        EXPECT_FALSE(db.Open());
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(db.GetLastError().empty());
        // Open only opens; it never creates a missing file.
        EXPECT_FALSE(std::filesystem::exists(folder / "missing.mdb")) << "opening never creates a file";
    }
    {
        // A text file whose first bytes read "Standard Jet DB" but which is not an old-format
        // course is refused too.
        WriteBytes(folder / "text.mdb", "Standard Jet DB, or so it says");
        CBookDatabase db(folder / "text.mdb", Province, School, CourseId);
        EXPECT_FALSE(db.Open());
    }
    {
        CRawDatabase other(folder / "other.mdb");
        // A valid SQLite file without a Book table is refused.
        other.Exec("CREATE TABLE Something (x)");
        CBookDatabase db(folder / "other.mdb", Province, School, CourseId);
        EXPECT_FALSE(db.Open()) << "a database without the Book table";
    }
    {
        const auto path = CopyEmptyCourseDatabase(folder.Path());
        CRawDatabase locker(path);
        // The exclusive lock is held with a write pending, so the store cannot even read the file.
        locker.Exec("BEGIN EXCLUSIVE; UPDATE Book SET Title = 'x' WHERE Id = 1;");
        CBookDatabase db(path, Province, School, CourseId);
        EXPECT_FALSE(db.Open());
        EXPECT_FALSE(db.IsOpen());
        locker.Exec("ROLLBACK");
        // After the rollback, the same object opens the file.
        EXPECT_TRUE(db.Open());
    }
}

// A journal a writer was killed before it filled (its header zero) is dead: the opening removes
// it. A journal another connection is writing is that connection's and stays.
TEST(BookDatabaseOpen, LeavesNoDeadJournalBehind)
{
    CTempFolder folder;
    const auto path = CopyEmptyCourseDatabase(folder.Path());
    const std::filesystem::path journal = path.string() + "-journal";
    // A journal of 4096 zero bytes, as left by a writer killed before it wrote its header.
    WriteBytes(journal, std::string(4096, '\0'));
    {
        CBookDatabase db(path, Province, School, CourseId);
        ASSERT_TRUE(db.Open()) << db.GetLastError();
        // The dead journal is gone after opening, and the empty course reads normally.
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(db.GetNodeCount(), 0);
    }
    CRawDatabase writer(path);
    // BEGIN IMMEDIATE and an update leave a live journal, owned by this connection.
    writer.Exec("BEGIN IMMEDIATE; UPDATE Book SET Title = 'x' WHERE Id = 1;");
    ASSERT_TRUE(std::filesystem::exists(journal));
    {
        CBookDatabase db(path, Province, School, CourseId);
        // The result is not checked; the test is only that the live journal survives.
        db.Open();
        EXPECT_TRUE(std::filesystem::exists(journal));
    }
    writer.Exec("ROLLBACK");
}

TEST_F(BookDatabaseTest, TimeLastModifiedReadsAsLocalTime)
{
    const int id = Add(3, "一");
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(m_db->Touch(id));
    const std::time_t stamp = ParseBookTime(Modified(id));
    // One second of slack below the time taken before Touch, then no later than now.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, std::time(nullptr));
    // -1 for an empty text, fields out of range, and trailing text after the time.
    EXPECT_EQ(ParseBookTime(""), -1);
    EXPECT_EQ(ParseBookTime("2006-13-45 99:00:00"), -1);
    EXPECT_EQ(ParseBookTime("2006-12-01 08:30:00 extra"), -1);
}

// The stored local times read as mktime reads them in zones with daylight saving, at the edges of
// the change too: the skipped hour, the hour that comes twice, and the seconds around both.
TEST(BookTime, ReadsLocalTimesAsMktimeDoes)
{
    // TZ is saved and restored at the end, so the other tests keep the zone they started with.
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // Times around spring and autumn changes in the US and Europe, a leap day, 30 February (left
    // for mktime to normalise), the edges of the 32-bit time range, and a time past it.
    const char* const times[] = {
        "2024-03-10 02:30:00", "2024-03-10 01:59:59", "2024-03-10 03:00:00", "2024-11-03 01:30:00",
        "2024-11-03 00:59:59", "2024-11-03 02:00:00", "2024-03-31 02:30:00", "2024-10-27 02:30:00",
        "2024-10-27 01:59:59", "2024-10-27 03:00:00", "2024-02-29 12:00:00", "2006-02-30 10:00:00",
        "1999-12-31 23:59:59", "1970-01-01 00:00:00", "2038-01-19 03:14:07", "2060-07-01 08:00:00",
    };
    // Lord Howe shifts by half an hour; UTC and Shanghai have no daylight saving.
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Asia/Shanghai", "Australia/Lord_Howe", "UTC"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const char* text : times) {
            std::tm fields{};
            ASSERT_NE(strptime(text, "%Y-%m-%d %H:%M:%S", &fields), nullptr);
            // -1 lets mktime decide whether summer time applies, as ParseBookTime must.
            fields.tm_isdst = -1;
            EXPECT_EQ(ParseBookTime(text), std::mktime(&fields)) << zone << " " << text;
        }
    }
    // The skipped half hour of a spring night reads as half past three of the summer time.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_EQ(ParseBookTime("2024-03-31 02:30:00"), ParseBookTime("2024-03-31 03:30:00"));
    // Restores the saved zone, or removes TZ if none was set, and reloads it.
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(BookDatabaseTest, CallsFromTwoThreadsAreTakenOneAtATime)
{
    const int a = Add(3, "A");
    const int b = Add(3, "B");
    // Each thread adds 100 sections under its own parent while reading the root's children between
    // adds.
    auto fill = [&](int parent) {
        for (int i = 0; i < 100; ++i) {
            m_db->AddNode(parent, "节" + std::to_string(i));
            std::vector<BookNodeInfo> children;
            m_db->GetChildren(3, children);
        }
    };
    // Two threads share one store, the worker adding under A and the test thread under B.
    std::thread worker(fill, a);
    fill(b);
    worker.join();
    // Each parent has exactly 100 children with Index 1 to 100 in the order added, so no add was
    // lost and no Index was given twice.
    for (int parent : {a, b}) {
        const Rows rows = Children(parent);
        ASSERT_EQ(rows.size(), 100u);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(rows[i], (std::pair<std::string, int>("节" + std::to_string(i), i + 1)));
    }
}

TEST(SqliteConnection, AStatementThatOutlivesCloseIsLeftAlone)
{
    CTempFolder folder;
    const auto path = CopyEmptyCourseDatabase(folder.Path());
    // A CSqliteConnection without the store on top, to test statements across a Close.
    CSqliteConnection connection;
    connection.Open(path);
    {
        // Prepared on the first connection; it outlives the Close below.
        CSqliteStatement early = connection.Prepare("SELECT COUNT(*) FROM Book");
        ASSERT_TRUE(early.Step());
        connection.Close();
        connection.Open(path);
        // The reopened connection prepares and runs statements; 3 counts the fixed rows.
        CSqliteStatement again = connection.Prepare("SELECT COUNT(*) FROM Book");
        ASSERT_TRUE(again.Step());
        EXPECT_EQ(again.ColumnInt(0), 3);
    }
    // The early statement has been destroyed after the reopen, and the connection still works.
    CSqliteStatement reused = connection.Prepare("SELECT COUNT(*) FROM Book");
    ASSERT_TRUE(reused.Step());
    EXPECT_EQ(reused.ColumnInt(0), 3);
}

// A database that may not grow (a full disk, made real by a page limit) fails its write with the
// full disk's text and the database's folder instead of SQLite's English, whichever way the
// statement ran, and keeps what it held. So does a commit the disk has no room for (the seam), which
// is rolled back, and a commit whose flush of the folder finds the disk full.
TEST(SqliteConnection, AFullDatabaseSaysTheDiskIsFullWithItsFolder)
{
    namespace Fault = Tamrovel::Fault;
    CTempFolder folder;
    const auto path = CopyEmptyCourseDatabase(folder.Path());
    CSqliteConnection connection;
    connection.Open(path);
    // The Filler table is created before the limit, so it exists when growth is blocked.
    connection.ExecuteScript("CREATE TABLE Filler (Bytes BLOB)");
    auto pages = connection.Prepare("PRAGMA page_count");
    ASSERT_TRUE(pages.Step());
    // The limit equals the current page count, so any write that needs a new page fails with
    // SQLITE_FULL.
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages.ColumnInt(0));
    connection.ExecuteScript(limit.c_str());
    // Changes only a fixed row's title, which needs no new page; its commit fails only through the
    // armed fault.
    const auto retitle = [&](const char* title) {
        connection.Prepare("UPDATE Book SET Title = ? WHERE Id = 1").Bind(1, title).Execute();
    };
    const struct {
        const char* name;
        Fault::Action full;  // NoSpace: none from the seam
        std::function<void()> write;
    } writes[] = {
        {"a statement", Fault::Action::NoSpace,
         [&] { connection.Prepare("INSERT INTO Filler VALUES (zeroblob(200000))").Execute(); }},
        {"a script", Fault::Action::NoSpace,
         [&] { connection.ExecuteScript("INSERT INTO Filler VALUES (zeroblob(200000))"); }},
        {"the commit", Fault::Action::NoSpace,
         [&] {
             // Arms a NoSpace fault at the seam for the commit of the next write.
             Fault::Arm(1, Fault::Action::NoSpace);
             retitle("refused");
         }},
        {"the commit's flush", Fault::Action::FlushNoSpace,
         [&] {
             // The commit itself goes through; the fault is the disk filling during the folder
             // flush.
             Fault::Arm(1, Fault::Action::FlushNoSpace);
             retitle("unflushed");
         }},
    };
    // Each way of writing must throw a CCOMException rather than succeed.
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        try {
            write.write();
            ADD_FAILURE() << "a write the disk has no room for succeeded";
        } catch (const Tamrovel::COM::CCOMException& error) {
            // The low 8 bits of an extended SQLite result code are its primary code.
            EXPECT_EQ(error.Error() & 0xff, SQLITE_FULL);
            // The text is the one a CNoSpaceException gives for the database's folder, not
            // SQLite's message.
            EXPECT_EQ(error.Message(), CNoSpaceException(path.parent_path()).Message());
            EXPECT_NE(error.Message().find("磁盘空间不足"), std::string::npos);
        }
        // Disarmed after each case, so a fault left unfired cannot reach the next one.
        Fault::Disarm();
        // The failed write left no transaction open.
        EXPECT_FALSE(connection.InTransaction());
        auto title = connection.Prepare("SELECT Title FROM Book WHERE Id = 1");
        ASSERT_TRUE(title.Step());
        // The title refused at its commit was rolled back.
        EXPECT_NE(title.ColumnText(0), "refused") << "a refused commit is rolled back";
    }
    auto count = connection.Prepare("SELECT COUNT(*) FROM Book");
    ASSERT_TRUE(count.Step());
    // Still only the three fixed rows.
    EXPECT_EQ(count.ColumnInt(0), 3);
}

// The store's writing connection is the one the crash tests rely on: a rollback journal removed at
// each commit, and every commit flushed by SQLite itself before the journal goes.
TEST(SqliteConnection, AWritingConnectionKeepsADeleteJournalAndSyncsInFull)
{
    CTempFolder folder;
    const auto path = CopyEmptyCourseDatabase(folder.Path());
    CSqliteConnection connection;
    connection.Open(path);
    const auto pragma = [&](const char* sql) {
        auto statement = connection.Prepare(sql);
        EXPECT_TRUE(statement.Step());
        return statement.ColumnText(0);
    };
    // 2 is FULL: SQLite syncs each commit fully before the journal goes.
    EXPECT_EQ(pragma("PRAGMA synchronous"), "2") << "FULL";
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "delete");
}

namespace {

// A database failure of the table below: made on a fresh database at the path given, it leaves
// the text it threw; the text names the database, what failed (verb) and why (reason).
struct DatabaseFailure {
    // The name printed by SCOPED_TRACE.
    const char* name;
    // Makes its failure on a fresh copy at the path given and returns the error text, or "skipped:
    // " and a reason.
    std::function<std::string(const std::filesystem::path&)> fail;
    const char* verb;
    const char* reason;
};

// A file that cannot be written, a course folder moved while open, a database another program
// holds, a file that is no database, a missing one, a row that clashes with one there.
std::vector<DatabaseFailure> DatabaseFailures()
{
    // The verb and the reason are the start of the Chinese text expected after the database's
    // name.
    return {
        {"a read-only database",
         [](const std::filesystem::path& path) -> std::string {
             // The folder stays read-only while this object lives; where that cannot be done, the
             // case reports a skip instead of failing.
             Tamrovel::Testing::CReadOnlyFolder readOnly(path.parent_path());
             if (!readOnly.IsReadOnly())
                 return "skipped: " + readOnly.Reason();
             CBookDatabase db(path, Province, School, CourseId);
             EXPECT_TRUE(db.Open()) << db.GetLastError();
             // A size write to the root row is the first write the read-only file must refuse.
             EXPECT_FALSE(db.SetSize(CBookDatabase::RootId, 1.0));
             return db.GetLastError();
         },
         "操作", "数据库文件不能写入（只读，或您没有写入的权限）。"},
        {"a course folder moved while open",
         [](const std::filesystem::path& path) -> std::string {
             CBookDatabase db(path, Province, School, CourseId);
             EXPECT_TRUE(db.Open()) << db.GetLastError();
             // Moved while the store is open, so its next write fails.
             std::filesystem::rename(path.parent_path(), path.parent_path().string() + "-moved");
             EXPECT_FALSE(db.SetSize(CBookDatabase::RootId, 1.0));
             // Moved back, so the temporary folder is where its cleanup expects it.
             std::filesystem::rename(path.parent_path().string() + "-moved", path.parent_path());
             return db.GetLastError();
         },
         "操作", "课程文件夹在课程打开以后被移动、改名或删除了，修改无法保存。请关闭课程后从新的位置重新打开。"},
        {"a database another program holds",
         [](const std::filesystem::path& path) -> std::string {
             CRawDatabase other(path);
             // Holds an exclusive lock with a write pending, so the store cannot open the file.
             other.Exec("BEGIN EXCLUSIVE; UPDATE Book SET Title = 'x' WHERE Id = 1;");
             CBookDatabase db(path, Province, School, CourseId);
             EXPECT_FALSE(db.Open());
             other.Exec("ROLLBACK");
             return db.GetLastError();
         },
         "操作", "数据库正被其他程序使用，请关闭使用该课程的其他程序后重试。"},
        {"a file that is no database",
         [](const std::filesystem::path& path) -> std::string {
             // 4096 bytes of 'x' overwrite the copy, so the file no longer starts with an SQLite
             // header.
             WriteBytes(path, std::string(4096, 'x'));
             CBookDatabase db(path, Province, School, CourseId);
             EXPECT_FALSE(db.Open());
             return db.GetLastError();
         },
         "操作", "文件不是课程数据库。"},
        {"a missing database",
         [](const std::filesystem::path& path) -> std::string {
             // The only case whose verb differs from the others: it fails at opening, not in an
             // operation.
             std::filesystem::remove(path);
             CBookDatabase db(path, Province, School, CourseId);
             EXPECT_FALSE(db.Open());
             return db.GetLastError();
         },
         "打开", "无法打开数据库文件（文件不存在、不能访问，或其所在文件夹不能写入）"},
        {"a row that clashes",
         [](const std::filesystem::path& path) -> std::string {
             // A plain connection, not the store, so the clash comes from SQLite and its exception
             // text.
             CSqliteConnection connection;
             connection.Open(path);
             try {
                 // Id 1 already exists, so the insert clashes with a fixed row.
                 connection.ExecuteScript("INSERT INTO Book (Id, ParentId, \"Index\", Title) VALUES (1, 0, 9, 'x')");
             } catch (const std::exception& error) {
                 return error.what();
             }
             return "no failure";
         },
         "操作", "要写入的数据与数据库中已有的记录冲突。"},
    };
}

}  // namespace

// Every failure of the database reads in Chinese: the database's file, what failed and why, never
// SQLite's English.
TEST(SqliteConnection, FailuresSayTheirReasonInChinese)
{
    CTempFolder folder;
    const std::vector<DatabaseFailure> cases = DatabaseFailures();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered folder, so a read-only or moved folder cannot spoil a
        // later case.
        const std::filesystem::path place = folder / std::to_string(++n);
        std::filesystem::create_directories(place);
        const auto path = CopyEmptyCourseDatabase(place);
        const std::string text = c.fail(path);
        // A skipped case is printed and passed over, not counted as a failure.
        if (text.starts_with("skipped: ")) {
            std::cout << c.name << " " << text << "\n";
            continue;
        }
        // The expected start of the text: the database's path in Chinese quotation marks, then the
        // verb and the word for failure.
        const std::string head = "数据库“" + path.string() + "”" + c.verb + "失败：";
        ASSERT_TRUE(text.starts_with(head)) << text;
        EXPECT_TRUE(text.substr(head.size()).starts_with(c.reason)) << text;
        // No word of SQLite's own. The system's cause of a file failure, in brackets, is the C
        // library's text, which the programs' locale makes Chinese.
        const std::string words = std::regex_replace(text.substr(head.size()), std::regex("（[^）]*）"), "");
        // Any run of two or more ASCII letters outside the bracketed system causes counts as an
        // English word.
        EXPECT_FALSE(std::regex_search(words, std::regex("[A-Za-z]{2,}"))) << text;
    }
}
