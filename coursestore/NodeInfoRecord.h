#pragma once
// One line of NodeInfo.tni, the index of an exported section subtree: eight fields joined by ","
// with no quoting, in depth-first pre-order, the exported section on line 0. The file is CP936
// text; each line ends in CR CR LF (CR LF is read as well).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct NodeInfoRecord {
    int Index = -1;     // the line's position, from 0
    int Id = -1;        // Book.Id in the exporting course
    std::string Title;  // plain title
    int Type = -1;      // NodeContentType
    std::string Path;   // Book.Path as stored
    int OpenType = 0;
    int FirstChild = -1;   // line of the first child, -1 when none
    int NextSibling = -1;  // line of the next sibling, -1 for the last child and line 0

    // The line without its end (UTF-8).
    std::string Format() const;
    // Reads the eight fields; false when the line does not hold exactly eight with numbers where
    // numbers belong.
    bool Parse(std::string_view line);
    // CRunException naming the section when its title or path holds ",", a line break or a NUL,
    // which the line cannot carry.
    void CheckWritable() const;
};

// Name of the index file in an export folder.
inline constexpr const char* NodeInfoFileName = "NodeInfo.tni";

// Writes the records as the index file; CRunException when a title or path holds "," or a line
// break, a text has no CP936 form, or the file cannot be written.
void WriteNodeInfoFile(const std::filesystem::path& file, const std::vector<NodeInfoRecord>& records);
// Reads and checks an index file. Refused with a CRunException naming the fault: a line that does
// not parse, an Index other than its line, a FirstChild or NextSibling that is not -1 and not
// after its own line and inside the file, a line reached twice, a Path (of a kind that holds a
// path) that is absolute, climbs out with ".." or holds a NUL, a file beyond the bound of pages
// (PageBound.h). A Path that stays inside comes with its ".." resolved. An empty file gives no
// records.
std::vector<NodeInfoRecord> ReadNodeInfoFile(const std::filesystem::path& file);
