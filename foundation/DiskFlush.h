#pragma once
// Putting on the disk what a later step relies on (a commit that makes files reachable): the data
// of files, the entries of folders (names made, renamed or removed there), whole trees. A file
// system keeps written data in memory for a while; a power cut before it reaches the disk leaves
// names of files whose data never did.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace Tamrovel::File {

// The data of the file (or the entries of the folder) on the disk; a missing path is passed over.
// CFileException "无法将 %s 写入磁盘！" when the flush fails.
void FlushPath(const std::filesystem::path& path);
// Everything written on the file system that holds path; the same failure.
void FlushFileSystem(const std::filesystem::path& path);
// The data of a file open for writing at path (fdatasync: its size, not its times), for a file
// appended to in place; false with errno set when it fails.
bool FlushFileData(int fd, const std::filesystem::path& path);

// A list of what is to be flushed, flushed at once, each path once however often it was added. A
// few paths are flushed one by one; where there are more than MostSingleFlushes, one syncfs of
// each file system they lie on costs less: each single flush waits for the file system's journal,
// as the flush of all does once.
class CDiskFlush {
public:
    static constexpr size_t MostSingleFlushes = 16;

    void AddFile(const std::filesystem::path& file) { m_paths.push_back(file); }
    // The folder's own entries, not what its sub-folders hold.
    void AddFolder(const std::filesystem::path& folder) { m_paths.push_back(folder); }
    // The folder, every folder and file below it (links not followed).
    void AddTree(const std::filesystem::path& folder) { m_trees.push_back(folder); }
    bool IsEmpty() const { return m_paths.empty() && m_trees.empty(); }
    // Flushes everything added, and forgets it; throws as FlushPath does.
    void Flush();

private:
    std::vector<std::filesystem::path> m_paths;
    std::vector<std::filesystem::path> m_trees;
};

}  // namespace Tamrovel::File
