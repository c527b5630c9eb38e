#pragma once
// The program folder: the folder of the running program, where the installation keeps SysData/
// and AppInfo.ini beside the programs. And the user's own folders, where what a user changes is
// kept: an installation shared by the users of a machine may be read by each, written by none.

#include <filesystem>

namespace Tamrovel {

// Full path of the running program file (/proc/self/exe); empty when it cannot be had.
std::filesystem::path GetModuleFilePath();
// Its folder; throws CRunException when the program's path cannot be had.
std::filesystem::path GetProgramFolder();

// The suite's sub-folder of each of the user's base folders below.
inline constexpr const char* SuiteUserFolder = "yanhu";

// The user's home: $HOME, else the home the password database gives; empty when neither is known.
std::filesystem::path GetUserHome();
// The desktop's per-user base folders: $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_DATA_HOME when
// each is an absolute path (the base directory rules ignore a relative one), else ~/.config,
// ~/.cache and ~/.local/share of the user's home; empty when no home is known. Not made here.
std::filesystem::path GetUserConfigHome();
std::filesystem::path GetUserCacheHome();
std::filesystem::path GetUserDataHome();

}  // namespace Tamrovel
