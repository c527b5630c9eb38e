#pragma once
// A read-only view of one course's section tree (the table Book of a KTCourse.mdb; its rules are
// in BookDatabase.h): the children of a row in their order, a row's content columns, the titles
// in clear. It opens any copy of the database (the course's own, a composer's working copy)
// read-only and never writes to it, so the composers, the package builders and a tree view can
// share one way of reading a course.
//
// Failures are thrown as Tamrovel::CRunException (Open: "对不起，无法打开数据库！" with the
// reason; a query: SQLite's text). A title that does not decipher is no failure: the row says so
// (CourseTreeRow::TitleIsText) and its text shows U+FFFD for what is not text.
//
// One thread at a time per object.

#include "coursestore/SqliteConnection.h"
#include "coursestore/TitleCipher.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// One row of Book as the reader gives it.
struct CourseTreeRow {
    int Id = -1;  // -1: no such row
    int ParentId = 0;
    int Index = 0;
    std::string Title;  // in clear: the fixed rows as stored, a section's deciphered
    bool TitleIsText = true;
    int Type = -1;  // NodeContentType; a NULL column reads as -1 (no content)
    bool PathIsNull = true;
    std::string Path;  // stored form ("\" separators); "" when NULL
    int OpenType = 0;
    double Size = 0;
    std::string FileName;
    std::string Comment;
    std::string TimeLastModified;  // as stored (ParseBookTime reads it)
    int ChildCount = 0;            // rows whose ParentId is this Id
};

class CCourseTreeReader {
public:
    // The titles are deciphered with the given key (the course's CTitleCipher).
    CCourseTreeReader(std::filesystem::path path, const CTitleCipher& cipher);
    // The key made from the settings' province and school name and the course Id.
    CCourseTreeReader(std::filesystem::path path, int province, std::string_view schoolName, long courseId);
    CCourseTreeReader(const CCourseTreeReader&) = delete;
    CCourseTreeReader& operator=(const CCourseTreeReader&) = delete;

    // Opens the file read-only; it must exist and hold the Book table.
    void Open();
    void Close() noexcept;
    bool IsOpen() const { return m_connection.IsOpen(); }
    const std::filesystem::path& GetDatabasePath() const { return m_path; }

    // One row; Id -1 when there is none.
    CourseTreeRow GetRow(int id);
    // The children of a row in their order ([Index], then Id for equal indexes).
    std::vector<CourseTreeRow> GetChildren(int parentId);
    // The Ids of the children of every row that has any, each list in the children's order: the
    // whole tree's shape in one query, for a caller that holds the rows already (GetSections).
    std::unordered_map<int, std::vector<int>> GetChildIds();
    // The sections (every row but the fixed ones) in Id order.
    std::vector<CourseTreeRow> GetSections();
    // Number of sections.
    int CountSections();
    // The root and every section below it: the rows the tree reaches from the root.
    std::unordered_set<int> FindReachable();
    // Loops in the parent links: each the Ids of one loop, starting at its lowest Id and
    // following the parent links. Their rows and the rows below them cannot be reached from
    // the root. Rows whose chain ends at a missing parent are no loop.
    std::vector<std::vector<int>> FindCycles();
    // Sections cut off from the root without a loop, in Id order: rows whose ParentId names no
    // row (or a fixed row other than the root), and the rows below them. Like the loops' rows
    // they cannot be reached from the root; rows in or below a loop are FindCycles's.
    std::vector<int> FindUnreachable();

    // A read transaction for as long as the guard lasts: the queries inside it see one state of
    // the file, and SQLite takes its lock once instead of once a query. Writers wait while it
    // lasts.
    CSqliteTransaction Reading();

private:
    CourseTreeRow ReadRow(const CSqliteStatement& statement) const;
    // The sections' Ids in order, and the parent of each.
    std::pair<std::vector<int>, std::unordered_map<int, int>> ReadParentLinks();
    CSqliteConnection& Connection();

    std::filesystem::path m_path;
    CTitleCipher m_cipher;
    CSqliteConnection m_connection;
};
