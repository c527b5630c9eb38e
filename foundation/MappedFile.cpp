/*
 * Works on a POSIX descriptor. Open takes an flock (exclusive when nothing is shared, shared
 * otherwise) and records the size. Reads and writes then go through pread and pwrite at m_pos, and
 * m_size follows the length as these methods change it. Insert claims space with posix_fallocate,
 * shifts the tail up chunk by chunk from the end, and writes the new bytes, calling UndoInsert
 * when a step fails. Every error leaves through Fail as a CFileException carrying errno. Size and
 * position are cached, so changes made to the file through other descriptors are not seen.
 */
#include "foundation/MappedFile.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

// How long Open waits for another holder of the file to let go.
constexpr auto kLockWait = std::chrono::milliseconds(5000);
// Bytes moved per step by Insert and UndoInsert: 1 MiB.
constexpr size_t kMoveChunk = 1 << 20;

// Loops until count bytes arrive: EINTR retries and a short read continues where it stopped. End
// of file (0) fails with errno set to EIO.
bool ReadAt(int fd, void* buffer, size_t count, uint64_t offset)
{
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Retries on EINTR and continues after partial writes.
bool WriteAt(int fd, const void* buffer, size_t count, uint64_t offset)
{
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        p += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

void CMappedFile::Fail(int error) const
{
    throw CFileException(Errno(error), "%s", "");
}

void CMappedFile::Open(const fs::path& name, unsigned access, unsigned share, bool openAlways)
{
    Close();
    // Without accessWrite the file opens read-only; O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int flags = ((access & accessWrite) ? O_RDWR : O_RDONLY) | (openAlways ? O_CREAT : 0) | O_CLOEXEC;
    CFileHandle handle(::open(name.c_str(), flags, 0666));
    if (!handle.IsOpen())
        throw CFileException("无法打开文件 %s ！", name.c_str());
    // LockWithin is given kLockWait to obtain the lock.
    if (!LockWithin(handle.Get(), share == shareNone ? LOCK_EX : LOCK_SH, kLockWait))
        throw CFileException(Errno(errno), "无法打开文件 %s ！", name.c_str());
    struct stat st;
    if (::fstat(handle.Get(), &st) != 0)
        throw CFileException("无法获取文件大小 %s ！", name.c_str());
    // A directory can be opened read-only, so it is rejected here.
    if (S_ISDIR(st.st_mode))
        throw CFileException(Errno(EISDIR), "无法打开文件 %s ！", name.c_str());
    // Members are set only after every check has passed; since Close ran first, a throw leaves the
    // object closed.
    m_hFile = std::move(handle);
    m_name = name;
    m_size = static_cast<uint64_t>(st.st_size);
    m_pos = 0;
}

void CMappedFile::Close()
{
    m_hFile.Close();
    m_size = 0;
    m_pos = 0;
}

int64_t CMappedFile::Seek(int64_t offset, SeekOrigin origin)
{
    // With m_pos 10 and size 100, Seek(-20, seekEnd) moves to 80, while Seek(-20, seekCurrent)
    // would go below 0, so the position becomes 0 and 10 is returned.
    const uint64_t base = origin == seekBegin ? 0 : origin == seekCurrent ? m_pos : m_size;
    const uint64_t old = m_pos;
    if (offset < 0 && static_cast<uint64_t>(-offset) > base) {
        m_pos = 0;
        return static_cast<int64_t>(old);
    }
    m_pos = base + static_cast<uint64_t>(offset);
    return offset;
}

void CMappedFile::UndoInsert(uint64_t from, uint64_t oldSize, uint64_t length)
{
    // Copies each chunk from at + length back down to at, walking up from `from`. Bytes below
    // `from` were not moved, since Insert moves from the end downward. It stops at the first
    // failed copy and then cuts the file to oldSize.
    std::vector<char> buffer(kMoveChunk);
    for (uint64_t at = from; at < oldSize;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kMoveChunk, oldSize - at));
        if (!ReadAt(m_hFile.Get(), buffer.data(), n, at + length) || !WriteAt(m_hFile.Get(), buffer.data(), n, at))
            break;
        at += n;
    }
    if (::ftruncate(m_hFile.Get(), static_cast<off_t>(oldSize)) == 0)
        m_size = oldSize;
}

uint64_t CMappedFile::Insert(const void* data, uint64_t length)
{
    if (length == 0)
        return 0;
    // Seek can leave the position past the end, and there is nothing to shift from there.
    if (m_pos > m_size)
        throw CFileException(Errno(0), "无法在文件 %s 的末尾之后插入数据！", m_name.c_str());
    const int fd = m_hFile.Get();
    const uint64_t oldSize = m_size;
    // Space is claimed before anything moves, so a full disk stops the insert while the file is
    // still as it was.
    if (int error = ::posix_fallocate(fd, static_cast<off_t>(oldSize), static_cast<off_t>(length)); error != 0) {
        struct stat st;
        // posix_fallocate may have grown the file before failing, so the size is cut back to
        // oldSize.
        if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) != oldSize)
            ::ftruncate(fd, static_cast<off_t>(oldSize));
        Fail(error);
    }
    // At most one chunk; zero bytes when inserting at the end.
    std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(kMoveChunk, oldSize - m_pos)));
    uint64_t movedFrom = oldSize;
    // The tail moves from its end downward, so each byte is read before anything lands on it. For
    // a 3 MiB file with m_pos 0, [2M,3M), [1M,2M) and [0,1M) each move up by length.
    while (movedFrom > m_pos) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kMoveChunk, movedFrom - m_pos));
        const uint64_t at = movedFrom - n;
        if (!ReadAt(fd, buffer.data(), n, at) || !WriteAt(fd, buffer.data(), n, at + length)) {
            const int error = errno;
            UndoInsert(movedFrom, oldSize, length);
            Fail(error);
        }
        movedFrom = at;
    }
    // The whole tail has moved by now, so undo restores from m_pos.
    if (!WriteAt(fd, data, static_cast<size_t>(length), m_pos)) {
        const int error = errno;
        UndoInsert(m_pos, oldSize, length);
        Fail(error);
    }
    m_size = oldSize + length;
    m_pos += length;
    return length;
}

uint64_t CMappedFile::Append(const void* data, uint64_t length)
{
    // The position now equals m_size, so Insert's move loop does nothing and only the new bytes
    // are written.
    Seek(0, seekEnd);
    return Insert(data, length);
}

bool CMappedFile::SetEnd()
{
    // ftruncate also lengthens the file with zeros when the position is past the end.
    if (::ftruncate(m_hFile.Get(), static_cast<off_t>(m_pos)) != 0)
        Fail(errno);
    m_size = m_pos;
    return true;
}

int64_t CMappedFile::Peek(void* buffer, int64_t count)
{
    // Nothing is read at or past the end.
    if (count <= 0 || m_pos >= m_size)
        return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m_size - m_pos);
    if (!ReadAt(m_hFile.Get(), buffer, static_cast<size_t>(n), m_pos))
        Fail(errno);
    return static_cast<int64_t>(n);
}

int64_t CMappedFile::Read(void* buffer, int64_t count)
{
    const int64_t n = Peek(buffer, count);
    Seek(n, seekCurrent);
    return n;
}

int64_t CMappedFile::Write(const void* bytes, int64_t count)
{
    if (count <= 0)
        return 0;
    const uint64_t end = m_pos + static_cast<uint64_t>(count);
    if (!WriteAt(m_hFile.Get(), bytes, static_cast<size_t>(count), m_pos)) {
        const int error = errno;
        // A failed write that ran past the old end cuts the file back to m_size; bytes overwritten
        // within the old length stay changed.
        if (end > m_size)
            ::ftruncate(m_hFile.Get(), static_cast<off_t>(m_size));
        Fail(error);
    }
    m_size = std::max(m_size, end);
    m_pos = end;
    return count;
}

void CMappedFile::SetLength(uint64_t length)
{
    if (::ftruncate(m_hFile.Get(), static_cast<off_t>(length)) != 0)
        Fail(errno);
    m_size = length;
}

void CMappedFile::SetLastWriteTime(time_t time)
{
    // UTIME_OMIT keeps the access time; the modification time is set to whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {time, 0}};
    if (::futimens(m_hFile.Get(), times) != 0)
        Fail(errno);
}

uint64_t GetFileSizeByName(const fs::path& path)
{
    CMappedFile file;
    // Sharing reads and writes takes a shared lock, so only a holder that shares nothing makes
    // this wait.
    file.Open(path, accessRead, shareRead | shareWrite, false);
    return file.GetSize();
}

uint32_t GetAllocationGranularity()
{
    // The page size is read once, on the first call.
    static const uint32_t granularity = static_cast<uint32_t>(::sysconf(_SC_PAGESIZE));
    return granularity;
}

}  // namespace Tamrovel::File
