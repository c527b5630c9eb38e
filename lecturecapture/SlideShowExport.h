#pragma once
// Our slide-show folder, shaped like a presentation saved as web pages: frame.htm (frames PPTOtl
// and PPTSld), outline.htm (elements PPTL1, PPTL2, ...), fullscreen.htm (frame PPTSld), pres.xml,
// script.js and one page and one picture per slide. script.js carries the six places the script
// rewriter patches, and the pages supply what its functions need under WebKit (SlideObj with
// clicktype, style.pixelWidth and pixelHeight), so rewritten and saved shows run alike.

#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

struct ExportSlide {
    std::filesystem::path picture;  // a PNG file
    std::string title;              // UTF-8; may hold line breaks; empty when the slide has none
    bool movable = false;           // the picture may be moved into the folder rather than copied
};

// Writes the folder (created when missing) and the page that links it; throws CRunException or
// CFileException when a file cannot be written.
void WriteSlideShowFolder(const std::vector<ExportSlide>& slides, const std::filesystem::path& page,
                          const std::filesystem::path& folder, const std::string& showTitle);

// The page name of slide number n (1-based): "slide0001.htm".
std::string SlidePageName(size_t number);

}  // namespace Tamrovel::Recorder
