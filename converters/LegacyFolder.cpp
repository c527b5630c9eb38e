/*
 * Copies a folder tree with the foundation's walker, totalling the sizes of regular files and
 * collecting symbolic links on the way. A counting visitor wraps the copy visitor, and a
 * folder-creating visitor makes each folder as the walk enters it.
 */
#include "converters/LegacyFolder.h"

#include "foundation/FolderOps.h"

using namespace Tamrovel::File;

namespace {

// Copies each file and counts its bytes; a link is not copied, and noted.
class CCountingCopyVisitor : public IPathVisitor {
public:
    CCountingCopyVisitor(const std::filesystem::path& src, const std::filesystem::path& dst,
                         std::vector<std::filesystem::path>* links)
        : m_copy(src, dst, true),
          m_links(links)
    {
    }
    int Visit(const std::filesystem::path& path, const FindData* data) override
    {
        if (data && data->isRegular)
            m_bytes += static_cast<int64_t>(data->size);
        // A link is recorded only when a list was given; the wrapped copy visitor still receives
        // it either way.
        if (data && data->isSymlink && m_links)
            m_links->push_back(path);
        return m_copy.Visit(path, data);
    }
    int64_t Bytes() const { return m_bytes; }

private:
    CCopyFileVisitor m_copy;
    std::vector<std::filesystem::path>* m_links;
    int64_t m_bytes = 0;
};

}  // namespace

int64_t CopyFolderContent(const std::filesystem::path& src, const std::filesystem::path& dst,
                          std::vector<std::filesystem::path>* leftOutLinks)
{
    const std::filesystem::path target = std::filesystem::absolute(dst);
    // A missing source, or one that is not a folder, still yields an empty target and zero bytes.
    if (!IsFolder(src)) {
        CreateFolderPath(target);
        return 0;
    }
    // The walk makes each folder as it enters it, the target first.
    CreateFolderPath(target.parent_path());
    CCountingCopyVisitor copy(src, target, leftOutLinks);
    CCreateFolderVisitor create(src, target);
    WalkFolder(src, &copy, &create, nullptr, true, nullptr, false);
    // The total covers only entries the walk reported as regular files, so folders and links add
    // nothing.
    return copy.Bytes();
}
