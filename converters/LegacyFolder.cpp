#include "converters/LegacyFolder.h"

#include "foundation/FolderOps.h"

using namespace Tamrovel::File;

void CopyFolderContent(const std::filesystem::path& src, const std::filesystem::path& dst)
{
    CreateFolderPath(std::filesystem::absolute(dst));
    if (!IsFolder(src))
        return;
    CCopyFileVisitor copy(src, dst, true);
    CCreateFolderVisitor create(src, dst);
    WalkFolder(src, &copy, &create, nullptr, true, nullptr, false);
}

int64_t GetFolderSizeWithHidden(const std::filesystem::path& folder)
{
    if (!IsFolder(folder))
        return 0;
    int64_t total = 0;
    CFolderSizeVisitor size(&total);
    try {
        WalkFolder(folder, &size, nullptr, nullptr, true, nullptr, false);
    } catch (const std::exception&) {
        return total;
    }
    return total;
}
