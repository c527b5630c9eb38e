#pragma once
// File lists of a node: built from the local package folder or read from the server's GetFileList,
// both naming files by their path relative to a root folder with "\" as separator.

#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Sync {

struct FileListEntry {
    virtual ~FileListEntry() = default;
    // 0 when this (the source) and other (the target) count as the same file, 2 when the file has
    // to be transferred: sizes in whole bytes and times must both be equal.
    int Compare(const FileListEntry& other) const;

    double size = 0;
    long time = 0;
    bool isDirectory = false;
    // A local symbolic link (to a file or a folder), never followed.
    bool isLink = false;
    // UTF-8 here; never cut, so two long names cannot collide.
    std::string name;
    // A server's name whose bytes are no CP936 text: those bytes as listed, by which a request
    // names that very file (`name` shows them as U+FFFD). Empty otherwise.
    std::string listedName;
};

using FileList = std::vector<FileListEntry>;

// Fills the list from a local file or folder (names relative to base, "\" separated). Hidden
// entries (a name starting with ".") are skipped; a symbolic link is listed as a link and never
// followed, also when it is the path itself. A path that does not exist leaves the list as it was;
// a walk that fails throws CFileException.
void BuildLocalFileList(FileList& list, const std::string& path, const std::string& base);

// Whether a server name lies in the node's own part of a root: "<id>.xml" or "<id>\…" without
// "..", ".", an absolute path, ":" or NUL.
bool IsNodeFileName(std::string_view name, long nodeId);

// Names compare ignoring ASCII case over their whole length.
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace Tamrovel::Sync
