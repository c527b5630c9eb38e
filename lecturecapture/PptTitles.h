#pragma once
// The slide titles of a PowerPoint 97-2003 file (.ppt, .pps) read from the file itself: the text of
// each slide's title placeholder, in the order of the show. Reading them costs no office run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

// One UTF-8 title per slide ("" for a slide without a title; line breaks as LF); nullopt when the
// file is not a presentation this reader understands.
std::optional<std::vector<std::string>> ReadPptSlideTitles(const std::filesystem::path& path);
// The same for the bytes of the file.
std::optional<std::vector<std::string>> ParsePptSlideTitles(std::string_view file);

}  // namespace Tamrovel::Recorder
