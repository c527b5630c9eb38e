/*
 * Makes the folder unwritable in one of two ways, chosen by the effective user id, and stores in
 * m_reason why it failed; the destructor undoes the mount or gives every saved mode back.
 */
#include "foundation/tests/support/ReadOnlyFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::Testing {

CReadOnlyFolder::CReadOnlyFolder(fs::path folder) : m_folder(std::move(folder))
{
    if (::geteuid() == 0) {
        if (::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_reason = "the folder cannot be bound over itself: " + std::string(std::strerror(errno));
            return;
        }
        m_mounted = true;
        // A bind mount takes the read-only flag only through a second remount; if that fails the
        // bind stays, and m_mounted still lets the destructor detach it.
        if (::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            m_reason = "the bound folder cannot be made read-only: " + std::string(std::strerror(errno));
        return;
    }
    std::error_code ec;
    // The folder itself comes first; symbolic links are left out so no mode outside the tree is
    // changed, and iteration errors only shorten the list.
    std::vector<fs::path> paths{m_folder};
    for (auto it = fs::recursive_directory_iterator(m_folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec))
            paths.push_back(it->path());
    for (const fs::path& path : paths) {
        const fs::perms mode = fs::status(path, ec).permissions();
        m_modes.emplace_back(path, mode);
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    }
    // A last check on the folder itself: if writing is still allowed, the test gets a reason to
    // skip.
    if (::access(m_folder.c_str(), W_OK) == 0)
        m_reason = "the folder stays writable without its write permissions";
}

CReadOnlyFolder::~CReadOnlyFolder()
{
    // MNT_DETACH unmounts lazily, so a handle still open inside does not block it.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
    std::error_code ec;
    for (const auto& [path, mode] : m_modes)
        fs::permissions(path, mode, ec);
}

}  // namespace Tamrovel::Testing
