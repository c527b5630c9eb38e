/*
 * Turns a page's relative link into a local path in the stored "\" form. ResolveLinkPath joins the
 * page's folder with the link. ResolveLinkInside normalises both paths, resolves the link, rejects
 * any result not strictly below base, and then has ConfinePath turn the remainder into a native
 * path.
 */
#include "sitecomposer/ResolveLinkPath.h"

#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <array>

using namespace Tamrovel;

namespace {

constexpr std::array<std::string_view, 9> kSchemes = {"http://", "https://", "ftp://",  "file://", "gopher://",
                                                      "mailto:", "news:",    "telnet:", "wais:"};

// Drops a trailing "\" and then the last component; a base with no "\" left becomes empty, so
// "a\b\" gives "a" and "a" gives "".
void DropLastComponent(std::string& base)
{
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    const size_t slash = base.rfind('\\');
    base = slash == std::string::npos ? std::string() : base.substr(0, slash);
}

}  // namespace

std::string ResolveLinkPath(std::string_view pagePath, std::string_view link)
{
    for (std::string_view scheme : kSchemes) {
        if (StartsWithNoCase(link, scheme))
            return {};
    }
    std::string rest = ReplaceAll(link, "/", "\\");

    std::string base(pagePath);
    // A page path ending in "\" already names a folder and only loses the separator; otherwise the
    // file name is cut, so "c\d\p.htm" gives "c\d".
    if (!base.empty() && base.back() == '\\') {
        base.pop_back();
    } else {
        const size_t slash = base.rfind('\\');
        base = slash == std::string::npos ? std::string() : base.substr(0, slash);
    }

    size_t pos = 0;
    // Only the leading run of "." and "\" is consumed: each "..\" climbs one folder, and any other
    // character is skipped singly, so "./x" gives "x" and "..x" also gives "x".
    while (pos < rest.size() && (rest[pos] == '.' || rest[pos] == '\\')) {
        if (rest.compare(pos, 3, "..\\") == 0) {
            DropLastComponent(base);
            pos += 3;
        } else {
            pos += 1;
        }
    }
    return base + "\\" + rest.substr(pos);
}

std::filesystem::path ResolveLinkInside(const std::filesystem::path& base, const std::filesystem::path& page,
                                        std::string_view link)
{
    const std::string basePath = ToStoredPath(base.lexically_normal());
    const std::string pagePath = ToStoredPath(page.lexically_normal());
    const std::string resolved = ResolveLinkPath(pagePath, link);
    // A result no longer than the prefix, or not starting with it, named base itself or climbed
    // above it.
    const std::string prefix = AppendSeparator(basePath, '\\');
    // Inside base: below its folder, with no ".." left anywhere in what follows.
    if (resolved.size() <= prefix.size() || resolved.compare(0, prefix.size(), prefix) != 0)
        throw CRunException("链接 " + std::string(link) + " 指向课程文件夹之外，已拒绝。");
    const std::string relative = resolved.substr(prefix.size());
    try {
        // ConfinePath checks the relative part a second time; its error is replaced by one that
        // names the link.
        return ConfinePath(base, relative);
    } catch (const CRunException&) {
        throw CRunException("链接 " + std::string(link) + " 指向课程文件夹之外，已拒绝。");
    }
}
