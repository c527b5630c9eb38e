/*
 * Turns the in-site link dialog's address into what its field shows and back, and checks it on OK.
 * ShownSiteLink and SiteLinkOfField work as a pair: the field text is compared with the shown form
 * of the current link, so an unedited field gives back the link byte for byte, escapes included.
 */
#include "coursestudio/InsiteLinkDlgLogic.h"

#include "coursestore/PageUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The text with its escapes undone, or as it stands when they do not make UTF-8 text.
std::string DecodedForReading(std::string_view text)
{
    // Strict decoding gives nothing for a malformed escape, and the result must also be UTF-8;
    // otherwise the text is kept as written.
    const std::optional<std::string> decoded = Tamrovel::DecodeUrlStrict(text);
    return decoded && Tamrovel::IsValidUtf8(*decoded) ? *decoded : std::string(text);
}

}  // namespace

bool AcceptSiteLink(std::string& link, std::string& message)
{
    if (link.empty() || Tamrovel::EqualsNoCase(link, "about:blank")) {
        message = "对不起，请您选择一个站内链接。";
        return false;
    }
    if (!Tamrovel::StartsWithNoCase(link, "file://"))
        return true;
    // The "#" part is cut off before the address becomes a path, so the frame.htm test sees the
    // file name alone.
    const size_t hash = link.find('#');
    const fs::path path = Tamrovel::FileUrlToPath(hash != std::string::npos && hash > 0 ? link.substr(0, hash) : link);
    std::error_code ec;
    if (Tamrovel::ToLowerAscii(path.filename().string()) == "frame.htm" &&
        Tamrovel::IsSlideHtmlFolder(path.parent_path()) && fs::exists(path.parent_path() / "tamroframe.htm", ec))
        link = Tamrovel::ReplaceAll(link, "frame.htm", "tamroframe.htm");
    return true;
}

std::string ShownSiteLink(std::string_view link)
{
    const size_t hash = link.find('#');
    const std::string_view address = link.substr(0, hash);
    std::string shown;
    if (Tamrovel::StartsWithNoCase(address, "file://") && Tamrovel::DecodeUrlStrict(address)) {
        shown = Tamrovel::FileUrlToPath(address);
        if (!Tamrovel::IsValidUtf8(shown))
            shown = address;
    } else {
        shown = DecodedForReading(address);
    }
    if (hash != std::string_view::npos)
        shown += "#" + DecodedForReading(link.substr(hash + 1));
    return shown;
}

std::string SiteLinkOfField(std::string_view text, std::string_view shownLink)
{
    // Comparing with the shown form keeps the original escapes of an unchanged field instead of
    // encoding them anew.
    if (text == ShownSiteLink(shownLink))
        return std::string(shownLink);
    if (!text.starts_with('/'))
        return std::string(text);
    const size_t hash = text.find('#');
    std::string link = Tamrovel::PathToFileUrl(text.substr(0, hash));
    if (hash != std::string_view::npos)
        link += "#" + Tamrovel::EncodeUrlPath(text.substr(hash + 1));
    return link;
}
