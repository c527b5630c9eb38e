/*
 * Wraps descriptors and flock. The lock lives as long as the descriptor, so closing it, or letting
 * a CFileHandle holding it go, releases the lock.
 */
#include "foundation/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <sys/file.h>
#include <unistd.h>

namespace Tamrovel::File {

bool CFileHandle::Close()
{
    if (m_fd < 0)
        return false;
    // The member is already -1 when close runs, so a failed close is never tried again by the
    // destructor.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

int TryLockPath(const std::filesystem::path& path, LockOpen open)
{
    const int create = open == LockOpen::Create ? O_CREAT : 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | create, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The caller tells a lock held by another from a failure by errno.
        const int error = errno;
        ::close(fd);
        // close may overwrite errno; restoring it keeps EWOULDBLOCK visible to the caller.
        errno = error;
        return -1;
    }
    return fd;
}

int LockPathWithin(const std::filesystem::path& path, std::chrono::milliseconds limit)
{
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.IsOpen() || !LockWithin(file.Get(), LOCK_EX, limit))
        return -1;
    return file.Release();
}

bool LockWithin(int fd, int operation, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            return false;
        // Polls without blocking every 5 ms. A limit of 0 still makes one attempt, and EINTR leads
        // to another try rather than a failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace Tamrovel::File
