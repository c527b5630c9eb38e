#include "foundation/AtomicFile.h"

#include "foundation/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

std::string TempSuffix()
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char buffer[48];
    snprintf(buffer, sizeof buffer, ".tmp%d.%u.%08x", static_cast<int>(getpid()), counter.fetch_add(1),
             static_cast<unsigned>(random()));
    return buffer;
}

}  // namespace

CAtomicFile::CAtomicFile(fs::path target) : m_target(std::move(target))
{
    // A link keeps pointing where it did: the file it names is the one replaced.
    std::error_code ec;
    if (fs::is_symlink(m_target, ec))
        if (fs::path resolved = fs::weakly_canonical(m_target, ec); !ec)
            m_target = resolved;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = m_target.parent_path() / ("." + m_target.filename().string() + TempSuffix());
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    throw CFileException(std::error_code(error, std::generic_category()), "无法写入文件 %s ！", m_target.c_str());
}

CAtomicFile::~CAtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        ::unlink(m_temp.c_str());
}

void CAtomicFile::Fail(int error)
{
    throw CFileException(std::error_code(error, std::generic_category()), "无法写入文件 %s ！", m_target.c_str());
}

void CAtomicFile::Write(std::string_view bytes)
{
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
    if (::fsync(m_fd) != 0)
        Fail(errno);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        Fail(errno);
    }
    m_fd = -1;
    if (replace) {
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(errno);
    } else {
        // A hard link fails when the name is taken, so an existing target is never replaced.
        if (::link(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(errno);
        ::unlink(m_temp.c_str());
    }
    m_committed = true;
}

void WriteWholeFile(const fs::path& path, std::string_view bytes)
{
    CAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace Tamrovel::File
