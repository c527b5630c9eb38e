#pragma once
// A section folder of the course listed once, as File::CListedFolder lists a tree, to measure it
// and then copy it into the site. The composer copies thousands of small section folders into a
// Content folder that it has checked once: a copy into a folder it has just made needs neither
// the check that the target is not inside the source nor the clean-up of an earlier copy, which
// cost File::CopyFolder a dozen calls to the file system for every folder.

#include "foundation/FolderOps.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

class CSectionTree {
public:
    // Throws as a walk of root does.
    explicit CSectionTree(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return m_root; }
    // The bytes of its regular files.
    uint64_t Bytes() const { return m_bytes; }

    // The tree as listed into target, with File::CopyFolder's callbacks and copies. A target
    // that is already there (an earlier run's folder, a link) goes through File::CopyFolder
    // itself, with its checks.
    void CopyTo(const std::filesystem::path& target, Tamrovel::File::CFolderWalkCallBack* cb) const;

private:
    struct Entry {
        std::filesystem::path path;
        Tamrovel::File::FindData data;
        size_t end = 0;  // a folder's: the index past its last entry
    };
    std::filesystem::path m_root;
    std::vector<Entry> m_entries;  // in walk order, the root first
    uint64_t m_bytes = 0;
};
