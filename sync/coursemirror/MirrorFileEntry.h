#pragma once
// One file or folder of a folder listing, local or from the course server, so that the two sides
// compare entry by entry.

#include <string>

struct MirrorFileEntry {
    // Inside its folder, without a path (UTF-8). A name the server listed that is no CP936 text
    // shows its stray bytes as \xHH (FromCp936Shown).
    std::string Name;
    double Size = 0;         // bytes; 0 for a folder
    long LastWriteTime = 0;  // whole seconds since 1970
    bool IsDirectory = false;
    // The name's bytes as the server listed them (CP936); empty for a local entry.
    std::string ListedName;

    // 2 (transfer) when this entry needs sending with other as its counterpart: a folder, a
    // smaller size, a whole-number size difference or another time; otherwise 0.
    long Compare(const MirrorFileEntry& other) const;
};
