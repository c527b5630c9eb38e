#pragma once
// One file or folder of a folder listing, local or from the course server, so that the two sides
// compare entry by entry.

#include <string>

struct MirrorFileEntry {
    std::string Name;        // inside its folder, without a path (UTF-8)
    double Size = 0;         // bytes; 0 for a folder
    long LastWriteTime = 0;  // whole seconds since 1970
    bool IsDirectory = false;

    // 2 (transfer) when this entry needs sending with other as its counterpart: a folder, a
    // smaller size, a whole-number size difference or another time; otherwise 0.
    long Compare(const MirrorFileEntry& other) const;
};
