/*
 * Sets and restores the process umask, and reads the mode bits the tests compare against.
 */
#include "foundation/tests/support/ScopedUmask.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tamrovel::Testing {

CScopedUmask::CScopedUmask(mode_t mask) : m_old(::umask(mask)) {}

CScopedUmask::~CScopedUmask()
{
    ::umask(m_old);
}

int PermissionsOf(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

int PlainFolderMode(const std::filesystem::path& folder)
{
    const std::filesystem::path probe = folder / ("plain-mkdir-" + std::to_string(::getpid()));
    // Asking for 0777 leaves exactly what the umask removes (umask 022 gives 0755); the process id
    // keeps parallel runs apart.
    if (::mkdir(probe.c_str(), 0777) != 0)
        return -1;
    const int mode = PermissionsOf(probe);
    ::rmdir(probe.c_str());
    return mode;
}

}  // namespace Tamrovel::Testing
