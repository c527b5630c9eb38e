#pragma once
// The slide source of a project turned into the slide-show folder, and the slide list and titles
// read back from that folder.

#include "lecturecapture/CommonFunction.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder::PPTLib {

// ".ppt", ".pps", ".pptx" and ".ppsx" (any case: the conversion reads both formats); ".htm" and
// ".html" whose ".files" folder holds pres.xml, fullscreen.htm and frame.htm.
bool IsValidSlideFile(const std::filesystem::path& path);
bool IsHtmlFile(const std::filesystem::path& path);
// "a/show.htm" gives "a/show.files".
std::filesystem::path GetFilesFolder(const std::filesystem::path& path);

// A presentation is rendered by LibreOffice (PDF, then one picture per page with pdftoppm; the
// titles read from the .ppt or .pptx itself, or from an .odp LibreOffice writes beside it when
// the file is none this reader understands) into our slide-show folder "<target>.files" with the
// page target; a saved web page is copied with its ".files" folder. False with the reason in
// error when it fails; nothing is left at the target then. pump keeps the window painting.
bool SavePresentationAsHtml(const std::filesystem::path& source, const std::filesystem::path& target,
                            std::string* error = nullptr, const std::function<void()>& pump = {});

// The title placeholder's text of each slide of a flat presentation (.fodp, as LibreOffice writes
// it), in slide order; empty when the file is missing or no document.
std::vector<std::string> ReadDeckTitles(const std::filesystem::path& fodp);

// Throws CRunException when the folder cannot serve as a slide show: a part missing, pres.xml
// listing no slide, or a page name that the script commands and s.esf cannot carry.
void CheckSlideFolder(const std::filesystem::path& folder);
// Page names holding a quote, "\", ";", CR or LF are refused.
bool IsSafePageName(std::string_view name);

// Runs ScriptTidy (program folder) on "<folder>/script.js" and waits for its end, with a time
// limit; the slide show may load script.js only after it succeeded.
ShellResult StartScriptRewriter(const std::filesystem::path& folder, const std::function<void()>& pump = {});

// The "href" of every p:slide under p:presentation of "<folder>/pres.xml"; empty when unreadable.
std::vector<std::string> ReadSlideList(const std::filesystem::path& folder);
// "<k> <title>" for each slide of the list from the outline frame PPTOtl of frame.htm (element
// "PPTL<k>"; an empty title reads "幻灯片<k>", line breaks become blanks; "" when the outline has
// no element), custom captions laid over. Every character of a title is kept: the list, the
// markers and the outline script hold any.
std::vector<std::string> ReadSlideTitles(const std::filesystem::path& folder);

}  // namespace Tamrovel::Recorder::PPTLib
