#include "foundation/DiskFlush.h"

#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

[[noreturn]] void ThrowNotFlushed(const fs::path& path, int error)
{
    throw CFileException(Errno(error), "无法将 %s 写入磁盘！", path.c_str());
}

// The path opened for a flush; not open when nothing is there.
CFileHandle OpenForFlush(const fs::path& path)
{
    CFileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!handle.IsOpen() && errno != ENOENT && errno != ELOOP)
        ThrowNotFlushed(path, errno);
    return handle;
}

// A list of paths, each once.
class CPathList {
public:
    void Add(const fs::path& path)
    {
        if (m_seen.insert(path.lexically_normal()).second)
            m_paths.push_back(path);
    }
    const std::vector<fs::path>& Paths() const { return m_paths; }

private:
    std::vector<fs::path> m_paths;
    std::set<fs::path> m_seen;
};

// Collects the folders and regular files of trees, up to one more than a limit.
class CTreePaths : public IPathVisitor, public CFolderWalkCallBack {
public:
    CTreePaths(CPathList& paths, size_t limit) : m_paths(paths), m_limit(limit) {}
    int Visit(const fs::path& path, const FindData* data) override
    {
        if (!data || data->isRegular)
            m_paths.Add(path);
        return 0;
    }
    bool IsCancelled() override { return m_paths.Paths().size() > m_limit; }

private:
    CPathList& m_paths;
    size_t m_limit;
};

// The path opened and flushed with flush (fsync or syncfs); nothing when nothing is there.
void FlushOpened(const fs::path& path, int (*flush)(int), Fault::Op op)
{
    const CFileHandle handle = OpenForFlush(path);
    if (!handle.IsOpen())
        return;
    if (Fault::Flushing(path.native()) != 0 || flush(handle.Get()) != 0)
        ThrowNotFlushed(path, errno);
    Fault::Note(op, path.native());
}

}  // namespace

void FlushPath(const fs::path& path)
{
    FlushOpened(path, ::fsync, Fault::Op::Flush);
}

void FlushFileSystem(const fs::path& path)
{
    FlushOpened(path, ::syncfs, Fault::Op::FlushAll);
}

bool FlushFileData(int fd, const fs::path& path)
{
    if (Fault::Flushing(path.native()) != 0 || ::fdatasync(fd) != 0)
        return false;
    Fault::Note(Fault::Op::Flush, path.native());
    return true;
}

void CDiskFlush::Flush()
{
    const std::vector<fs::path> added = std::move(m_paths);
    const std::vector<fs::path> trees = std::move(m_trees);
    m_paths.clear();
    m_trees.clear();
    // A path added again (the one parent of many removed folders, a folder also below a tree) is
    // flushed once.
    CPathList list;
    for (const fs::path& path : added)
        list.Add(path);
    for (const fs::path& tree : trees) {
        if (list.Paths().size() > MostSingleFlushes)
            break;
        CTreePaths collect(list, MostSingleFlushes);
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(tree, error)))
            WalkFolder(tree, &collect, &collect, nullptr, true, &collect, false);
    }
    if (list.Paths().size() <= MostSingleFlushes) {
        for (const fs::path& path : list.Paths())
            FlushPath(path);
        return;
    }
    // Once for each file system: the first path found there stands for it.
    std::set<dev_t> devices;
    std::vector<fs::path> paths = list.Paths();
    paths.insert(paths.end(), trees.begin(), trees.end());
    for (const fs::path& path : paths) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && devices.insert(info.st_dev).second)
            FlushFileSystem(S_ISLNK(info.st_mode) ? path.parent_path() : path);
    }
}

}  // namespace Tamrovel::File
