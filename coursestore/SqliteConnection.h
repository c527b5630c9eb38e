#pragma once
// A small layer over SQLite for the course database and the composers' working copies: statements
// bind their values, prepared statements are kept per connection, and a transaction rolls back
// unless committed (CSqliteTransaction, the one transaction guard). Failures are raised as
// Tamrovel::COM::CCOMException carrying SQLite's code and the reason in Chinese (SQLite's own
// English is never shown).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// One column value: empty when there was no row, no value (NULL) or the query failed.
class CFieldValue {
public:
    using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

    CFieldValue() = default;
    CFieldValue(Value value) : m_value(std::move(value)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    const Value& Get() const { return m_value; }
    // Text as it stands, numbers in the C locale; "" when empty.
    std::string ToString() const;
    // Numbers rounded to the nearest integer, text read as a decimal number; 0 when empty or
    // when the text is no number. 32-bit results are clamped to the 32-bit range.
    std::int64_t ToInt64() const;
    int ToInt() const;
    double ToDouble() const;

private:
    Value m_value;
};

class CSqliteConnection;

// A prepared statement borrowed from its connection; reset and given back when destroyed.
class CSqliteStatement {
public:
    CSqliteStatement(CSqliteStatement&& other) noexcept;
    CSqliteStatement& operator=(CSqliteStatement&&) = delete;
    ~CSqliteStatement();

    // Parameters are numbered from 1 as they stand in the SQL text.
    CSqliteStatement& Bind(int index, std::int64_t value);
    CSqliteStatement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    CSqliteStatement& Bind(int index, double value);
    CSqliteStatement& Bind(int index, std::string_view text);
    CSqliteStatement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    CSqliteStatement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    CSqliteStatement& BindNull(int index);

    // Advances to the next row: true while there is one. A statement that writes returns false.
    bool Step();
    // Runs a statement that returns no rows.
    void Execute();

    // Columns of the current row, numbered from 0.
    bool IsNull(int column) const;
    std::int64_t ColumnInt64(int column) const;
    int ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    CFieldValue ColumnValue(int column) const;

private:
    friend class CSqliteConnection;
    // busy: the cache's flag of a cached statement, null for one of its own.
    CSqliteStatement(CSqliteConnection* connection, sqlite3_stmt* statement, bool* busy);

    CSqliteConnection* m_pConnection;
    sqlite3_stmt* m_pStatement;
    bool* m_pBusy;
    unsigned m_nGeneration = 0;
};

class CSqliteConnection {
public:
    CSqliteConnection() = default;
    ~CSqliteConnection();
    CSqliteConnection(const CSqliteConnection&) = delete;
    CSqliteConnection& operator=(const CSqliteConnection&) = delete;

    // Opens an existing database file (never creates one) with rollback journal (DELETE mode) and
    // a short wait for locks held by other processes. Every commit of a writing connection is on
    // the disk when the call that made it returns: SQLite (synchronous FULL) has flushed the
    // database file before it commits by removing the journal, and the connection then flushes
    // the database's folder, which holds that removal. A flush that fails is the call's failure.
    void Open(const std::filesystem::path& path, bool readOnly = false);
    // Creates or opens a file for writing (tools that build databases).
    void Create(const std::filesystem::path& path);
    void Close() noexcept;
    bool IsOpen() const { return m_pDatabase != nullptr; }
    sqlite3* Handle() const { return m_pDatabase; }

    // The statement for this SQL text, prepared once per connection.
    CSqliteStatement Prepare(std::string_view sql);
    // Runs SQL text without parameters (schema scripts, pragmas); several statements allowed.
    void ExecuteScript(const char* sql);
    std::int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;

    // True while a transaction is open on the connection.
    bool InTransaction() const;

    // The one way a failure is raised: CCOMException with the code and "数据库“<path>”<verb>失败："
    // followed by the reason in Chinese (SqliteFailureReason); a full disk (SQLITE_FULL, or a
    // system cause of a full disk, given or as SQLite saw it) with the code SQLITE_FULL and the
    // text of CNoSpaceException for the database's folder.
    [[noreturn]] void Fail(int code, int systemError = 0, const char* verb = "操作") const;

private:
    friend class CSqliteStatement;
    friend class CSqliteTransaction;
    void Connect(const std::filesystem::path& path, int flags, const char* verb);
    // SQLite's commit hook: a transaction that wrote is about to commit (a step of the fault seam,
    // which may refuse it for lack of space: SQLite then rolls it back).
    static int OnCommit(void* connection);
    // After each call into SQLite: a commit it made is put on the disk (the seam's Committed step,
    // then the flush of the folder); a commit the seam refused fails as a full disk.
    void FlushCommit(bool succeeded);
    void RemoveDeadJournal();
    void GiveBack(sqlite3_stmt* statement, bool* busy, unsigned generation) noexcept;

    struct CachedStatement {
        sqlite3_stmt* statement;
        bool busy;  // handed out and not yet given back
    };

    sqlite3* m_pDatabase = nullptr;
    std::filesystem::path m_path;
    // Set by OnCommit until the call that commits returns; the system cause when the seam refused
    // the commit.
    bool m_bCommitting = false;
    int m_nCommitRefused = 0;
    // One lookup per Prepare; map nodes stay in place, so a statement keeps its flag's address.
    std::map<std::string, CachedStatement, std::less<>> m_statements;
    // Counts Close calls, so a statement handed out before one is never given back after it.
    unsigned m_nGeneration = 0;
};

// Why SQLite failed, in Chinese, for a teacher: the result code (extended codes where they say
// more, as a course folder moved while open), with the system's text for the cause of an I/O
// failure when one is known.
std::string SqliteFailureReason(int code, int systemError = 0);

// The one transaction guard: what is written while it lasts is kept only when Commit runs, and
// rolled back when it ends otherwise (also while an exception unwinds). A caller that keeps
// partial work after a failure commits it explicitly.
//
// Write: BEGIN IMMEDIATE, so the write lock is taken at once. Read: BEGIN DEFERRED, so the reads
// inside see one state of the file and SQLite locks it once instead of once a query; other
// programs wait to write while it lasts. Inside an open transaction a write guard becomes a
// savepoint, so an edit rolls back only its own rows within a batch, and a read guard does
// nothing (the open transaction already reads one state). A guard whose connection was closed
// meanwhile has nothing left to end: the close rolled it back.
class CSqliteTransaction {
public:
    enum class Kind { Write, Read };

    // Throws CCOMException when the transaction cannot begin.
    explicit CSqliteTransaction(CSqliteConnection& connection, Kind kind = Kind::Write);
    ~CSqliteTransaction();
    CSqliteTransaction(const CSqliteTransaction&) = delete;
    CSqliteTransaction& operator=(const CSqliteTransaction&) = delete;
    // Keeps what was written; throws CCOMException when it cannot, and the guard's end then rolls
    // it back.
    void Commit();

private:
    enum class Scope { None, Transaction, Savepoint };

    CSqliteConnection& m_connection;
    unsigned m_nGeneration;
    Scope m_scope = Scope::None;
    bool m_bDone = false;
};
