/*
 * Sorts files and links and turns Office documents into web pages inside a folder. The link tests
 * build on LinkScheme and IsLocalFileLink. MakeRelativeLink splits off the anchor, normalises the
 * file path and the base, and compares them component by component. The Office conversion first
 * reserves a unique name and converts to it. For a .ppt it then copies the template frame page
 * into the converted resource folder and rewrites its two references to the main page. The
 * overloads without a template folder take it from CAppInfo.
 */
#include "coursestore/PageUtil.h"

#include "coursestore/AppInfo.h"
#include "desktop/DocBridge.h"
#include "coursestore/FileUtil.h"
#include "foundation/Hex.h"
#include "foundation/ThreadTask.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEncoding.h"

#include <cctype>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    return ToLowerAscii(text).find(ToLowerAscii(part)) != std::string::npos;
}

}  // namespace

bool IsBrowserFileType(std::string_view extension)
{
    static const std::string_view types = ".gif.jpg.jpeg.png.swf.html.htm.txt.mht.asf.asx.wmv.avi.mpg.mpeg.rm.ra.ram.rmvb";
    return types.find(ToLowerAscii(extension)) != std::string_view::npos;
}

bool IsHtmlFile(const fs::path& path)
{
    const std::string ext = ToLowerAscii(path.extension().string());
    return ext == ".htm" || ext == ".html";
}

bool IsSlideHtmlFolder(const fs::path& folder)
{
    std::error_code ec;
    // The checks share one error code, and any error, such as an unreadable folder, makes the
    // result false rather than throwing.
    return fs::is_directory(folder, ec) && fs::is_regular_file(folder / "fullscreen.htm", ec) &&
           fs::is_regular_file(folder / "pres.xml", ec);
}

std::string LinkScheme(std::string_view link)
{
    const size_t colon = link.find(':');
    // Example: "mailto:a@b" gives "mailto", but "a/b:c" has its "/" before the colon, so it has no
    // scheme.
    if (colon == std::string_view::npos || link.find_first_of("/?#") < colon)
        return {};
    return ToLowerAscii(link.substr(0, colon));
}

bool IsAllowedOutsideLink(std::string_view link)
{
    const std::string scheme = LinkScheme(link);
    return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

bool IsLocalFileLink(std::string_view text)
{
    if (ContainsNoCase(text, "file://"))
        return true;
    std::error_code ec;
    // The NUL test keeps text with an embedded '\0' out of fs::path, and an error while checking
    // existence counts as false.
    return !text.empty() && text.find('\0') == std::string_view::npos && fs::exists(fs::path(text), ec);
}

std::string MakeRelativeLink(std::string_view link, const fs::path& base)
{
    if (!IsLocalFileLink(link))
        return std::string(link);
    const size_t hash = link.find('#');
    const std::string_view address = link.substr(0, hash);
    const std::string anchor = hash == std::string_view::npos ? std::string() : std::string(link.substr(hash));
    // Both sides are normalised, so "a/./b" and "a/b" compare equal component by component.
    const fs::path path = fs::path(FileUrlToPath(address)).lexically_normal();
    const fs::path root = base.lexically_normal();

    auto p = path.begin();
    for (auto b = root.begin(); b != root.end(); ++b) {
        // A normalised base written with a trailing separator ends in an empty component, and
        // skipping it lets "/c/Node/" match as "/c/Node" does.
        if (b->empty() && std::next(b) == root.end())
            break;  // the trailing separator of the base
        // The file is not below the base, so only the anchor (or "") is left.
        if (p == path.end() || *p != *b)
            return anchor;
        ++p;
    }
    std::string relative;
    for (; p != path.end(); ++p)
        relative += (relative.empty() ? "" : "/") + p->string();
    return relative + anchor;
}

bool FixSlideFramePage(const fs::path& resourceFolder, std::string_view base, const fs::path& officeTemplateFolder)
{
    const fs::path frame = resourceFolder / "tamroframe.htm";
    std::error_code ec;
    // overwrite_existing replaces a frame page left by an earlier conversion, and any copy error
    // ends the call with false.
    fs::copy_file(officeTemplateFolder / "tamroframe.htm", frame, fs::copy_options::overwrite_existing, ec);
    if (ec || !fs::is_regular_file(frame, ec))
        return false;
    std::string text = ReadTextFileOrEmpty(frame);
    const std::string name(base);
    // Each replacement looks for the template's exact text; where it is not found, the text stays
    // as it was and the page is still written.
    text = ReplaceAll(text, "<link id=Main-File rel=Main-File href=\"../%PPTName%.htm\">",
                      "<link id=Main-File rel=Main-File href=\"../" + name + ".htm\">");
    text = ReplaceAll(text, "var g_FrameFile = \"../%PPTName%.htm\";", "var g_FrameFile =\"../" + name + ".htm\";");
    return TryWriteTextFile(frame, text + "\n");
}

bool SaveOfficeFileAsHtmlInFolder(const fs::path& source, const fs::path& folder, std::string& pageName,
                                  const fs::path& officeTemplateFolder, OfficeFailure* failure)
{
    std::string name;
    // The name is reserved before converting, and failing here is reported as CannotWrite.
    if (!ChooseUniqueFileName("a.htm", folder, name)) {
        if (failure)
            *failure = OfficeFailure::CannotWrite;
        return false;
    }
    // On failure, SaveOfficeFileAsHtm fills failure itself.
    if (!SaveOfficeFileAsHtm(source, folder / name, 0, failure))
        return false;
    pageName = name;
    if (ToLowerAscii(source.extension().string()) == ".ppt") {
        // Drops the four characters of ".htm", so "X.htm" gives the base "X" and the resource
        // folder "X.files".
        const std::string base = name.substr(0, name.size() - 4);
        // When the frame page cannot be placed, pageName stays the main page and the call still
        // succeeds.
        if (FixSlideFramePage(folder / (base + ".files"), base, officeTemplateFolder))
            pageName = base + ".files/tamroframe.htm";
    }
    return true;
}

bool SaveOfficeFileAsHtmlInFolder(const fs::path& source, const fs::path& folder, std::string& pageName)
{
    return SaveOfficeFileAsHtmlInFolder(source, folder, pageName, CAppInfo::GetInstance().GetOfficeTemplateFolder(),
                                        nullptr);
}

bool FixSlideFramePage(const fs::path& resourceFolder, std::string_view base)
{
    return FixSlideFramePage(resourceFolder, base, CAppInfo::GetInstance().GetOfficeTemplateFolder());
}

int RunOfficeConversion(const std::function<bool()>& convert, Win32::MFC::CThreadCallBackBasic* callBack)
{
    return RunStatusJob("正在另存为HTML页...", convert, callBack);
}

}  // namespace Tamrovel
