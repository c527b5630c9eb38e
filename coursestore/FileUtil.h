#pragma once
// File helpers shared by the section content code, the editor and the views: string-table texts,
// whole text files and free file names. None of them throws.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel {

// The text registered for the id ("" when there is none).
std::string LoadResString(int id);
void SetResString(int id, std::string text);

// The lines of a text file joined by "\n", CR before LF dropped, without a final "\n"; "" when
// the file cannot be read.
std::string ReadTextFileOrEmpty(const std::filesystem::path& path);
// The text ReadTextFileOrEmpty gives of a file whose bytes were read already.
std::string TextOfFileBytes(std::string_view bytes);
// Writes the text with LF as CR LF, replacing the file only when the whole text is written.
bool TryWriteTextFile(const std::filesystem::path& path, std::string_view text);

// A free name in the folder for the extension of `name` (only its extension is used): the local
// time as yyyymmddhhmm plus the extension, with "[n]" before the extension while the folder holds
// that name. With a list of taken names the result always carries a "[n]" part that is not in the
// list (compared ignoring case). False when the folder cannot be read. A folder known to be empty
// (folderIsEmpty: just made, or not made yet) is not looked at.
bool ChooseUniqueFileName(std::string_view name, const std::filesystem::path& folder, std::string& result,
                          const std::vector<std::string>* takenNames = nullptr, bool folderIsEmpty = false);

}  // namespace Tamrovel
