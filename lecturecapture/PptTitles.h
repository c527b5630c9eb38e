#pragma once
// The slide titles of a PowerPoint file read from the file itself: the text of each slide's title
// placeholder, in the order of the show. A PowerPoint 97-2003 file (.ppt, .pps) is a compound file,
// a newer one (.pptx, .ppsx) a zip package of XML parts; the bytes tell which. Reading them costs no
// office run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

// One UTF-8 title per slide ("" for a slide without a title; line breaks as LF); nullopt when the
// file is not a presentation this reader understands.
std::optional<std::vector<std::string>> ReadPptSlideTitles(const std::filesystem::path& path);
// The same for the bytes of the file, of either kind.
std::optional<std::vector<std::string>> ParseSlideFileTitles(std::string_view file);
// The bytes of a PowerPoint 97-2003 file: the slides of the document's slide list, each titled by
// its title or centre-title text. Hidden slides are left out, as the show leaves them out.
std::optional<std::vector<std::string>> ParsePptSlideTitles(std::string_view file);
// The bytes of an Office Open XML presentation: the slides in the order of the presentation's
// slide list (p:sldIdLst and its relationships), each titled by its placeholder of type "title"
// or "ctrTitle" (paragraphs and a:br as LF, trimmed). Hidden slides are left out, as the show
// leaves them out. The package is outside input: its entries are read within the zip reader's
// limits and its part names are only looked up in the archive; nullopt when it is damaged.
std::optional<std::vector<std::string>> ParsePptxSlideTitles(std::string_view file);

}  // namespace Tamrovel::Recorder
