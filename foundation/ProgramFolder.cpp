#include "foundation/ProgramFolder.h"

#include "foundation/Exception.h"

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

fs::path ReadProgramLink(std::error_code& ec)
{
    return fs::read_symlink("/proc/self/exe", ec);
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

}  // namespace Tamrovel
