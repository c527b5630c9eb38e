#include "coursestudio/InsiteLinkDlgLogic.h"

#include "coursestore/PageUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEncoding.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool AcceptSiteLink(std::string& link, std::string& message)
{
    if (link.empty() || Tamrovel::EqualsNoCase(link, "about:blank")) {
        message = "对不起，请您选择一个站内链接。";
        return false;
    }
    if (!Tamrovel::StartsWithNoCase(link, "file://"))
        return true;
    const size_t hash = link.find('#');
    const fs::path path = Tamrovel::FileUrlToPath(hash != std::string::npos && hash > 0 ? link.substr(0, hash) : link);
    std::error_code ec;
    if (Tamrovel::ToLowerAscii(path.filename().string()) == "frame.htm" &&
        Tamrovel::IsSlideHtmlFolder(path.parent_path()) && fs::exists(path.parent_path() / "tamroframe.htm", ec))
        link = Tamrovel::ReplaceAll(link, "frame.htm", "tamroframe.htm");
    return true;
}
