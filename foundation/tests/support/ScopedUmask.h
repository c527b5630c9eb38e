#pragma once
// The umask of a test's process set for a scope, and the modes the tests compare folders with:
// a folder put in place by the suite has the mode a plain mkdir gives under the user's umask.

#include <filesystem>
#include <sys/types.h>

namespace Tamrovel::Testing {

class CScopedUmask {
public:
    explicit CScopedUmask(mode_t mask);
    ~CScopedUmask();
    CScopedUmask(const CScopedUmask&) = delete;
    CScopedUmask& operator=(const CScopedUmask&) = delete;

private:
    mode_t m_old;
};

// The permission bits of the path itself (a link not followed); -1 when it cannot be read.
int PermissionsOf(const std::filesystem::path& path);
// The permissions a plain mkdir gives a new folder in the folder now: one is made and removed.
int PlainFolderMode(const std::filesystem::path& folder);

}  // namespace Tamrovel::Testing
