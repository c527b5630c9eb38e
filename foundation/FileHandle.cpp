#include "foundation/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Tamrovel::File {

bool CFileHandle::Close()
{
    if (m_fd < 0)
        return false;
    return ::close(std::exchange(m_fd, -1)) == 0;
}

int TryLockPath(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace Tamrovel::File
