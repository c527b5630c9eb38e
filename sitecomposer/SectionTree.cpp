/*
 * Lists a section folder once, in walk order, and replays that list to copy it. The constructor's
 * enter, leave and file visitors record each folder with the index past its contents and each file
 * with its find data, summing the sizes of regular files. CopyTo walks the list with
 * File::CopyFolder's callbacks, and a refused folder skips its whole subtree by jumping to that
 * index.
 */
#include "sitecomposer/SectionTree.h"

#include "foundation/Exception.h"

#include <sys/stat.h>
#include <utility>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

// Adapts any callable to File::IPathVisitor; Visit always returns 0, whatever the action does.
template <typename Action>
class CLambdaVisitor : public File::IPathVisitor {
public:
    explicit CLambdaVisitor(Action action) : m_action(std::move(action)) {}
    int Visit(const fs::path& path, const File::FindData* data) override
    {
        m_action(path, data);
        return 0;
    }

private:
    Action m_action;
};

}  // namespace

CSectionTree::CSectionTree(const fs::path& root) : m_root(root)
{
    // Indexes of folders entered but not yet left; leave sets the end of the innermost one to the
    // entry count at that moment.
    std::vector<size_t> open;
    CLambdaVisitor enter([&](const fs::path& path, const File::FindData*) {
        open.push_back(m_entries.size());
        m_entries.push_back({path, {}, 0});
        m_entries.back().data.isDirectory = true;
    });
    CLambdaVisitor leave([&](const fs::path&, const File::FindData*) {
        m_entries[open.back()].end = m_entries.size();
        open.pop_back();
    });
    CLambdaVisitor file([&](const fs::path& path, const File::FindData* data) {
        m_entries.push_back({path, *data, 0});
        m_bytes += data->isRegular ? data->size : 0;
    });
    File::WalkFolder(root, &file, &enter, &leave, true, nullptr, true);
}

void CSectionTree::CopyTo(const fs::path& target, File::CFolderWalkCallBack* cb) const
{
    // A cancelled run leaves no empty section folders behind.
    if (cb && cb->IsCancelled())
        return;
    // When mkdir fails, because the target exists or cannot be made, File::CopyFolder does the
    // whole copy with its own checks.
    if (::mkdir(target.c_str(), 0777) != 0) {
        File::CopyFolder(m_root, target, true, cb);
        return;
    }
    File::CCopyFileVisitor files(m_root, target, true);
    File::CCreateFolderVisitor folders(m_root, target);
    try {
        // The root is the folder just made.
        for (size_t i = 1; i < m_entries.size();) {
            const Entry& entry = m_entries[i];
            if (cb && cb->IsCancelled())
                break;
            if (entry.data.isDirectory) {
                const bool enter = !cb || cb->OnFolder(entry.path);
                if (enter)
                    folders.Visit(entry.path, nullptr);
                // A folder the callback refuses is passed over with everything below it: i jumps
                // to the index past its last entry.
                i = enter ? i + 1 : entry.end;
            } else {
                if (!cb || cb->OnFileFound(entry.path, entry.data))
                    files.Visit(entry.path, &entry.data);
                ++i;
            }
        }
    } catch (const fs::filesystem_error& e) {
        throw File::CFileException(e.code(), "无法遍历目录 %s ！", m_root.c_str());
    }
}
