/*
 * Keeps the section tree of one course in the SQLite table Book. It enciphers section titles on
 * the way in, deciphers them on the way out, and keeps each parent's children numbered 1, 2, 3… in
 * Index. The query and edit methods run their work through Guarded, which holds the object's
 * recursive mutex, turns any std::exception into the method's failure value, and records the
 * reason and whether the disk was full. Open must succeed before any query. AddNode and
 * AddNodesWithContent begin a transaction only when none is open; the other multi-step edits
 * always take a CSqliteTransaction. ParseBookTime turns the TimeLastModified text these writes
 * store back into seconds.
 */
#include "coursestore/BookDatabase.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseDatabaseCheck.h"
#include "coursestore/NoSpaceException.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <set>
#include <strings.h>

using Tamrovel::CRunException;

namespace {

// How TimeLastModified holds the local time.
constexpr const char* TimeFormat = "%Y-%m-%d %H:%M:%S";

// The canonical spelling of each Book column. FindColumn returns one of these pointers, so only
// these names ever reach the SQL text GetFieldValue builds.
constexpr std::array<const char*, 11> BookColumns = {
    "Id", "ParentId", "Index", "Title", "Type", "Path", "OpenType", "FileName", "Comment", "Size", "TimeLastModified",
};

// The canonical name of a Book column, given with or without brackets in any letter case.
const char* FindColumn(std::string_view column)
{
    // Brackets are stripped only as a matched pair, so "[Title]" becomes "Title" while "[Title" is
    // compared as it stands.
    if (column.size() >= 2 && column.front() == '[' && column.back() == ']')
        column = column.substr(1, column.size() - 2);
    for (const char* name : BookColumns) {
        // Lengths are compared first, so a prefix such as "Tit" never matches "Title"; the rest is
        // compared without regard to case, so "title" gives "Title".
        if (column.size() == std::strlen(name) && strncasecmp(column.data(), name, column.size()) == 0)
            return name;
    }
    // No Book column by that name: GetFieldValue turns this into a failure naming the column.
    return nullptr;
}

// Local time to the second, as the date columns hold it.
std::string LocalTimeText()
{
    // Formats with the same TimeFormat that ParseBookTime reads, so a stored time can be read back
    // to the second.
    return Tamrovel::FormatLocalTimeNow(TimeFormat);
}

// The message used whenever a statement finds no row for the Id, such as GetPlace, UpdateRow and
// SetFixedTitles.
std::string MissingRow(int id)
{
    return "栏目（编号" + std::to_string(id) + "）不存在。";
}

}  // namespace

std::time_t ParseBookTime(const std::string& text)
{
    // Zeroed so that fields strptime does not set stay at zero.
    std::tm local{};
    // The whole text must match the format; trailing characters, such as "2020-01-02 03:04:05x",
    // give -1 as surely as a parse failure does.
    const char* end = strptime(text.c_str(), TimeFormat, &local);
    if (!end || *end != '\0')
        return -1;
    // mktime re-reads the time zone on every call (a stat per section of a big course); the zone
    // read once by localtime_r gives the same seconds. The clock fields as if they were UTC, less
    // the zone's offset at that moment.
    local.tm_isdst = 0;
    // The clock fields are taken as if they were UTC, which gives the local seconds still holding
    // the zone offset. For a zone at +8 hours with no daylight saving, "08:00:00" gives wall =
    // 08:00 UTC.
    const std::time_t wall = timegm(&local);
    const auto offsetAt = [](std::time_t t) {
        std::tm fields{};
        return localtime_r(&t, &fields) ? fields.tm_gmtoff : 0L;
    };
    // An hour that comes twice reads with the offset of the time read before it, as mktime does.
    thread_local long lastOffset = 0;
    // Guesses the offset from the previous call's result, so a run of nearby times usually settles
    // on the first check. Continuing the example: first = 28800, early = 00:00 UTC, second =
    // 28800, so early is returned.
    const long first = offsetAt(wall - lastOffset);
    const std::time_t early = wall - first;
    const long second = offsetAt(early);
    if (second == first) {
        lastOffset = first;
        return early;
    }
    // The guessed offset did not hold at the result; try the offset found there instead.
    const std::time_t late = wall - second;
    // Neither offset is consistent, so the clock time does not exist in the zone, as in the hour
    // the clocks skip.
    if (offsetAt(late) == second) {
        lastOffset = second;
        return late;
    }
    // An hour skipped when the clocks go forward reads with the offset before the change, as
    // mktime reads it: 02:30 of that night is 03:30 of the new offset.
    const std::time_t skipped = std::max(early, late);
    // Stores the offset actually applied, so the next call guesses from it.
    lastOffset = static_cast<long>(wall - skipped);
    return skipped;
}

// The Ids of a section and every section below it.
constexpr const char* kBranchIds = "WITH RECURSIVE Branch(Id) AS (SELECT ?1 UNION ALL SELECT Book.Id FROM Book "
                                   "JOIN Branch ON Book.ParentId = Branch.Id) SELECT Id FROM Branch";

// Runs the work; a failure is recorded for GetLastError and gives the failure value.
template <typename Result, typename Work>
Result CBookDatabase::Guarded(Result failure, Work&& work)
{
    // The mutex is recursive, so work may call other Guarded methods; Open already holds it when
    // it calls Guarded.
    const std::lock_guard lock(m_mutex);
    try {
        Result result = work();
        // A success clears the previous reason, so GetLastError describes only the last call made.
        m_strLastError.clear();
        m_bLastNoSpace = false;
        return result;
    } catch (const std::exception& e) {
        // Only std::exception is caught; anything else passes through to the caller.
        m_strLastError = e.what();
        const auto* database = dynamic_cast<const Tamrovel::COM::CCOMException*>(&e);
        // SQLite's extended result codes keep the primary code in their low byte, so every
        // SQLITE_FULL variant counts as a full disk.
        m_bLastNoSpace = database && (database->Error() & 0xff) == SQLITE_FULL;
        return failure;
    }
}

CBookDatabase::CBookDatabase(std::filesystem::path path, int province, std::string_view schoolName, long courseId)
    : m_strPath(std::move(path))
{
    // Any exception from the cipher's constructor is recorded by Guarded, and m_TitleCipher stays
    // null.
    MakeCipher(province, schoolName, courseId);
}

CBookDatabase::CBookDatabase(std::filesystem::path path, long courseId) : m_strPath(std::move(path))
{
    const CAppInfo& settings = CAppInfo::GetInstance();
    // Reads the province and school name from the application's CAppInfo singleton at
    // construction; later changes to the settings do not reach this object.
    MakeCipher(settings.GetProvince(), settings.GetSchoolName(), courseId);
}

// Without a key the object stays unusable: Open fails with the reason.
void CBookDatabase::MakeCipher(int province, std::string_view schoolName, long courseId)
{
    Guarded(false, [&] {
        // The pointer is assigned only after the constructor returns, so a failure leaves no
        // partial key.
        m_TitleCipher = std::make_unique<CTitleCipher>(province, schoolName, courseId);
        return true;
    });
}

CBookDatabase::~CBookDatabase()
{
    // Drops the connection when the object goes away, even when the caller never called Close.
    Close();
}

bool CBookDatabase::Open()
{
    const std::lock_guard lock(m_mutex);
    // Reopening starts from no connection, so a failed Open leaves the object closed rather than
    // on an old file.
    m_Connection.Close();
    if (!m_TitleCipher)
        return false;  // the key could not be made; GetLastError tells why
    // The probe names every column the class reads or writes, so a Book table missing one fails
    // here, at preparation, instead of on a later call. It does not matter whether row 3 is found.
    const bool opened = Guarded(false, [&] {
        m_Connection.Open(m_strPath);
        // Every column the class uses must be there.
        m_Connection
            .Prepare("SELECT Id, ParentId, \"Index\", Title, Type, Path, OpenType, FileName, Comment, Size, "
                     "TimeLastModified FROM Book WHERE Id = ?")
            .Bind(1, RootId)
            .Step();
        return true;
    });
    if (!opened) {
        // Closed again so that IsOpen stays false after any failed open.
        m_Connection.Close();
        // A KTCourse.mdb of an older installation: say what it is rather than SQLite's "not a database".
        if (IsJetDatabaseFile(m_strPath))
            m_strLastError = DescribeDatabaseFailure(m_strPath, {}, {});
    }
    return opened;
}

bool CBookDatabase::Close()
{
    const std::lock_guard lock(m_mutex);
    m_Connection.Close();
    return true;
}

bool CBookDatabase::IsOpen() const
{
    const std::lock_guard lock(m_mutex);
    return m_Connection.IsOpen();
}

CBookDatabase::CBatch::CBatch(CBookDatabase& database, Kind kind) : m_database(database)
{
    if (!m_database.Guarded(false, [&] {
            // Begun under the database's lock, on the same connection the edits use. While it is
            // held, AddNode and AddNodesWithContent see InTransaction and do not begin their own.
            m_transaction.emplace(m_database.m_Connection, kind);
            return true;
        }))
        m_strFailure = m_database.GetLastError();
}

CBookDatabase::CBatch::~CBatch()
{
    const std::lock_guard lock(m_database.m_mutex);
    // Dropping an uncommitted transaction guard is what undoes the batch; the lock keeps this from
    // interleaving with another thread's statement.
    m_transaction.reset();
}

void CBookDatabase::CBatch::Rollback()
{
    const std::lock_guard lock(m_database.m_mutex);
    m_transaction.reset();
    // A later Commit finds no transaction and fails with this text.
    m_strFailure = "修改已撤销，没有保存。";
}

bool CBookDatabase::CBatch::Commit()
{
    return m_database.Guarded(false, [&] {
        if (!m_transaction)
            throw CRunException(m_strFailure);
        try {
            m_transaction->Commit();
        } catch (const std::exception& e) {
            // Nothing of a batch that cannot be kept stays.
            m_strFailure = e.what();
            // The guard is released at once so that its rollback runs now. A second Commit then
            // fails with the same reason instead of retrying.
            m_transaction.reset();
            throw;
        }
        return true;
    });
}

std::string CBookDatabase::GetLastError() const
{
    const std::lock_guard lock(m_mutex);
    return m_strLastError;
}

bool CBookDatabase::LastFailedForSpace() const
{
    const std::lock_guard lock(m_mutex);
    return m_bLastNoSpace;
}

void ThrowDatabaseFailure(const CBookDatabase& database)
{
    // A full disk is reported as CNoSpaceException for the folder holding the database file, not
    // for the file itself.
    if (database.LastFailedForSpace())
        throw CNoSpaceException(database.GetDatabasePath().parent_path());
    const std::string reason = database.GetLastError();
    // The reason goes on a second line only when one is known; an empty reason gives the first
    // line alone.
    throw CRunException("数据库操作失败！" + (reason.empty() ? std::string() : "\n" + reason));
}

const CTitleCipher& CBookDatabase::Cipher() const
{
    // Reached when MakeCipher failed in the constructor; every title read or write of a section
    // then fails with this message.
    if (!m_TitleCipher)
        throw CRunException("课程数据库没有标题密钥。");
    return *m_TitleCipher;
}

std::string CBookDatabase::StoredTitle(std::string_view title) const
{
    std::string stored = Cipher().Encrypt(title);
    // The limit applies to the enciphered text, measured in bytes, not to the title as typed.
    if (stored.size() > TitleColumnSize)
        throw CRunException("栏目标题“" + std::string(title) + "”太长。");
    return stored;
}

std::string CBookDatabase::ReadTitle(int id, const std::string& stored) const
{
    // Rows 1 to 3 hold plain text and are returned as read.
    if (!IsSection(id))
        return stored;
    return Cipher().Decrypt(stored);
}

BookNodeInfo CBookDatabase::GetNode(int id)
{
    return Guarded(BookNodeInfo(), [&] {
        BookNodeInfo info;
        auto row = m_Connection.Prepare("SELECT Title, Type FROM Book WHERE Id = ?");
        row.Bind(1, id);
        // No row leaves info at its default, which the header gives as {-1, "", -1}.
        if (row.Step()) {
            info.Id = id;
            info.Title = ReadTitle(id, row.ColumnText(0));
            // A NULL Type reads as -1, distinct from any stored type.
            info.Type = row.IsNull(1) ? -1 : row.ColumnInt(1);
        }
        return info;
    });
}

BookNodeInfo CBookDatabase::GetNodeByTitle(std::string_view title)
{
    return Guarded(BookNodeInfo(), [&] {
        BookNodeInfo info;
        // The title is matched in its enciphered form, so this finds a row only when Encrypt
        // reproduces the stored text exactly. The Id bound excludes the three plain-text rows.
        auto row = m_Connection.Prepare("SELECT Id, Type FROM Book WHERE Title = ?1 AND Id > ?2 ORDER BY Id LIMIT 1");
        row.Bind(1, Cipher().Encrypt(title)).Bind(2, FixedRowCount);
        if (row.Step()) {
            info.Id = row.ColumnInt(0);
            info.Title = std::string(title);
            info.Type = row.IsNull(1) ? -1 : row.ColumnInt(1);
        }
        return info;
    });
}

bool CBookDatabase::GetChildren(int parentId, std::vector<BookNodeInfo>& children)
{
    // Rows are appended to whatever the vector already holds; nothing is cleared first.
    return ForEachChild(parentId, [&](BookNodeInfo&& info) { children.push_back(std::move(info)); });
}

bool CBookDatabase::ForEachChild(int parentId, const std::function<void(BookNodeInfo&&)>& take)
{
    return Guarded(false, [&] {
        // Built once; ChildOrder breaks ties among equal Index values by Id, so damaged numbering
        // still gives a stable order.
        static const std::string sql = std::string("SELECT Id, Title, Type FROM Book WHERE ParentId = ? ORDER BY ") +
                                       ChildOrder;
        auto rows = m_Connection.Prepare(sql);
        rows.Bind(1, parentId);
        while (rows.Step()) {
            BookNodeInfo info;
            info.Id = rows.ColumnInt(0);
            info.Title = ReadTitle(info.Id, rows.ColumnText(1));
            info.Type = rows.IsNull(2) ? -1 : rows.ColumnInt(2);
            // Called while the statement is still open and the lock is held, so take must not wait
            // on another thread that uses this object.
            take(std::move(info));
        }
        return true;
    });
}

// Unguarded: a failure throws to the caller. Swap relies on this inside its own Guarded work, and
// GetChildCount wraps it.
int CBookDatabase::CountChildren(int parentId)
{
    auto row = m_Connection.Prepare("SELECT COUNT(*) FROM Book WHERE ParentId = ?");
    row.Bind(1, parentId);
    return row.Step() ? row.ColumnInt(0) : 0;
}

int CBookDatabase::GetChildCount(int parentId)
{
    return Guarded(0, [&] { return CountChildren(parentId); });
}

bool CBookDatabase::HasChildTitle(int parentId, std::string_view title)
{
    // A failure and a missing row both give Id -1, so both read as false.
    return GetChildByTitle(parentId, title).Id >= 0;
}

BookNodeInfo CBookDatabase::GetChildByTitle(int parentId, std::string_view title)
{
    return Guarded(BookNodeInfo(), [&] {
        BookNodeInfo info;
        auto row = m_Connection.Prepare(
            "SELECT Id, Type FROM Book WHERE ParentId = ?1 AND Title = ?2 AND Id > ?3 ORDER BY Id LIMIT 1");
        // Same enciphered, exact-match lookup as GetNodeByTitle, limited to one parent.
        row.Bind(1, parentId).Bind(2, Cipher().Encrypt(title)).Bind(3, FixedRowCount);
        if (row.Step()) {
            info.Id = row.ColumnInt(0);
            info.Title = std::string(title);
            info.Type = row.IsNull(1) ? -1 : row.ColumnInt(1);
        }
        return info;
    });
}

int CBookDatabase::GetNodeCount()
{
    return Guarded(-1, [&] {
        auto row = m_Connection.Prepare("SELECT COUNT(*) FROM Book");
        // Subtracts the fixed rows: a table of 10 rows gives 7.
        return (row.Step() ? row.ColumnInt(0) : 0) - FixedRowCount;
    });
}

bool CBookDatabase::GetRowIds(std::vector<int>& ids)
{
    return Guarded(false, [&] {
        auto rows = m_Connection.Prepare("SELECT Id FROM Book ORDER BY Id");
        while (rows.Step())
            ids.push_back(rows.ColumnInt(0));
        return true;
    });
}

double CBookDatabase::GetTotalSize()
{
    return Guarded(-1.0, [&] {
        // TOTAL gives 0.0 rather than NULL when there are no rows or every Size is NULL.
        auto row = m_Connection.Prepare("SELECT TOTAL(Size) FROM Book");
        return row.Step() ? row.ColumnDouble(0) : 0.0;
    });
}

CFieldValue CBookDatabase::GetFieldValue(int id, std::string_view column)
{
    return Guarded(CFieldValue(), [&] {
        const char* name = FindColumn(column);
        if (!name)
            throw CRunException("课程数据库没有“" + std::string(column) + "”这一列。");
        // The canonical name is quoted because Index is an SQL keyword.
        auto row = m_Connection.Prepare(std::string("SELECT \"") + name + "\" FROM Book WHERE Id = ?");
        row.Bind(1, id);
        // An Id without a row gives an empty value, the same as a failure, but with GetLastError
        // cleared.
        return row.Step() ? row.ColumnValue(0) : CFieldValue();
    });
}

std::string CBookDatabase::GetPath(int id)
{
    return GetFieldValue(id, "Path").ToString();
}

std::string CBookDatabase::GetFileName(int id)
{
    return GetFieldValue(id, "FileName").ToString();
}

std::string CBookDatabase::GetComment(int id)
{
    return GetFieldValue(id, "Comment").ToString();
}

int CBookDatabase::GetOpenType(int id)
{
    return GetFieldValue(id, "OpenType").ToInt();
}

// Row 3 and the sections are the nodes that can hold sections.
bool CBookDatabase::IsTreeNode(int id)
{
    // Rows 1 and 2 can never be parents; row 3 and the sections qualify only if their row exists.
    if (id < RootId)
        return false;
    auto row = m_Connection.Prepare("SELECT 1 FROM Book WHERE Id = ?");
    row.Bind(1, id);
    return row.Step();
}

std::pair<int, int> CBookDatabase::GetPlace(int id)
{
    auto row = m_Connection.Prepare("SELECT ParentId, \"Index\" FROM Book WHERE Id = ?");
    row.Bind(1, id);
    // Callers run this inside Guarded, so the throw becomes the method's failure value with this
    // message.
    if (!row.Step())
        throw CRunException(MissingRow(id));
    return {row.ColumnInt(0), row.ColumnInt(1)};
}

void CBookDatabase::CheckSection(int id)
{
    if (!IsSection(id))
        throw CRunException("课程的固定栏目不能删除、移动或改名。");
}

int CBookDatabase::AddNode(int parentId, std::string_view title)
{
    return Guarded(-1, [&] {
        // Enciphered and length-checked before any transaction begins, so a refused title writes
        // nothing.
        const std::string stored = StoredTitle(title);
        // The insert is one statement, atomic on its own: inside a batch it needs no savepoint of
        // its own; alone, a transaction keeps another process from removing the parent between.
        std::optional<CSqliteTransaction> transaction;
        // Inside a batch the batch's transaction covers the check and the insert.
        if (!m_Connection.InTransaction())
            transaction.emplace(m_Connection);
        if (!IsTreeNode(parentId))
            throw CRunException("上级栏目（编号" + std::to_string(parentId) + "）不存在。");
        // After the highest Index rather than the count, so the row is last even among damaged
        // Index values; the index finds it without reading the siblings.
        m_Connection
            .Prepare("INSERT INTO Book (ParentId, \"Index\", Title) "
                     "VALUES (?1, COALESCE((SELECT MAX(\"Index\") FROM Book WHERE ParentId = ?1), 0) + 1, ?2)")
            .Bind(1, parentId)
            .Bind(2, stored)
            .Execute();
        // Read before the commit, while no other statement on this connection can have changed it.
        const auto id = static_cast<int>(m_Connection.LastInsertId());
        // Without a commit, the guard's end rolls the insert back when the parent check or the
        // insert throws.
        if (transaction)
            transaction->Commit();
        return id;
    });
}

int CBookDatabase::GetNextNodeId()
{
    return Guarded(-1, [&] {
        // AUTOINCREMENT keeps the highest Id ever given in sqlite_sequence; a Book table made
        // without it gives the next after the highest row.
        auto hasSequence = m_Connection.Prepare(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'");
        const bool sequence = hasSequence.Step();
        // With AUTOINCREMENT, highest Id 40 and seq 45 (row 45 deleted) give 46; without
        // sqlite_sequence, highest Id 40 gives 41, and an empty table gives 1.
        auto row = m_Connection.Prepare(sequence ? "SELECT MAX(COALESCE((SELECT MAX(Id) FROM Book), 0), "
                                                   "COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'Book'), 0)) + 1"
                                                 : "SELECT COALESCE(MAX(Id), 0) + 1 FROM Book");
        return row.Step() ? row.ColumnInt(0) : 1;
    });
}

bool CBookDatabase::AddNodeWithContent(int id, int parentId, std::string_view title, int type, std::string_view path,
                                       int openType, std::string_view fileName, std::string_view comment, double size)
{
    // A single row through the batch path. It counts as added only if that row was inserted.
    return AddNodesWithContent(parentId, {{id, std::string(title), type, std::string(path), openType,
                                           std::string(fileName), std::string(comment), size}}) == 1;
}

size_t CBookDatabase::AddNodesWithContent(int parentId, const std::vector<NewContentRow>& rows)
{
    size_t added = 0;
    // The bool result is not needed: added, counted as rows go in, is the answer, and GetLastError
    // keeps the reason.
    Guarded(false, [&] {
        if (rows.empty())
            return true;
        // Each row is an insert of its own: an insert of several rows would keep a statement
        // journal of every page it changes, which costs more than the statements it saves.
        std::optional<CSqliteTransaction> transaction;
        if (!m_Connection.InTransaction())
            transaction.emplace(m_Connection);
        // The rows follow the highest Index among the siblings (not their count, so they come last
        // even among damaged values), read once: the batch keeps it current.
        std::int64_t index = 0;
        {
            // Siblings at Index 1, 2 and 5 make the new rows 6, 7, 8…; no siblings start them at
            // 1.
            auto last = m_Connection.Prepare("SELECT COALESCE(MAX(\"Index\"), 0) FROM Book WHERE ParentId = ?");
            last.Bind(1, parentId);
            if (last.Step())
                index = last.ColumnInt64(0);
        }
        // One timestamp for the whole call, so every row added together shows the same
        // modification time.
        const std::string now = LocalTimeText();
        for (const NewContentRow& row : rows) {
            m_Connection
                .Prepare("INSERT INTO Book (Id, ParentId, \"Index\", Title, Type, Path, OpenType, FileName, Comment, "
                         "Size, TimeLastModified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .Bind(1, row.id)
                .Bind(2, parentId)
                .Bind(3, index + 1)
                .Bind(4, StoredTitle(row.title))
                .Bind(5, row.type)
                .Bind(6, row.path)
                .Bind(7, row.openType)
                .Bind(8, row.fileName)
                .Bind(9, row.comment)
                .Bind(10, row.size)
                .Bind(11, now)
                .Execute();
            ++index;
            ++added;
        }
        if (transaction)
            transaction->Commit();
        return true;
    });
    // Rows of a transaction of their own that did not commit are gone.
    if (added < rows.size() && !m_Connection.InTransaction())
        added = 0;
    return added;
}

void CBookDatabase::CloseGap(int parentId, int index)
{
    // Closes the hole left at the given Index: siblings 1..4 losing 2 become 1..3, with the old 3
    // and 4 renumbered 2 and 3.
    m_Connection.Prepare("UPDATE Book SET \"Index\" = \"Index\" - 1 WHERE ParentId = ? AND \"Index\" > ?")
        .Bind(1, parentId)
        .Bind(2, index)
        .Execute();
}

bool CBookDatabase::DeleteNode(int id)
{
    return Guarded(false, [&] {
        // Checked before the transaction, so rows 1 to 3 are refused without touching the file.
        CheckSection(id);
        CSqliteTransaction transaction(m_Connection);
        // The row's place is read inside the transaction so that the renumbering and the delete
        // see the same siblings.
        const auto [parent, index] = GetPlace(id);
        CloseGap(parent, index);
        m_Connection.Prepare("DELETE FROM Book WHERE Id = ?").Bind(1, id).Execute();
        transaction.Commit();
        return true;
    });
}

bool CBookDatabase::GetBranchIds(int id, std::vector<int>& ids)
{
    return Guarded(false, [&] {
        CheckSection(id);
        auto rows = m_Connection.Prepare(kBranchIds);
        rows.Bind(1, id);
        while (rows.Step())
            ids.push_back(rows.ColumnInt(0));
        return true;
    });
}

bool CBookDatabase::DeleteBranch(int id)
{
    return Guarded(false, [&] {
        CheckSection(id);
        CSqliteTransaction transaction(m_Connection);
        // The place must be read before the delete removes the row.
        const auto [parent, index] = GetPlace(id);
        CloseGap(parent, index);
        // The recursive query is reused as a subquery, so the whole branch goes in one DELETE
        // statement.
        m_Connection.Prepare(std::string("DELETE FROM Book WHERE Id IN (") + kBranchIds + ")").Bind(1, id).Execute();
        transaction.Commit();
        return true;
    });
}

std::int64_t CBookDatabase::GetOperationMark()
{
    return Guarded(std::int64_t{-1}, [&] {
        auto row = m_Connection.Prepare("PRAGMA user_version");
        return row.Step() ? row.ColumnInt64(0) : std::int64_t{0};
    });
}

bool CBookDatabase::SetOperationMark(std::int64_t mark)
{
    return Guarded(false, [&] {
        // A pragma takes no bound value; the mark is a number this class made text of.
        const std::string sql = "PRAGMA user_version = " + std::to_string(static_cast<std::int32_t>(mark));
        m_Connection.ExecuteScript(sql.c_str());
        return true;
    });
}

bool CBookDatabase::MoveUp(int id)
{
    return Swap(id, -1);
}

bool CBookDatabase::MoveDown(int id)
{
    return Swap(id, +1);
}

// Exchanges the row with its previous (-1) or next (+1) sibling; nothing at either end.
bool CBookDatabase::Swap(int id, int step)
{
    return Guarded(false, [&] {
        CSqliteTransaction transaction(m_Connection);
        const auto [parent, index] = GetPlace(id);
        const int other = index + step;
        // Moving down needs the sibling count; moving up stops at Index 1. At either end nothing
        // changes, yet the call still succeeds.
        if (other >= 1 && (step < 0 || other <= CountChildren(parent))) {
            // Moves the neighbour first, then the row: with Index 2 and step -1, the sibling at 1
            // becomes 2 and the row becomes 1.
            m_Connection.Prepare("UPDATE Book SET \"Index\" = \"Index\" - ?3 WHERE ParentId = ?1 AND \"Index\" = ?2")
                .Bind(1, parent)
                .Bind(2, other)
                .Bind(3, step)
                .Execute();
            m_Connection.Prepare("UPDATE Book SET \"Index\" = \"Index\" + ?2 WHERE Id = ?1")
                .Bind(1, id)
                .Bind(2, step)
                .Execute();
        }
        transaction.Commit();
        return true;
    });
}

bool CBookDatabase::MoveTo(int id, int newParentId)
{
    return Guarded(false, [&] {
        CheckSection(id);
        CSqliteTransaction transaction(m_Connection);
        const auto [parent, index] = GetPlace(id);
        // The target must be row 3 or an existing section, never rows 1 or 2.
        if (!IsTreeNode(newParentId))
            throw CRunException("目标栏目（编号" + std::to_string(newParentId) + "）不存在。");
        // Walk up from the new parent: the moved row must not be among its ancestors.
        std::set<int> seen;
        // The walk stops on reaching a fixed row. Moving 10 under 12 when 12's parent is 10 meets
        // 10 and is refused.
        for (int ancestor = newParentId; IsSection(ancestor); ancestor = GetPlace(ancestor).first) {
            if (ancestor == id)
                throw CRunException("不能把栏目移到它自己或它的下级栏目下面。");
            // An ancestor met twice means ParentId values loop, and the walk would never reach a
            // fixed row.
            if (!seen.insert(ancestor).second)
                throw CRunException("课程数据库的栏目结构有环。");
        }
        // The gap is closed before the new siblings shift; this also holds when the parent is
        // unchanged. Siblings 1, 2, 4 plus the row at 3 become 2, 3, 4 with the row at 1.
        CloseGap(parent, index);
        m_Connection.Prepare("UPDATE Book SET \"Index\" = \"Index\" + 1 WHERE ParentId = ?").Bind(1, newParentId).Execute();
        m_Connection.Prepare("UPDATE Book SET \"Index\" = 1, ParentId = ? WHERE Id = ?")
            .Bind(1, newParentId)
            .Bind(2, id)
            .Execute();
        transaction.Commit();
        return true;
    });
}

bool CBookDatabase::UpdateRow(int id, std::string_view sql, const std::function<void(CSqliteStatement&)>& bind)
{
    return Guarded(false, [&] {
        auto statement = m_Connection.Prepare(sql);
        // Every statement passed here uses ?1 for the Id and ?2 for the time; the caller binds ?3
        // onward.
        statement.Bind(1, id).Bind(2, LocalTimeText());
        bind(statement);
        statement.Execute();
        // An UPDATE counts each row it matches, even when the values stay the same, so zero means
        // only that the Id has no row.
        if (m_Connection.Changes() == 0)
            throw CRunException(MissingRow(id));
        return true;
    });
}

bool CBookDatabase::SetNodeContent(int id, int type, std::string_view path, int openType, std::string_view fileName,
                                   std::string_view comment, std::optional<double> size)
{
    // Without a size, Size is left out of the statement and keeps its stored value.
    return UpdateRow(id,
                     size ? "UPDATE Book SET Type = ?3, Path = ?4, OpenType = ?5, FileName = ?6, Comment = ?7, "
                            "Size = ?8, TimeLastModified = ?2 WHERE Id = ?1"
                          : "UPDATE Book SET Type = ?3, Path = ?4, OpenType = ?5, FileName = ?6, Comment = ?7, "
                            "TimeLastModified = ?2 WHERE Id = ?1",
                     [&](CSqliteStatement& statement) {
                         statement.Bind(3, type).Bind(4, path).Bind(5, openType).Bind(6, fileName).Bind(7, comment);
                         if (size)
                             statement.Bind(8, *size);
                     });
}

bool CBookDatabase::SetTitle(int id, std::string_view title)
{
    std::string stored;
    // Validated in its own Guarded call, so a fixed row or a too-long title fails with its reason
    // before UpdateRow runs.
    const bool valid = Guarded(false, [&] {
        CheckSection(id);
        stored = StoredTitle(title);
        return true;
    });
    return valid && UpdateRow(id, "UPDATE Book SET Title = ?3, TimeLastModified = ?2 WHERE Id = ?1",
                              [&](CSqliteStatement& statement) { statement.Bind(3, stored); });
}

bool CBookDatabase::SetSize(int id, double size)
{
    return UpdateRow(id, "UPDATE Book SET Size = ?3, TimeLastModified = ?2 WHERE Id = ?1",
                     [&](CSqliteStatement& statement) { statement.Bind(3, size); });
}

bool CBookDatabase::SetOpenType(int id, int openType)
{
    return UpdateRow(id, "UPDATE Book SET OpenType = ?3, TimeLastModified = ?2 WHERE Id = ?1",
                     [&](CSqliteStatement& statement) { statement.Bind(3, openType); });
}

bool CBookDatabase::Touch(int id)
{
    return UpdateRow(id, "UPDATE Book SET TimeLastModified = ?2 WHERE Id = ?1", [](CSqliteStatement&) {});
}

bool CBookDatabase::SetFixedTitles(std::string_view school, std::string_view course, std::string_view teacher)
{
    return Guarded(false, [&] {
        CSqliteTransaction transaction(m_Connection);
        // Bound as given, without enciphering: rows 1 to 3 keep plain text.
        const std::string_view titles[] = {school, course, teacher};
        for (int id = SchoolRowId; id <= TeacherRowId; ++id) {
            m_Connection.Prepare("UPDATE Book SET Title = ? WHERE Id = ?")
                .Bind(1, titles[id - SchoolRowId])
                .Bind(2, id)
                .Execute();
            // A missing fixed row throws inside the transaction, so titles already written in this
            // call are rolled back as well.
            if (m_Connection.Changes() == 0)
                throw CRunException(MissingRow(id));
        }
        transaction.Commit();
        return true;
    });
}
