#include "foundation/ProgramFolder.h"

#include "foundation/Exception.h"

namespace fs = std::filesystem;

namespace Tamrovel {

fs::path GetProgramPath()
{
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw CRunException("无法确定程序所在的文件夹：" + ec.message());
    return path;
}

fs::path GetProgramFolder()
{
    return GetProgramPath().parent_path();
}

}  // namespace Tamrovel
