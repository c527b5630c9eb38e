#pragma once
// The captions the teacher typed over the slide titles: "TamroCustomPPTCaption.pcl" in the slide
// folder, CP936, one line per slide in the order captions were first set:
// " <index> " BEL <caption> LF.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

class CCustomPPTCaption {
public:
    // Entries of arrOld replaced by the captions of the file (when it exists).
    static void UpdateList(const std::filesystem::path& sListFileName, std::vector<std::string>& arrOld);
    // Sets the caption of slide Index (0-based) in place or at the end, and rewrites the file
    // whole. CR and LF in the value become blanks. Throws when the file cannot be written.
    static void AddCustomCaption(const std::filesystem::path& sListFileName, int Index, std::string_view value);
};

}  // namespace Tamrovel::Recorder
