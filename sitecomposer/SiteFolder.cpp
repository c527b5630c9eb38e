#include "sitecomposer/SiteFolder.h"

#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether path lies inside folder (both canonical).
bool IsInside(const fs::path& folder, const fs::path& path)
{
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (p == path.end() || *f != *p)
            return false;
    }
    return true;
}

}  // namespace

CSiteFolder::CSiteFolder(fs::path root, std::string host) : m_root(std::move(root)), m_strHost(std::move(host)) {}

std::string CSiteFolder::UrlOf(const std::string& relative) const
{
    return std::string(Scheme) + "://" + m_strHost + "/" + Tamrovel::EncodeUrlPath(relative);
}

bool CSiteFolder::IsSiteUrl(const std::string& url) const
{
    const std::string prefix = std::string(Scheme) + "://" + m_strHost + "/";
    return url.size() >= prefix.size() && LowerAscii(url.substr(0, prefix.size())) == LowerAscii(prefix);
}

bool CSiteFolder::Resolve(const std::string& url, fs::path& file, std::string& error) const
{
    file.clear();
    if (!IsSiteUrl(url)) {
        error = "不是本网站的地址：" + url;
        return false;
    }
    std::string path = url.substr(std::string(Scheme).size() + 3 + m_strHost.size() + 1);
    path = path.substr(0, path.find_first_of("?#"));
    const std::optional<std::string> decoded = Tamrovel::DecodeUrlStrict(path);
    if (!decoded) {
        error = "地址中的转义字符无效：" + url;
        return false;
    }
    const std::string& relative = *decoded;
    if (relative.empty()) {
        error = "地址没有指向文件：" + url;
        return false;
    }
    // Hidden files are no part of a composed site (our own temporaries among them); the target
    // may be a folder that holds other hidden files of the user.
    for (const auto& part : fs::path(relative)) {
        const std::string name = part.string();
        if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
            error = "网站中没有此文件：" + relative;
            return false;
        }
    }
    fs::path found;
    try {
        // Refuses an absolute path, a ".." component and a NUL; then the exact name, or one that
        // differs only in ASCII case, as the site's links were written on Windows.
        found = Tamrovel::FindPathIgnoringCase(m_root, relative);
    } catch (const Tamrovel::CRunException& e) {
        error = e.what();
        return false;
    }
    std::error_code ec;
    if (found.empty() || !fs::is_regular_file(found, ec)) {
        error = "网站中没有此文件：" + relative;
        return false;
    }
    // A link inside the folder must not lead out of it.
    const fs::path realRoot = fs::canonical(m_root, ec);
    const fs::path realFile = ec ? fs::path() : fs::canonical(found, ec);
    if (ec || !IsInside(realRoot, realFile)) {
        error = "文件不在网站文件夹中：" + relative;
        return false;
    }
    file = realFile;
    return true;
}

std::string CSiteFolder::MimeTypeOf(const fs::path& file)
{
    static const std::map<std::string, std::string> types = {
        {".htm", "text/html"},      {".html", "text/html"},      {".js", "text/javascript"},
        {".css", "text/css"},       {".gif", "image/gif"},       {".png", "image/png"},
        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},     {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},  {".ico", "image/x-icon"},    {".txt", "text/plain"},
        {".xml", "text/xml"},       {".pdf", "application/pdf"}, {".swf", "application/x-shockwave-flash"},
        {".mp3", "audio/mpeg"},     {".mp4", "video/mp4"},       {".wmv", "video/x-ms-wmv"},
        {".asf", "video/x-ms-asf"}, {".wma", "audio/x-ms-wma"},  {".webm", "video/webm"},
    };
    const auto it = types.find(LowerAscii(file.extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}
