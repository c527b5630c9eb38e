#pragma once
// One row of the 2.5 layout's section table TextBook, as read into memory. A NULL column reads as
// 0 or as empty text, so one damaged row never ends its level.

#include <string>

struct TextBookRow {
    int FileId = 0;
    int FolderId = 0;
    int Order = 0;
    std::string Name;      // UTF-8
    int ContentType = -1;  // the 2.5 kind, -1 and 0 to 9
    std::string SavePath;  // path or address, maybe followed by the BEL option suffix
    std::string Content;   // the HTML of a page section (kind 0)
};
