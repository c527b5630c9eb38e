/*
 * Builds the full-disk message for a folder and tells full-disk failures apart from others. A
 * full-disk failure is either a CNoSpaceException or a file failure whose error the foundation's
 * check names as one.
 */
#include "coursestore/NoSpaceException.h"

#include "foundation/FolderOps.h"

namespace fs = std::filesystem;

CNoSpaceException::CNoSpaceException(const fs::path& folder)
    : CRunException("磁盘空间不足，无法写入文件夹“" + Tamrovel::File::WithoutTrailingSlash(folder).string() +
                    "”！请释放磁盘空间后重试。")
{
}

bool IsNoSpace(const std::exception& error)
{
    if (dynamic_cast<const CNoSpaceException*>(&error))
        return true;
    const auto* file = dynamic_cast<const Tamrovel::File::CFileException*>(&error);
    return file && Tamrovel::File::IsNoSpace(file->Error());
}

void RethrowIfNoSpace(const std::exception& error, const fs::path& folder)
{
    // A CNoSpaceException is thrown again as a copy, keeping the folder it already names rather
    // than the one passed here.
    if (dynamic_cast<const CNoSpaceException*>(&error))
        throw CNoSpaceException(static_cast<const CNoSpaceException&>(error));
    if (IsNoSpace(error))
        throw CNoSpaceException(folder);
}
