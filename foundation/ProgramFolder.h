#pragma once
// The program folder: the folder of the running program, where the installation keeps SysData/
// and AppInfo.ini beside the programs.

#include <filesystem>

namespace Tamrovel {

// Full path of the running program (/proc/self/exe).
std::filesystem::path GetProgramPath();
// Its folder.
std::filesystem::path GetProgramFolder();

}  // namespace Tamrovel
