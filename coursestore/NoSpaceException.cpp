#include "coursestore/NoSpaceException.h"

#include <cerrno>

namespace fs = std::filesystem;

CNoSpaceException::CNoSpaceException(const fs::path& folder)
    : CRunException("磁盘空间不足，无法写入文件夹“" + folder.string() + "”！请释放磁盘空间后重试。")
{
}

void RethrowIfNoSpace(const std::exception& error, const fs::path& folder)
{
    if (dynamic_cast<const CNoSpaceException*>(&error))
        throw CNoSpaceException(static_cast<const CNoSpaceException&>(error));
    const auto* file = dynamic_cast<const Tamrovel::File::CFileException*>(&error);
    if (file && (file->Error() == ENOSPC || file->Error() == EDQUOT))
        throw CNoSpaceException(folder);
}
