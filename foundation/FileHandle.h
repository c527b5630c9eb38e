#pragma once
// An owned file descriptor, closed when the holder goes.

#include <chrono>
#include <filesystem>
#include <utility>

namespace Tamrovel::File {

class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(int fd) : m_fd(fd) {}
    ~CFileHandle() { Close(); }
    CFileHandle(CFileHandle&& other) noexcept : m_fd(other.Release()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the descriptor when one is held; false when there was none or closing failed.
    bool Close();
    // Gives up ownership.
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Whether TryLockPath makes a missing file (mode 0600, the user's alone) or takes only what is there.
enum class LockOpen { Existing, Create };

// The file or folder opened for reading (close-on-exec, a link not followed) with flock LOCK_EX
// taken without waiting: the descriptor, which holds the lock until it is closed; -1 when another
// holds the lock (errno EWOULDBLOCK) or the path cannot be opened (errno says why).
int TryLockPath(const std::filesystem::path& path, LockOpen open = LockOpen::Existing);
// The same, waiting for another holder to let go, at most for the time limit: for a lock held
// only briefly. -1 when the limit passed or the path cannot be opened.
int LockPathWithin(const std::filesystem::path& path, std::chrono::milliseconds limit);
// flock operation (LOCK_EX or LOCK_SH) on an open file, waiting for other holders to let go at
// most for the time limit. False with errno set when it failed (EWOULDBLOCK: the limit passed).
bool LockWithin(int fd, int operation, std::chrono::milliseconds limit);

}  // namespace Tamrovel::File
