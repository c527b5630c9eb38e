/*
 * Finds the running program's path by reading the /proc/self/exe link: GetModuleFilePath returns
 * an empty path when that fails, and GetProgramFolder throws. It also finds the user's home and
 * the XDG base folders. Each XDG getter goes through BaseFolder, which falls back on GetUserHome,
 * so an unknown home gives an empty path.
 */
#include "foundation/ProgramFolder.h"

#include "foundation/Exception.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

fs::path ReadProgramLink(std::error_code& ec)
{
    return fs::read_symlink("/proc/self/exe", ec);
}

// The folder an XDG variable names when it is absolute, else the home's folder at the fallback.
fs::path BaseFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // A relative or unset value is ignored rather than resolved against the working folder.
    if (value && fs::path(value).is_absolute())
        return value;
    const fs::path home = GetUserHome();
    // With no home, an empty path is returned, never a bare relative fallback such as ".config".
    return home.empty() ? fs::path() : home / fallback;
}

}  // namespace

fs::path GetModuleFilePath()
{
    std::error_code ec;
    fs::path path = ReadProgramLink(ec);
    return ec ? fs::path() : path;
}

fs::path GetProgramFolder()
{
    std::error_code ec;
    const fs::path path = ReadProgramLink(ec);
    if (ec)
        throw CRunException("无法确定程序所在的文件夹：" + ec.message());
    return path.parent_path();
}

fs::path GetUserHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // sysconf may return -1 when the size has no limit; 16384 bytes are then given to the password
    // record's strings.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, no entry, or an empty home field all give an empty path rather than a
    // throw.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return {};
    return found->pw_dir;
}

fs::path GetUserConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

fs::path GetUserCacheHome()
{
    return BaseFolder("XDG_CACHE_HOME", ".cache");
}

fs::path GetUserDataHome()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

}  // namespace Tamrovel
