#include "coursestore/NoSpaceException.h"

#include <cerrno>

namespace fs = std::filesystem;

namespace {

// The folder as the teacher reads it: without a separator at its end.
std::string FolderText(const fs::path& folder)
{
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

CNoSpaceException::CNoSpaceException(const fs::path& folder)
    : CRunException("磁盘空间不足，无法写入文件夹“" + FolderText(folder) + "”！请释放磁盘空间后重试。")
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
    if (dynamic_cast<const CNoSpaceException*>(&error))
        throw CNoSpaceException(static_cast<const CNoSpaceException&>(error));
    if (IsNoSpace(error))
        throw CNoSpaceException(folder);
}
