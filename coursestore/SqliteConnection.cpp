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
#include <utility>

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
        const int code = m_pDatabase ? sqlite3_extended_errcode(m_pDatabase) : rc;
        const int system = m_pDatabase ? sqlite3_system_errno(m_pDatabase) : 0;
        Close();
        Fail(code, system, verb);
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
    const int rc = sqlite3_exec(m_pDatabase, sql, nullptr, nullptr, nullptr);
    FlushCommit(rc == SQLITE_OK);
    if (rc != SQLITE_OK)
        Fail(rc);
}

int CSqliteConnection::OnCommit(void* connection)
{
    auto* self = static_cast<CSqliteConnection*>(connection);
    self->m_bCommitting = true;
    self->m_nCommitRefused = Tamrovel::Fault::Step(Tamrovel::Fault::Op::Commit, self->m_path.native());
    return self->m_nCommitRefused != 0 ? 1 : 0;
}

void CSqliteConnection::FlushCommit(bool succeeded)
{
    if (!m_bCommitting)
        return;
    m_bCommitting = false;
    // A commit refused for lack of space was rolled back: the call fails as a full disk does.
    if (const int refused = std::exchange(m_nCommitRefused, 0))
        Fail(SQLITE_FULL, refused);
    // A commit that failed leaves its transaction open or rolled back: nothing new to flush.
    if (!succeeded || !sqlite3_get_autocommit(m_pDatabase))
        return;
    Tamrovel::Fault::Step(Tamrovel::Fault::Op::Committed, m_path.native());
    try {
        Tamrovel::File::FlushPath(m_path.parent_path());
    } catch (const Tamrovel::File::CFileException& error) {
        Fail(SQLITE_IOERR_DIR_FSYNC, error.Error());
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

void CSqliteConnection::Fail(int code, int systemError, const char* verb) const
{
    // The system's cause of a failure to read, write or open a file, as SQLite met it.
    const int primary = code & 0xff;
    if (systemError == 0 && m_pDatabase && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
        systemError = sqlite3_system_errno(m_pDatabase);
    // A full disk is told as every other write that lacks space is, with the folder to free. Its
    // code is SQLITE_FULL, however SQLite saw it.
    if (primary == SQLITE_FULL || Tamrovel::File::IsNoSpace(systemError))
        throw CCOMException(SQLITE_FULL, CNoSpaceException(m_path.parent_path()).Message());
    std::string reason = SqliteFailureReason(code, systemError);
    // A trigger's refusal is the database's own text, not SQLite's: it names what was refused.
    if (code == SQLITE_CONSTRAINT_TRIGGER && m_pDatabase)
        reason += std::string("（") + sqlite3_errmsg(m_pDatabase) + "）";
    throw CCOMException(code, "数据库“" + m_path.string() + "”" + verb + "失败：" + reason);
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

std::string SqliteFailureReason(int code, int systemError)
{
    // The cause the system gave, where a file could not be read, written or opened.
    const std::string cause = systemError != 0 ? "（" + Tamrovel::GetSystemErrorText(systemError) + "）" : "";
    switch (code) {
    case SQLITE_READONLY_DBMOVED:
        return "课程文件夹在课程打开以后被移动、改名或删除了，修改无法保存。请关闭课程后从新的位置重新打开。";
    case SQLITE_READONLY_DIRECTORY:
        return "数据库所在的文件夹不能写入（只读，或您没有写入的权限）。";
    case SQLITE_CONSTRAINT_TRIGGER:
        return "数据库拒绝了这项修改";
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_FSYNC:
        return "无法把数据库的修改写入磁盘" + cause + "。";
    }
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return "数据库文件不能写入（只读，或您没有写入的权限）。";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "没有访问数据库的权限。";
    case SQLITE_CANTOPEN:
        return "无法打开数据库文件（文件不存在、不能访问，或其所在文件夹不能写入）" + cause + "。";
    case SQLITE_IOERR:
        return "读写数据库文件时出错" + cause + "。";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "数据库正被其他程序使用，请关闭使用该课程的其他程序后重试。";
    case SQLITE_CORRUPT:
        return "数据库文件已损坏。";
    case SQLITE_NOTADB:
        return "文件不是课程数据库。";
    case SQLITE_NOMEM:
        return "内存不足。";
    case SQLITE_FULL:
        return "磁盘空间不足。";
    case SQLITE_TOOBIG:
        return "要写入的数据太大。";
    case SQLITE_CONSTRAINT:
        return "要写入的数据与数据库中已有的记录冲突。";
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return "要写入的数据与数据库的格式不符。";
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
        return "数据库的结构与程序要求的不符（可能不是本程序的课程数据库）。";
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return "操作被中止，修改没有保存。";
    case SQLITE_MISUSE:
        return "数据库没有打开。";
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
        return "数据库所在的文件系统不支持程序需要的文件锁或大文件。";
    }
    return "数据库出错（错误代码 " + std::to_string(code) + "）。";
}
