/*
 * Reads the Book table of one course database through a read-only SQLite connection and turns its
 * rows into CourseTreeRow values. Open must succeed before any query, since every query asks
 * Connection(), which throws while no connection is open. ReadRow reads the twelve columns that
 * RowColumns lists, and deciphers the title only for section rows. FindReachable, FindCycles and
 * FindUnreachable all start from the parent links that ReadParentLinks reads in one pass, and then
 * walk them in memory without further queries. Reading gives a transaction guard under which
 * several of these calls see one state of the file.
 */
#include "coursestore/CourseTreeReader.h"

#include "coursestore/BookDatabase.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <unordered_map>

using Tamrovel::CRunException;

namespace {

// The columns of a CourseTreeRow, in ReadRow's order; b is the row, its children counted beside
// (or 0 in their place, for a caller that counts them itself).
const std::string& RowColumns(bool countChildren = true)
{
    // The order here must match ReadRow's column indexes 0 to 10, with the child count at 11; each
    // string ends after FROM, so callers append only their WHERE and ORDER BY.
    static const std::string row = "b.Id, b.ParentId, b.\"Index\", b.Title, b.Type, b.Path, b.OpenType, b.Size, b.FileName, b.Comment, "
                                   "b.TimeLastModified, ";
    // A correlated count runs once for each selected row. The uncounted form puts 0 at column 11,
    // so ReadRow still finds twelve columns.
    static const std::string counted = row + "(SELECT COUNT(*) FROM Book c WHERE c.ParentId = b.Id) FROM Book b ";
    static const std::string uncounted = row + "0 FROM Book b ";
    return countChildren ? counted : uncounted;
}

}  // namespace

CCourseTreeReader::CCourseTreeReader(std::filesystem::path path, const CTitleCipher& cipher)
    : m_path(std::move(path)),
      m_cipher(cipher)
{
}

CCourseTreeReader::CCourseTreeReader(std::filesystem::path path, int province, std::string_view schoolName, long courseId)
    : m_path(std::move(path)),
      m_cipher(province, schoolName, courseId)
{
}

void CCourseTreeReader::Open()
{
    // Closing first means a second Open drops the earlier connection instead of keeping it.
    m_connection.Close();
    try {
        m_connection.Open(m_path, true);
        // Every column the reader uses must be there.
        m_connection.Prepare("SELECT " + RowColumns() + "WHERE b.Id = ?").Bind(1, CBookDatabase::RootId).Step();
    } catch (const std::exception& e) {
        // Closing here keeps IsOpen false after a failed open or a failed probe. The exception's
        // own text follows the fixed message.
        m_connection.Close();
        throw CRunException(std::string("对不起，无法打开数据库！") + e.what());
    }
}

void CCourseTreeReader::Close() noexcept
{
    m_connection.Close();
}

CSqliteConnection& CCourseTreeReader::Connection()
{
    if (!m_connection.IsOpen())
        throw CRunException("课程数据库没有打开。");
    return m_connection;
}

CourseTreeRow CCourseTreeReader::ReadRow(const CSqliteStatement& statement) const
{
    CourseTreeRow row;
    row.Id = statement.ColumnInt(0);
    row.ParentId = statement.ColumnInt(1);
    row.Index = statement.ColumnInt(2);
    // Only section rows carry a ciphered title. When DecryptTitle finds no text, TitleIsText
    // becomes false and the row is still returned.
    if (CBookDatabase::IsSection(row.Id)) {
        CTitleCipher::Title title = m_cipher.DecryptTitle(statement.ColumnText(3));
        row.Title = std::move(title.Text);
        row.TitleIsText = title.IsText;
    } else {
        row.Title = statement.ColumnText(3);
    }
    row.Type = statement.IsNull(4) ? -1 : statement.ColumnInt(4);
    // The NULL test is kept apart because Path itself cannot tell NULL from an empty string.
    row.PathIsNull = statement.IsNull(5);
    row.Path = statement.ColumnText(5);
    row.OpenType = statement.ColumnInt(6);
    row.Size = statement.ColumnDouble(7);
    row.FileName = statement.ColumnText(8);
    row.Comment = statement.ColumnText(9);
    row.TimeLastModified = statement.ColumnText(10);
    row.ChildCount = statement.ColumnInt(11);
    return row;
}

CourseTreeRow CCourseTreeReader::GetRow(int id)
{
    // With no matching row Step returns false, and the default row (Id -1) is returned.
    static const std::string sql = "SELECT " + RowColumns() + "WHERE b.Id = ?1";
    auto statement = Connection().Prepare(sql);
    statement.Bind(1, id);
    return statement.Step() ? ReadRow(statement) : CourseTreeRow();
}

std::vector<CourseTreeRow> CCourseTreeReader::GetChildren(int parentId)
{
    static const std::string sql = "SELECT " + RowColumns() + "WHERE b.ParentId = ?1 ORDER BY " +
                                   std::string(CBookDatabase::ChildOrder);
    auto statement = Connection().Prepare(sql);
    statement.Bind(1, parentId);
    std::vector<CourseTreeRow> children;
    while (statement.Step())
        children.push_back(ReadRow(statement));
    return children;
}

std::unordered_map<int, std::vector<int>> CCourseTreeReader::GetChildIds()
{
    // Rows arrive sorted by parent and then in child order, so each push_back extends a list in
    // the children's own order.
    static const std::string sql = "SELECT Id, ParentId FROM Book ORDER BY ParentId ASC, " +
                                   std::string(CBookDatabase::ChildOrder);
    auto statement = Connection().Prepare(sql);
    std::unordered_map<int, std::vector<int>> children;
    while (statement.Step())
        children[statement.ColumnInt(1)].push_back(statement.ColumnInt(0));
    return children;
}

std::vector<CourseTreeRow> CCourseTreeReader::GetSections()
{
    // Every row at once: the children of all of them counted in one grouped pass over the
    // index, not by a count for each row.
    std::unordered_map<int, int> childCounts;
    auto counts = Connection().Prepare("SELECT ParentId, COUNT(*) FROM Book GROUP BY ParentId");
    while (counts.Step())
        childCounts.emplace(counts.ColumnInt(0), counts.ColumnInt(1));
    static const std::string sql = "SELECT " + RowColumns(false) + "WHERE b.Id > ?1 ORDER BY b.Id ASC";
    auto statement = Connection().Prepare(sql);
    // Rows with an Id above FixedRowCount are the sections.
    statement.Bind(1, CBookDatabase::FixedRowCount);
    std::vector<CourseTreeRow> sections;
    // The extra count is only a capacity hint, and max keeps a negative result from becoming a
    // huge size_t.
    sections.reserve(static_cast<size_t>(std::max(CountSections(), 0)));
    while (statement.Step()) {
        CourseTreeRow& row = sections.emplace_back(ReadRow(statement));
        const auto count = childCounts.find(row.Id);
        row.ChildCount = count == childCounts.end() ? 0 : count->second;
    }
    return sections;
}

int CCourseTreeReader::CountSections()
{
    auto statement = Connection().Prepare("SELECT COUNT(*) FROM Book WHERE Id > ?1");
    statement.Bind(1, CBookDatabase::FixedRowCount);
    return statement.Step() ? statement.ColumnInt(0) : 0;
}

std::pair<std::vector<int>, std::unordered_map<int, int>> CCourseTreeReader::ReadParentLinks()
{
    std::unordered_map<int, int> parents;
    std::vector<int> ids;
    auto statement = Connection().Prepare("SELECT Id, ParentId FROM Book WHERE Id > ?1 ORDER BY Id ASC");
    statement.Bind(1, CBookDatabase::FixedRowCount);
    while (statement.Step()) {
        ids.push_back(statement.ColumnInt(0));
        parents.emplace(ids.back(), statement.ColumnInt(1));
    }
    return {std::move(ids), std::move(parents)};
}

std::unordered_set<int> CCourseTreeReader::FindReachable()
{
    // ids holds sections only, but the children lists are keyed by parent. That lets the root's
    // children sit under RootId, and rows whose parent is missing sit under a key the walk never
    // visits.
    const auto [ids, parents] = ReadParentLinks();
    std::unordered_map<int, std::vector<int>> children;
    for (const int id : ids)
        children[parents.at(id)].push_back(id);
    // A row reached once is not walked again, so loops below the root end the walk too.
    std::unordered_set<int> reached{CBookDatabase::RootId};
    std::vector<int> pending{CBookDatabase::RootId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        for (const int child : children[id])
            if (reached.insert(child).second)
                pending.push_back(child);
    }
    return reached;
}

std::vector<std::vector<int>> CCourseTreeReader::FindCycles()
{
    auto [ids, parents] = ReadParentLinks();
    // Each row is walked up once: a chain that meets a row of its own walk has found a loop.
    enum class Mark { Unseen, OnWalk, Done };
    std::unordered_map<int, Mark> marks;
    std::vector<std::vector<int>> cycles;
    for (const int start : ids) {
        std::vector<int> walk;
        int id = start;
        // The walk climbs while the row is a section not yet marked. It stops at a non-section
        // parent (the root, another fixed row or an absent row) or at a row already marked.
        while (parents.count(id) && marks[id] == Mark::Unseen) {
            marks[id] = Mark::OnWalk;
            walk.push_back(id);
            id = parents[id];
        }
        // Meeting OnWalk means a loop inside this walk; meeting Done means an earlier walk already
        // settled that row. Example: 7 has parent 5 and 5 has parent 7. Starting at 5, the walk is
        // [5,7], id returns to 5 (OnWalk), and the loop is [5,7].
        if (parents.count(id) && marks[id] == Mark::OnWalk) {
            std::vector<int> cycle(std::find(walk.begin(), walk.end(), id), walk.end());
            // The loop starts at its lowest Id. Once a walk is done its rows are Done, so the same
            // loop is never reported twice.
            std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
            cycles.push_back(std::move(cycle));
        }
        for (const int seen : walk)
            marks[seen] = Mark::Done;
    }
    return cycles;
}

std::vector<int> CCourseTreeReader::FindUnreachable()
{
    const auto [ids, parents] = ReadParentLinks();
    // Each row is walked up once; every row of a walk shares where its chain ends.
    enum class End { Unknown, OnWalk, Root, Loop, Missing };
    std::unordered_map<int, End> ends;
    std::vector<int> unreachable;
    for (const int start : ids) {
        std::vector<int> walk;
        int id = start;
        End end = End::Unknown;
        while (end == End::Unknown) {
            const auto parent = parents.find(id);
            if (parent == parents.end()) {
                // Sections are the only keys in parents. An id missing from parents therefore ends
                // at the root only when it is RootId; any other such id is a fixed row or an
                // absent row.
                end = id == CBookDatabase::RootId ? End::Root : End::Missing;
                break;
            }
            End& mark = ends[id];
            if (mark != End::Unknown) {
                // Meeting this walk's own row means a loop. A row from an earlier walk passes on
                // the end it already recorded.
                end = mark == End::OnWalk ? End::Loop : mark;
                break;
            }
            mark = End::OnWalk;
            walk.push_back(id);
            id = parent->second;
        }
        for (const int seen : walk)
            ends[seen] = end;
        if (end == End::Missing)
            unreachable.push_back(start);
    }
    return unreachable;
}

CSqliteTransaction CCourseTreeReader::Reading()
{
    // The transaction lasts only while the returned guard lives; queries made after it is gone are
    // outside it.
    return CSqliteTransaction(Connection(), CSqliteTransaction::Kind::Read);
}
