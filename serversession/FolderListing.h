#pragma once
// The folder listings of the course server (BookDataMgr.dll GetFileList, CourseMgr.dll
// GetDirectoryInfo): one CP936 line per entry with its name, folder flag, size and modification
// time joined by BEL (code 7); further fields are ignored.

#include <string>
#include <string_view>
#include <vector>

struct FolderListingEntry {
    std::string name;        // UTF-8; a byte that is no CP936 text is U+FFFD here
    std::string listedName;  // the bytes as the server listed them (CP936)
    bool isDirectory = false;
    double size = 0;  // may carry a fraction
    long time = 0;    // seconds since 1970

    // The listed bytes are no CP936 text: `name` cannot tell them, so a request that names this
    // entry sends `listedName` as it stands.
    bool Undecodable() const;
    // The name as the teacher reads it: `name`, or for undecodable bytes each stray byte as \xHH.
    std::string ShownName() const;
};

// Appends the entries of the body in the order of its lines; empty lines are skipped. A line with
// fewer than four fields, an empty name, a flag or time that is no whole number or a size that is
// no number from 0 to 2^53 throws CRunException with the refusal text; the entries
// before it stay appended.
void ParseFolderListing(std::string_view body, const char* refusal, std::vector<FolderListingEntry>& entries);
