#pragma once
// What a 2.5 section's kind and stored path become in the current course: the Book columns Type,
// Path and OpenType. No files are touched here.

#include <functional>
#include <string>
#include <string_view>

namespace LegacyConvert {

// The prefix of paths into the 2.5 course's own section folders.
inline constexpr std::string_view UploadPrefix = "../Courseware/Upload_Book/";
// The kind of a link to another section, converted after every section has its new Id.
inline constexpr int LinkKind = 9;
inline constexpr int VideoKind = 5;
// The kind of a link to an outside address.
inline constexpr int LinkAddressKind = 4;
inline constexpr int PageKind = 0;

// Book.Type of a 2.5 kind (-1 for kinds the table does not know).
int ConvertContentType(int kind);
// OpenType of an option suffix that starts with BEL ("" when there is none).
int ReadOpenType(std::string_view suffix);

struct ConvertedPath {
    std::string Path;  // as stored, with "\"
    int OpenType = 0;
    // Set when the path was refused (it leads out of the course, is an address a link section may
    // not carry, such as javascript:, or names a section that was not converted): the section
    // then gets no content, and the text says why.
    std::string Refusal;
};

// Path and OpenType of a section of kind 1 to 9 from File_SavePath. newIdOf gives the new Id of an
// old section id (0 when that section was not converted).
ConvertedPath ConvertSavePath(int kind, std::string_view savePath, const std::function<int(int)>& newIdOf);

// "../Courseware/Upload_Book/N<id>/" of a 2.5 page, which becomes "res/".
std::string OwnFolderPrefix(int oldId);
// The page text with every reference to its own 2.5 folder made relative to "res/".
std::string RewritePageLinks(std::string_view html, int oldId);

}  // namespace LegacyConvert
