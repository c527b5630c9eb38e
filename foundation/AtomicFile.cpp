#include "foundation/AtomicFile.h"

#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/FolderOps.h"
#include "foundation/ProgramFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

constexpr std::string_view kTempTag = ".tmp";
// The longest file name.
constexpr size_t kNameMax = 255;

bool IsDigits(std::string_view text, size_t maxDigits)
{
    return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsLowerHex8(std::string_view text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The lock held on a temporary file while it is written tells a running writer on any host
// from a killed one (RemoveOrphanedTempFiles). False when the name no longer leads to the file
// once locked; a file system without locks keeps the file unlocked, which cleaners leave alone.
bool HoldLock(int fd, const fs::path& path)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return true;
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

fs::path MakeTempFilePath(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[48];
    snprintf(suffix, sizeof suffix, "%.*s%d.%u.%08x", static_cast<int>(kTempTag.size()), kTempTag.data(),
             static_cast<int>(getpid()), counter.fetch_add(1), static_cast<unsigned>(random()));
    // A long target name is cut (never the suffix, which tells our temporaries apart).
    std::string name = target.filename().string();
    const size_t room = kNameMax - 1 - std::strlen(suffix);
    if (name.size() > room)
        name.resize(room);
    return target.parent_path() / ("." + name + suffix);
}

namespace {

// The parts of a name MakeTempFilePath gives: where its tag starts, and the writer.
struct TempName {
    size_t tagAt = 0;
    pid_t writer = 0;
};

std::optional<TempName> ParseTempName(std::string_view name)
{
    // From the end: 8 hex digits, the counter, the tag with the process id.
    constexpr auto npos = std::string_view::npos;
    if (name.size() < 2 || name.front() != '.')
        return std::nullopt;
    const size_t hexDot = name.rfind('.');
    const size_t counterDot = hexDot == npos || hexDot == 0 ? npos : name.rfind('.', hexDot - 1);
    const size_t tagAt = counterDot == npos || counterDot == 0 ? npos : name.rfind(kTempTag, counterDot - 1);
    if (tagAt == npos || tagAt == 0 || !IsLowerHex8(name.substr(hexDot + 1)) ||
        !IsDigits(name.substr(counterDot + 1, hexDot - counterDot - 1), 10))
        return std::nullopt;
    const std::string_view pidText = name.substr(tagAt + kTempTag.size(), counterDot - tagAt - kTempTag.size());
    if (!IsDigits(pidText, 9))
        return std::nullopt;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(pidText)));
    return pid > 0 ? std::optional<TempName>(TempName{tagAt, pid}) : std::nullopt;
}

}  // namespace

std::optional<pid_t> TempFileWriter(std::string_view name)
{
    const std::optional<TempName> parsed = ParseTempName(name);
    return parsed ? std::optional<pid_t>(parsed->writer) : std::nullopt;
}

bool IsTempFileOf(std::string_view name, const fs::path& target)
{
    const std::optional<TempName> parsed = ParseTempName(name);
    if (!parsed)
        return false;
    // The target's name, or its start where MakeTempFilePath cut it to fit.
    const std::string targetName = target.filename().string();
    const std::string_view kept = name.substr(1, parsed->tagAt - 1);
    return kept == targetName || (name.size() == kNameMax && std::string_view(targetName).starts_with(kept));
}

namespace {

// The file a write of path replaces: a link keeps pointing where it did, so the file it names.
fs::path ReplacedFile(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec))
        if (fs::path resolved = fs::weakly_canonical(path, ec); !ec)
            return resolved;
    return path;
}

}  // namespace

CAtomicFile::CAtomicFile(fs::path target, Flush flush) : m_target(ReplacedFile(target)), m_flush(flush)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = MakeTempFilePath(m_target);
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        if (HoldLock(m_fd, m_temp)) {
            Fault::Note(Fault::Op::Write, m_temp.native());
            return;
        }
        // A cleaner elsewhere took the new name away before the lock: start again.
        ::close(m_fd);
        m_fd = -1;
    }
    const int error = errno;
    throw CFileException(std::error_code(error, std::generic_category()), "无法写入文件 %s ！", m_target.c_str());
}

CAtomicFile::~CAtomicFile()
{
    // Removed before it is closed: the lock lasts as long as the name.
    if (!m_committed)
        ::unlink(m_temp.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
}

void CAtomicFile::Fail(int error)
{
    throw CFileException(std::error_code(error, std::generic_category()), "无法写入文件 %s ！", m_target.c_str());
}

void CAtomicFile::Write(std::string_view bytes)
{
    if (const int full = Fault::Step(Fault::Op::Write, m_temp.native()))
        Fail(full);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void CAtomicFile::Commit(bool replace)
{
    struct stat old;
    if (m_mode >= 0)
        ::fchmod(m_fd, static_cast<mode_t>(m_mode));
    else if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    if (m_flush == Flush::Yes) {
        if (Fault::Flushing(m_temp.native()) != 0 || ::fsync(m_fd) != 0)
            Fail(errno);
        Fault::Note(Fault::Op::Flush, m_temp.native());
    }
    // The close reports late write errors (a network file system's); a second descriptor of the
    // same open file keeps the lock until the temporary's name is gone.
    const int held = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        Fail(errno);
    const int closeError = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = held;
    if (closeError != 0)
        Fail(closeError);
    if (replace) {
        if (!TryRename(m_temp, m_target))
            Fail(errno);
    } else {
        // A hard link fails when the name is taken, so an existing target is never replaced.
        Fault::Step(Fault::Op::Link, m_temp.native(), m_target.native());
        if (::link(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(errno);
        ::unlink(m_temp.c_str());
        Fault::Note(Fault::Op::Remove, m_temp.native());
    }
    m_committed = true;
    ::close(m_fd);
    m_fd = -1;
}

CKeptName::CKeptName(const fs::path& path, const fs::path& folder) : m_path(ReplacedFile(path))
{
    struct stat info {};
    if (::lstat(m_path.c_str(), &info) != 0) {
        m_bReady = errno == ENOENT;
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path second = MakeTempFilePath(folder / m_path.filename());
        Fault::Step(Fault::Op::Link, m_path.native(), second.native());
        if (::link(m_path.c_str(), second.c_str()) == 0) {
            m_second = second;
            m_bReady = true;
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

CKeptName::~CKeptName()
{
    if (m_second.empty())
        return;
    const int saved = errno;
    ::unlink(m_second.c_str());
    Fault::Note(Fault::Op::Remove, m_second.native());
    errno = saved;
}

bool CKeptName::Restore()
{
    if (!m_bReady)
        return false;
    // What replaced the file is on the disk before the undo, and the undo before it is told: a
    // power cut keeps neither an undo without what it undid nor a replacement taken back.
    const fs::path folder = m_path.parent_path();
    const auto flushFolder = [&] {
        try {
            FlushPath(folder);
        } catch (const std::exception&) {
        }
    };
    flushFolder();
    if (m_second.empty()) {
        Fault::Step(Fault::Op::Remove, m_path.native());
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
            return false;
    } else if (TryRename(m_second, m_path)) {
        m_second.clear();
    } else {
        return false;
    }
    m_bReady = false;
    flushFolder();
    return true;
}

namespace {

constexpr unsigned kStageMode = 0777;
constexpr unsigned kScratchMode = 0700;

[[noreturn]] void ThrowFolderNotMade(const fs::path& nameBeside)
{
    const int error = errno;
    throw CFileException(std::error_code(error, std::generic_category()), "无法创建目录 %s ！", nameBeside.c_str());
}

}  // namespace

CTemporaryFolder::CTemporaryFolder(const fs::path& nameBeside)
{
    if (!Make(nameBeside, kStageMode))
        ThrowFolderNotMade(nameBeside);
}

CTemporaryFolder::CTemporaryFolder(const ScratchTarget& nameBeside)
{
    if (!Make(nameBeside, kScratchMode))
        ThrowFolderNotMade(nameBeside);
}

CTemporaryFolder::CTemporaryFolder(const fs::path& nameBeside, std::nothrow_t)
{
    Make(nameBeside, kStageMode);
}

CTemporaryFolder::CTemporaryFolder(const ScratchTarget& nameBeside, std::nothrow_t)
{
    Make(nameBeside, kScratchMode);
}

bool CTemporaryFolder::Make(const fs::path& nameBeside, unsigned mode)
{
    RemoveOrphanedTempFiles(nameBeside.parent_path(), false);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = MakeTempFilePath(nameBeside);
        if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            ::rmdir(path.c_str());
            errno = error;
            return false;
        }
        if (HoldLock(m_fd, path)) {
            m_path = path;
            return true;
        }
        // A cleaner elsewhere took the new folder away before the lock: start again.
        ::close(m_fd);
        m_fd = -1;
    }
    errno = EEXIST;
    return false;
}

CTemporaryFolder::CTemporaryFolder(CTemporaryFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})),
      m_fd(std::exchange(other.m_fd, -1))
{
}

CTemporaryFolder::~CTemporaryFolder()
{
    // Removed before the lock goes, as a temporary file is. Gone already when the work was kept.
    const int saved = errno;
    if (!m_path.empty())
        DeleteFolderNoThrow(m_path);
    if (m_fd >= 0)
        ::close(m_fd);
    errno = saved;
}

fs::path MakeTempFile(const fs::path& target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = MakeTempFilePath(target);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

fs::path GetScratchFolder()
{
    // A TMPDIR that names no folder makes the temporaries fail rather than land elsewhere.
    if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen)
        return chosen;
    if (const fs::path cache = GetUserCacheHome(); !cache.empty()) {
        const fs::path folder = cache / SuiteUserFolder / "Temporary";
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        if (::mkdir(folder.c_str(), kScratchMode) == 0 || fs::is_directory(folder, error))
            return folder;
    }
    return "/tmp";
}

ScratchTarget ScratchTargetFor(std::string_view purpose)
{
    return ScratchTarget(GetScratchFolder() / ("suite-" + std::string(purpose)));
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, CAtomicFile::Flush flush)
{
    CAtomicFile file(path, flush);
    file.Write(bytes);
    file.Commit();
}

}  // namespace Tamrovel::File
