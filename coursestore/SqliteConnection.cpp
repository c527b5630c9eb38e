#include "coursestore/SqliteConnection.h"

#include "coursestore/NoSpaceException.h"
#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

using Tamrovel::COM::CCOMException;

namespace {

// How long a statement waits for a lock another process holds before it fails.
constexpr int BusyTimeoutMs = 2000;

std::int64_t RoundToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return std::llround(value);
}

}  // namespace

std::string CFieldValue::ToString() const
{
    if (auto* text = std::get_if<std::string>(&m_value))
        return *text;
    if (auto* number = std::get_if<std::int64_t>(&m_value))
        return std::to_string(*number);
    if (auto* real = std::get_if<double>(&m_value)) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    return {};
}

std::int64_t CFieldValue::ToInt64() const
{
    if (auto* number = std::get_if<std::int64_t>(&m_value))
        return *number;
    if (auto* real = std::get_if<double>(&m_value))
        return RoundToInt64(*real);
    if (auto* text = std::get_if<std::string>(&m_value)) {
        const char* begin = text->data();
        const char* end = begin + text->size();
        while (begin != end && (*begin == ' ' || *begin == '\t'))
            ++begin;
        double real = 0;
        auto [stop, ec] = std::from_chars(begin, end, real);
        return ec == std::errc() ? RoundToInt64(real) : 0;
    }
    return 0;
}

int CFieldValue::ToInt() const
{
    const std::int64_t value = ToInt64();
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double CFieldValue::ToDouble() const
{
    if (auto* number = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*number);
    if (auto* real = std::get_if<double>(&m_value))
        return *real;
    if (auto* text = std::get_if<std::string>(&m_value)) {
        double real = 0;
        auto [stop, ec] = std::from_chars(text->data(), text->data() + text->size(), real);
        return ec == std::errc() ? real : 0.0;
    }
    return 0.0;
}

CSqliteStatement::CSqliteStatement(CSqliteConnection* connection, sqlite3_stmt* statement, bool* busy)
    : m_pConnection(connection),
      m_pStatement(statement),
      m_pBusy(busy),
      m_nGeneration(connection->m_nGeneration)
{
}

CSqliteStatement::CSqliteStatement(CSqliteStatement&& other) noexcept
    : m_pConnection(other.m_pConnection),
      m_pStatement(other.m_pStatement),
      m_pBusy(other.m_pBusy),
      m_nGeneration(other.m_nGeneration)
{
    other.m_pStatement = nullptr;
}

CSqliteStatement::~CSqliteStatement()
{
    if (!m_pStatement)
        return;
    if (m_pBusy) {
        m_pConnection->GiveBack(m_pStatement, m_pBusy, m_nGeneration);
    } else {
        sqlite3_finalize(m_pStatement);
    }
}

CSqliteStatement& CSqliteStatement::Bind(int index, std::int64_t value)
{
    if (int rc = sqlite3_bind_int64(m_pStatement, index, value); rc != SQLITE_OK)
        m_pConnection->Fail(rc);
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(int index, double value)
{
    if (int rc = sqlite3_bind_double(m_pStatement, index, value); rc != SQLITE_OK)
        m_pConnection->Fail(rc);
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(int index, std::string_view text)
{
    if (int rc = sqlite3_bind_text64(m_pStatement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        rc != SQLITE_OK)
        m_pConnection->Fail(rc);
    return *this;
}

CSqliteStatement& CSqliteStatement::BindNull(int index)
{
    if (int rc = sqlite3_bind_null(m_pStatement, index); rc != SQLITE_OK)
        m_pConnection->Fail(rc);
    return *this;
}

bool CSqliteStatement::Step()
{
    const int rc = sqlite3_step(m_pStatement);
    m_pConnection->FlushCommit(rc == SQLITE_ROW || rc == SQLITE_DONE);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_pConnection->Fail(rc);
}

void CSqliteStatement::Execute()
{
    while (Step()) {
    }
}

bool CSqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_pStatement, column) == SQLITE_NULL;
}

std::int64_t CSqliteStatement::ColumnInt64(int column) const
{
    return ColumnValue(column).ToInt64();
}

int CSqliteStatement::ColumnInt(int column) const
{
    return ColumnValue(column).ToInt();
}

double CSqliteStatement::ColumnDouble(int column) const
{
    return ColumnValue(column).ToDouble();
}

std::string CSqliteStatement::ColumnText(int column) const
{
    if (sqlite3_column_type(m_pStatement, column) == SQLITE_TEXT) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, column));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_pStatement, column)));
    }
    return ColumnValue(column).ToString();
}

CFieldValue CSqliteStatement::ColumnValue(int column) const
{
    switch (sqlite3_column_type(m_pStatement, column)) {
    case SQLITE_INTEGER:
        return CFieldValue::Value(static_cast<std::int64_t>(sqlite3_column_int64(m_pStatement, column)));
    case SQLITE_FLOAT:
        return CFieldValue::Value(sqlite3_column_double(m_pStatement, column));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        auto* data = static_cast<const char*>(sqlite3_column_blob(m_pStatement, column));
        const int size = sqlite3_column_bytes(m_pStatement, column);
        return CFieldValue::Value(std::string(data ? data : "", static_cast<size_t>(size)));
    }
    default:
        return {};
    }
}

CSqliteConnection::~CSqliteConnection()
{
    Close();
}

void CSqliteConnection::Connect(const std::filesystem::path& path, int flags, const char* verb)
{
    Close();
    m_path = path;
    int rc = sqlite3_open_v2(path.c_str(), &m_pDatabase, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = m_pDatabase ? sqlite3_errmsg(m_pDatabase) : sqlite3_errstr(rc);
        Close();
        throw CCOMException(rc, std::string(verb) + "数据库“" + path.string() + "”失败：" + message);
    }
    sqlite3_extended_result_codes(m_pDatabase, 1);
    sqlite3_busy_timeout(m_pDatabase, BusyTimeoutMs);
    sqlite3_commit_hook(m_pDatabase, &CSqliteConnection::OnCommit, this);
    try {
        // The commit is the journal's removal; FlushCommit puts it on the disk, as synchronous
        // EXTRA would inside SQLite, but where the fault seam sees it.
        if (flags & SQLITE_OPEN_READWRITE)
            ExecuteScript("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
        // Reading the schema touches the file: a file that is no database or is locked fails here.
        // It also rolls back what a killed writer left in a hot journal.
        ExecuteScript("PRAGMA schema_version;");
        if (flags & SQLITE_OPEN_READWRITE)
            RemoveDeadJournal();
    } catch (...) {
        Close();
        throw;
    }
}

void CSqliteConnection::RemoveDeadJournal()
{
    // A journal a writer was killed before it began to fill (its header still zero) is no hot
    // journal: SQLite leaves it beside the database until the next write. Once no other
    // connection can write (an exclusive lock) a journal still there is such a one.
    const std::filesystem::path journal = m_path.native() + "-journal";
    struct stat info {};
    if (::lstat(journal.c_str(), &info) != 0)
        return;
    try {
        ExecuteScript("BEGIN EXCLUSIVE;");
    } catch (const std::exception&) {
        // Another program has the database: the journal is its business.
        return;
    }
    if (::lstat(journal.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(journal.c_str()) == 0) {
        try {
            Tamrovel::File::FlushPath(m_path.parent_path());
        } catch (const std::exception&) {
            // Gone from the folder already; a lost removal only brings the dead journal back.
        }
    }
    ExecuteScript("COMMIT;");
}

void CSqliteConnection::Open(const std::filesystem::path& path, bool readOnly)
{
    Connect(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, "打开");
}

void CSqliteConnection::Create(const std::filesystem::path& path)
{
    Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "创建");
}

void CSqliteConnection::Close() noexcept
{
    for (auto& [sql, cached] : m_statements)
        sqlite3_finalize(cached.statement);
    m_statements.clear();
    ++m_nGeneration;
    if (m_pDatabase) {
        sqlite3_close_v2(m_pDatabase);
        m_pDatabase = nullptr;
    }
}

CSqliteStatement CSqliteConnection::Prepare(std::string_view sql)
{
    if (!m_pDatabase)
        throw CCOMException(SQLITE_MISUSE, "数据库没有打开。");
    auto found = m_statements.find(sql);
    if (found != m_statements.end() && !found->second.busy) {
        found->second.busy = true;
        return CSqliteStatement(this, found->second.statement, &found->second.busy);
    }
    sqlite3_stmt* statement = nullptr;
    const bool keep = found == m_statements.end();
    int rc = sqlite3_prepare_v3(m_pDatabase, sql.data(), static_cast<int>(sql.size()),
                                keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
    if (!keep)
        return CSqliteStatement(this, statement, nullptr);
    auto& cached = m_statements.emplace(std::string(sql), CachedStatement{statement, true}).first->second;
    return CSqliteStatement(this, statement, &cached.busy);
}

void CSqliteConnection::GiveBack(sqlite3_stmt* statement, bool* busy, unsigned generation) noexcept
{
    // A statement that outlived Close was finalized with the cache and must not be touched.
    if (generation != m_nGeneration)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    *busy = false;
}

void CSqliteConnection::ExecuteScript(const char* sql)
{
    if (!m_pDatabase)
        throw CCOMException(SQLITE_MISUSE, "数据库没有打开。");
    char* error = nullptr;
    int rc = sqlite3_exec(m_pDatabase, sql, nullptr, nullptr, &error);
    try {
        FlushCommit(rc == SQLITE_OK);
    } catch (...) {
        sqlite3_free(error);
        throw;
    }
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        Fail(rc, message);
    }
}

int CSqliteConnection::OnCommit(void* connection)
{
    auto* self = static_cast<CSqliteConnection*>(connection);
    self->m_bCommitting = true;
    Tamrovel::Fault::Step(Tamrovel::Fault::Op::Commit, self->m_path.native());
    return 0;
}

void CSqliteConnection::FlushCommit(bool succeeded)
{
    if (!m_bCommitting)
        return;
    m_bCommitting = false;
    // A commit that failed leaves its transaction open or rolled back: nothing new to flush.
    if (!succeeded || !sqlite3_get_autocommit(m_pDatabase))
        return;
    Tamrovel::Fault::Step(Tamrovel::Fault::Op::Committed, m_path.native());
    try {
        Tamrovel::File::FlushPath(m_path.parent_path());
    } catch (const Tamrovel::File::CFileException& error) {
        if (Tamrovel::File::IsNoSpace(error.Error()))
            throw CCOMException(SQLITE_FULL, CNoSpaceException(m_path.parent_path()).Message());
        throw CCOMException(SQLITE_IOERR_DIR_FSYNC, "数据库“" + m_path.string() + "”操作失败：" + error.what());
    }
}

std::int64_t CSqliteConnection::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_pDatabase);
}

int CSqliteConnection::Changes() const
{
    return sqlite3_changes(m_pDatabase);
}

void CSqliteConnection::Fail(int code) const
{
    Fail(code, m_pDatabase ? sqlite3_errmsg(m_pDatabase) : sqlite3_errstr(code));
}

void CSqliteConnection::Fail(int code, const std::string& message) const
{
    // A full disk is told as every other write that lacks space is, with the folder to free:
    // SQLite's own words name neither. Its code is SQLITE_FULL, however SQLite saw it.
    const int primary = code & 0xff;
    const int system = m_pDatabase && primary == SQLITE_IOERR ? sqlite3_system_errno(m_pDatabase) : 0;
    if (primary == SQLITE_FULL || Tamrovel::File::IsNoSpace(system))
        throw CCOMException(SQLITE_FULL, CNoSpaceException(m_path.parent_path()).Message());
    throw CCOMException(code, "数据库“" + m_path.string() + "”操作失败：" + message);
}

bool CSqliteConnection::InTransaction() const
{
    return m_pDatabase && !sqlite3_get_autocommit(m_pDatabase);
}

// The statements come from the connection's cache: an edit inside a batch pays no parsing for its
// savepoint.
CSqliteTransaction::CSqliteTransaction(CSqliteConnection& connection, Kind kind)
    : m_connection(connection),
      m_nGeneration(connection.m_nGeneration)
{
    if (!m_connection.InTransaction()) {
        m_connection.Prepare(kind == Kind::Read ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE").Execute();
        m_scope = Scope::Transaction;
    } else if (kind == Kind::Write) {
        m_connection.Prepare("SAVEPOINT edit").Execute();
        m_scope = Scope::Savepoint;
    }
}

CSqliteTransaction::~CSqliteTransaction()
{
    if (m_bDone || m_scope == Scope::None || m_nGeneration != m_connection.m_nGeneration)
        return;
    try {
        if (m_scope == Scope::Savepoint) {
            m_connection.Prepare("ROLLBACK TO edit").Execute();
            m_connection.Prepare("RELEASE edit").Execute();
        } else if (m_connection.InTransaction()) {
            m_connection.Prepare("ROLLBACK").Execute();
        }
    } catch (...) {
    }
}

void CSqliteTransaction::Commit()
{
    if (m_bDone)
        return;
    if (m_nGeneration != m_connection.m_nGeneration)
        throw CCOMException(SQLITE_ABORT, "数据库在事务结束前已关闭，事务中的修改没有保存。");
    // The connection's commit hook and FlushCommit mark the commit for the fault seam and put it
    // on the disk.
    if (m_scope != Scope::None)
        m_connection.Prepare(m_scope == Scope::Savepoint ? "RELEASE edit" : "COMMIT").Execute();
    m_bDone = true;
}
