#pragma once
// An owned file descriptor, closed when the holder goes.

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

}  // namespace Tamrovel::File
