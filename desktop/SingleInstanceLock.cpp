#include "desktop/SingleInstanceLock.h"

#include "foundation/FileHandle.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

bool IsOwnPrivateFolder(const fs::path& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

fs::path FallbackFolder(const std::string& name)
{
    return "/tmp/" + name + "-" + std::to_string(::getuid());
}

}  // namespace

fs::path CSingleInstanceLock::RuntimeFolder(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && fs::path(runtime).is_absolute() && IsOwnPrivateFolder(runtime))
        return runtime;
    const fs::path folder = FallbackFolder(name);
    ::mkdir(folder.c_str(), 0700);
    // A folder someone else made or opened to others is not used.
    if (!IsOwnPrivateFolder(folder))
        return {};
    return folder;
}

void CSingleInstanceLock::LeaveRuntimeFolder(const fs::path& folder, const std::string& name)
{
    // rmdir leaves a folder that still holds the lock or the socket of a copy.
    if (!folder.empty() && folder == FallbackFolder(name))
        ::rmdir(folder.c_str());
}

CSingleInstanceLock::CSingleInstanceLock(const std::string& name) : m_name(name)
{
    const fs::path folder = RuntimeFolder(name);
    if (folder.empty())
        return;
    const fs::path file = folder / (name + ".lock");
    // The copy that held the lock removes its file as it ends: a lock taken on a file no longer
    // under that name is taken again on the new file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        File::CFileHandle lock(File::TryLockPath(file, File::LockOpen::Create));
        if (!lock.IsOpen()) {
            if (errno == EWOULDBLOCK)
                m_state = State::HeldByAnother;
            break;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(lock.Get(), &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = lock.Release();
            m_file = file;
            m_state = State::Taken;
            break;
        }
    }
    if (m_state != State::Taken)
        LeaveRuntimeFolder(folder, name);
}

CSingleInstanceLock::~CSingleInstanceLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no copy takes the lock on a file that is going.
    ::unlink(m_file.c_str());
    ::close(m_fd);
    LeaveRuntimeFolder(m_file.parent_path(), m_name);
}

}  // namespace Tamrovel
