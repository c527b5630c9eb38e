#pragma once
// Pages and links: file kinds a browser shows, links relative to a folder, and
// the web-page form of Office documents inside a section folder.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Tamrovel {

namespace Win32::MFC {
class CThreadCallBackBasic;
}
enum class OfficeFailure;

// Whether the lower-cased extension (with its dot) occurs anywhere in the browser types list
// ".gif.jpg.jpeg.png.swf.html.htm.txt.mht.asf.asx.wmv.avi.mpg.mpeg.rm.ra.ram.rmvb" (a substring
// test, so "" and ".m" count).
bool IsBrowserFileType(std::string_view extension);
// ".htm" or ".html" in any letter case.
bool IsHtmlFile(const std::filesystem::path& path);
// A folder holding "fullscreen.htm" and "pres.xml": a slide show saved as a web page.
bool IsSlideHtmlFolder(const std::filesystem::path& folder);

// The scheme of a link, lower-cased ("http" of "HTTP://a"); "" when the link has none (no ":" or
// a "/", "?" or "#" before the first one).
std::string LinkScheme(std::string_view link);
// The one rule for an outside link a course may carry, when it is entered and when it is
// composed: a web or mail address (http, https, ftp, mailto) or a link without a scheme. Any
// other scheme (javascript:, data:, file:) would run or open something in the reader's browser.
bool IsAllowedOutsideLink(std::string_view link);

// True when the text names an existing file or contains "file://" in any letter case.
bool IsLocalFileLink(std::string_view text);
// A local file link as a path relative to the base folder with "/" separators, its "#" anchor
// kept ("" + anchor when the file is not below the base); any other link unchanged.
std::string MakeRelativeLink(std::string_view link, const std::filesystem::path& base);

// Places the frame page "tamroframe.htm" of the Office template folder into the resource folder
// of a converted slide show and points it at "../<base>.htm". False when the template is missing
// or the page cannot be written.
bool FixSlideFramePage(const std::filesystem::path& resourceFolder, std::string_view base,
                       const std::filesystem::path& officeTemplateFolder);

// Saves the Office file as a web page under a free time-stamp name in the folder. pageName gets
// the page relative to the folder ("/" separators): for a ".ppt" source whose frame page could be
// placed, "<base>.files/tamroframe.htm". When it fails, failure (when given) says why.
bool SaveOfficeFileAsHtmlInFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                  std::string& pageName, const std::filesystem::path& officeTemplateFolder,
                                  OfficeFailure* failure = nullptr);
// The same with the Office template folder of the program's settings.
bool SaveOfficeFileAsHtmlInFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                                  std::string& pageName);
bool FixSlideFramePage(const std::filesystem::path& resourceFolder, std::string_view base);

// Runs an Office conversion (convert, which touches no window) as the status job (RunStatusJob)
// "正在另存为HTML页...", whose Cancel ends the converter. The job's CThreadTask state.
int RunOfficeConversion(const std::function<bool()>& convert, Win32::MFC::CThreadCallBackBasic* callBack);

}  // namespace Tamrovel
