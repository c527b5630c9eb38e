#pragma once
// The program folder: the folder of the running program, where the installation keeps SysData/
// and AppInfo.ini beside the programs.

#include <filesystem>

namespace Tamrovel {

// Full path of the running program file (/proc/self/exe); empty when it cannot be had.
std::filesystem::path GetModuleFilePath();
// Its folder; throws CRunException when the program's path cannot be had.
std::filesystem::path GetProgramFolder();

}  // namespace Tamrovel
