#pragma once
// The section tree of one course: the table Book of the course's KTCourse.mdb (SQLite).
// Rows 1 to 3 are fixed and hold the school, course and teacher names in plain text; row 3 is
// the root of the section tree; every other row is a section whose Title is enciphered with the
// course's title key. Titles are stored and compared exactly as given.
//
// No method throws or shows a message: each returns its failure value, and GetLastError gives
// the reason of the last failure for the caller to show. Calls from several threads are taken
// one at a time (a worker may use the object while the UI thread waits for it).
//
// TimeLastModified holds the local time as text "YYYY-MM-DD HH:MM:SS" (ParseBookTime reads it).

#include "coursestore/BookNodeInfo.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/SqliteConnection.h"
#include "coursestore/TitleCipher.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CBookDatabase {
public:
    // Longest stored Title text; a title whose stored form is longer is refused.
    static constexpr size_t TitleColumnSize = 255;
    // The fixed rows, present in every course: the school, course and teacher names in plain
    // text. The teacher's row is the root: its children are the top sections.
    static constexpr int SchoolRowId = 1;
    static constexpr int CourseRowId = 2;
    static constexpr int TeacherRowId = 3;
    static constexpr int RootId = TeacherRowId;
    static constexpr int FixedRowCount = 3;
    // A section: any row after the fixed ones. Only sections have enciphered titles.
    static constexpr bool IsSection(int id) { return id > FixedRowCount; }
    // The order of the children of one row, for an ORDER BY clause.
    static constexpr const char* ChildOrder = "\"Index\" ASC, Id ASC";

    // Keeps the path and makes the title key; no connection yet.
    CBookDatabase(std::filesystem::path path, int province, std::string_view schoolName, long courseId);
    // The title key from the application settings' province and school name (CAppInfo).
    CBookDatabase(std::filesystem::path path, long courseId);
    ~CBookDatabase();
    CBookDatabase(const CBookDatabase&) = delete;
    CBookDatabase& operator=(const CBookDatabase&) = delete;

    // Connects to the file, which must exist and hold the Book table; false when it cannot be
    // opened or is locked.
    bool Open();
    // True when closed or never opened.
    bool Close();
    bool IsOpen() const;
    const std::filesystem::path& GetDatabasePath() const { return m_strPath; }
    // Why the last failing call failed ("" after a call that succeeded).
    std::string GetLastError() const;
    // Whether the last failing call failed for lack of space (its text is then CNoSpaceException's).
    bool LastFailedForSpace() const;

    // Queries. Failure values: GetNode and GetNodeByTitle {-1, "", -1}; GetChildren false (the
    // rows read before the failure stay appended); GetChildCount 0; HasChildTitle false;
    // GetNodeCount -1; GetRowIds false; GetTotalSize -1.0; GetFieldValue empty; the text getters "" and
    // GetOpenType 0.
    BookNodeInfo GetNode(int id);
    // The first section (lowest Id) whose title is the given one; Title is the argument.
    BookNodeInfo GetNodeByTitle(std::string_view title);
    BookNodeInfo FindSectionByTitle(std::string_view title) { return GetNodeByTitle(title); }
    // Appends the children of the parent in Index order.
    bool GetChildren(int parentId, std::vector<BookNodeInfo>& children);
    // The same, each row handed over as it is read (for callers that keep rows in a form of
    // their own); false on failure, the rows handed over before it taken.
    bool ForEachChild(int parentId, const std::function<void(BookNodeInfo&&)>& take);
    int GetChildCount(int parentId);
    bool HasChildTitle(int parentId, std::string_view title);
    // The section below the parent whose title is exactly the given one; Title is the argument.
    // No such row and a failure both give {-1, "", -1}: GetLastError tells them apart.
    BookNodeInfo GetChildByTitle(int parentId, std::string_view title);
    // Sections: all rows but the three fixed ones.
    int GetNodeCount();
    // Appends the Id of every row, the fixed ones included, in ascending order.
    bool GetRowIds(std::vector<int>& ids);
    // Sum of Size over all rows, in bytes.
    double GetTotalSize();
    // One column of one row; the column must be one of Book's columns.
    CFieldValue GetFieldValue(int id, std::string_view column);
    std::string GetPath(int id);
    std::string GetFileName(int id);
    std::string GetComment(int id);
    int GetOpenType(int id);

    // Edits. A write to an Id without a row changes nothing and returns false (AddNode -1).
    // Appends a section as the last child of an existing parent; its Id, or -1.
    int AddNode(int parentId, std::string_view title);
    // The Id AddNode would give next (Ids are never given twice, not even after a delete), or -1.
    // Inside a batch no other program can take it, so a caller may make the section's folder
    // before its row (AddNodeWithContent).
    int GetNextNodeId();
    // Appends a section with its content in one write, as the last child of the parent, under an
    // Id chosen in the same batch (GetNextNodeId, then counted on). The parent is not looked up:
    // the caller holds it in its batch. False when the Id is taken or the title refused.
    bool AddNodeWithContent(int id, int parentId, std::string_view title, int type, std::string_view path, int openType,
                            std::string_view fileName, std::string_view comment, double size);
    // One section AddNodesWithContent appends.
    struct NewContentRow {
        int id = 0;
        std::string title;
        int type = NodeContentNone;
        std::string path;
        int openType = 0;
        std::string fileName;
        std::string comment;
        double size = 0;
    };
    // The rows an import gathers for AddNodesWithContent: the siblings' highest Index is read
    // once for them.
    static constexpr size_t RowsPerInsert = 8;
    // AddNodeWithContent for each row, in order, as the last children of the parent, up to the
    // first row that cannot be added (GetLastError says why); returns how many were added. In a
    // batch the rows before that one stay; without one, the rows take a transaction of their own
    // and none stays (0).
    size_t AddNodesWithContent(int parentId, const std::vector<NewContentRow>& rows);
    // Deletes one section row (not its children) and closes the gap among its siblings.
    bool DeleteNode(int id);
    // Appends the Id of the section and of every section below it (the section first).
    bool GetBranchIds(int id, std::vector<int>& ids);
    // Deletes the section with every section below it in one statement and closes the gap among
    // its siblings; in one transaction of its own unless a batch holds one.
    bool DeleteBranch(int id);
    // The operation mark: a number the journaled operations count up, set in the transaction that
    // commits one (COperationJournal), so that a later run tells whether it was committed. It
    // lives in the file's header (user_version) and leaves the table as it is. -1 on failure.
    std::int64_t GetOperationMark();
    bool SetOperationMark(std::int64_t mark);
    // True also when the row already is first (last).
    bool MoveUp(int id);
    bool MoveDown(int id);
    // Makes the section the first child of the new parent; refused under itself or a descendant.
    bool MoveTo(int id, int newParentId);
    // The content columns; each of these writes also sets TimeLastModified to the local time.
    // A size given goes into Size in the same write (a caller that knows the content's size).
    bool SetNodeContent(int id, int type, std::string_view path, int openType, std::string_view fileName,
                        std::string_view comment, std::optional<double> size = std::nullopt);
    bool SetTitle(int id, std::string_view title);
    bool SetSize(int id, double size);
    bool SetOpenType(int id, int openType);
    // Sets TimeLastModified to the local time.
    bool Touch(int id);
    // Plain titles of rows 1 to 3, all three or none.
    bool SetFixedTitles(std::string_view school, std::string_view course, std::string_view teacher);

    // The database's transaction guard (CSqliteTransaction, taken under the object's lock, its
    // failures told as values): one transaction around many edits (an import of thousands of
    // sections), so the file is synced once instead of once per edit. Each edit still rolls back
    // its own rows when it fails. What the batch wrote is kept only when Commit runs; when the
    // batch ends otherwise (a failure, an exception), the database is as it was before it.
    class CBatch {
    public:
        using Kind = CSqliteTransaction::Kind;
        // A read batch takes no write lock, so other programs on the course can still write
        // between its reads. A batch that cannot begin (the database closed or locked) remembers
        // why, and its Commit fails.
        explicit CBatch(CBookDatabase& database, Kind kind = Kind::Write);
        // Rolls back unless Commit ran.
        ~CBatch();
        // False when the batch could not be kept (GetLastError says why); nothing of it is kept then.
        bool Commit();
        // Ends the batch at once, keeping nothing of it (what its end would do).
        void Rollback();
        // False when the batch could not begin; its edits would then be written one by one.
        bool HasBegun() const { return m_transaction.has_value(); }
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;

    private:
        CBookDatabase& m_database;
        std::optional<CSqliteTransaction> m_transaction;
        std::string m_strFailure;
    };

private:
    const CTitleCipher& Cipher() const;
    std::string StoredTitle(std::string_view title) const;
    std::string ReadTitle(int id, const std::string& stored) const;
    int CountChildren(int parentId);
    bool IsTreeNode(int id);
    std::pair<int, int> GetPlace(int id);
    static void CheckSection(int id);
    bool Swap(int id, int step);
    bool UpdateRow(int id, std::string_view sql, const std::function<void(CSqliteStatement&)>& bind);
    template <typename Result, typename Work>
    Result Guarded(Result failure, Work&& work);
    void MakeCipher(int province, std::string_view schoolName, long courseId);
    void CloseGap(int parentId, int index);

    std::filesystem::path m_strPath;
    std::unique_ptr<CTitleCipher> m_TitleCipher;
    CSqliteConnection m_Connection;
    std::string m_strLastError;
    bool m_bLastNoSpace = false;
    mutable std::recursive_mutex m_mutex;
};

// The database's last failure as an operation reports it: CNoSpaceException naming the database's
// folder for a full disk, else CRunException "数据库操作失败！" with the reason (in Chinese) on a
// line of its own, or alone when none is known.
[[noreturn]] void ThrowDatabaseFailure(const CBookDatabase& database);

// Seconds since 1970 of a TimeLastModified value read as local time; -1 when it holds none.
std::time_t ParseBookTime(const std::string& text);
