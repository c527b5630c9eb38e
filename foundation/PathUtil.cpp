/*
 * Splits, joins and shortens path texts, converts stored backslash paths to native ones and back,
 * and checks relative paths read from outside before they are joined to a base. Resolve is the one
 * place where "." and ".." are resolved by name and where paths that leave the base are refused.
 * ResolveRelativePath, CheckRelativePath, RelativePathRefusal, AddressPath and ConfinePath all go
 * through it, so a change to its rules changes all of them. FirstLinkOnTheWay and the
 * case-ignoring lookups look at the disk with lstat, so they see links as entries and never follow
 * them.
 */
#include "foundation/PathUtil.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

size_t FindLast(std::string_view text, char ch)
{
    return text.rfind(ch);
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// lstat, so a link counts as existing even when its target is missing.
bool Exists(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Only for refusal texts: a NUL would cut the shown text short, so each one becomes the two
// characters \0.
std::string Printable(std::string_view text)
{
    return ReplaceAll(text, std::string_view("\0", 1), "\\0");
}

// Follows components one by one, taking an exact name when it exists and else the first entry
// (in byte order) equal to it ignoring ASCII case.
fs::path MatchComponents(fs::path current, const fs::path& relative)
{
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty())
            continue;
        fs::path exact = current / part;
        // "." and ".." are joined as written and never searched for, and an exact name wins over
        // any variant in case.
        if (name == "." || name == ".." || Exists(exact)) {
            current = std::move(exact);
            continue;
        }
        std::error_code ec;
        // An empty current, meaning a relative path with no root, is listed as the working folder.
        fs::directory_iterator it(current.empty() ? fs::path(".") : current, ec);
        if (ec)
            return {};
        std::string best;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            std::string entry = it->path().filename().string();
            // Byte order puts upper case first: with Course and course both present, COURSE
            // matches Course.
            if (EqualsNoCase(entry, name) && (best.empty() || entry < best))
                best = std::move(entry);
        }
        // A listing error or a component with no match empties the whole result, not just this
        // component.
        if (ec || best.empty())
            return {};
        current /= best;
    }
    return current;
}

}  // namespace

std::string AppendSeparator(std::string_view path, char ch)
{
    std::string out(path);
    if (out.empty() || out.back() != ch)
        out += ch;
    return out;
}

std::string RemoveSeparator(std::string_view path, char ch)
{
    if (!path.empty() && path.back() == ch)
        path.remove_suffix(1);
    return std::string(path);
}

std::string GetParentPath(std::string_view path, char ch)
{
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    size_t at = FindLast(path, ch);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string GetLastComponent(std::string_view path, char ch)
{
    size_t at = FindLast(path, ch);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string GetPathExtension(std::string_view path, char ch)
{
    std::string last = GetLastComponent(path, ch);
    size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot);
}

std::string GetNameWithoutExt(std::string_view path, char ch)
{
    std::string last = GetLastComponent(path, ch);
    size_t dot = last.rfind('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string GetRelativePath(std::string_view base, std::string_view path, char ch)
{
    // A plain prefix test is not enough: with base a\b, path a\bc leaves rest c, which does not
    // start with a separator, so the result is empty rather than c.
    if (base.empty() || path.size() < base.size() || path.substr(0, base.size()) != base)
        return {};
    std::string_view rest = path.substr(base.size());
    if (base.back() == ch)
        return std::string(rest);
    if (!rest.empty() && rest.front() == ch)
        return std::string(rest.substr(1));
    return {};
}

std::string CompactPath(std::string_view path, int maxLen, char ch)
{
    if (static_cast<long>(path.size()) < maxLen)
        return std::string(path);
    size_t start = 0;
    // Leading separators belong to the head, so an absolute path keeps its first real component.
    while (start < path.size() && path[start] == ch)
        ++start;
    size_t headEnd = path.find(ch, start);
    // The result is empty when no separator follows the head, or below when the head leaves no
    // room for a tail.
    if (headEnd == std::string_view::npos)
        return {};
    // With ch '/' and maxLen 12, /home/user/docs/file.txt (24 bytes) has headEnd 5. The budget is
    // 12 - 5 - 4 = 3, the 4 covering the separator and the three dots. Then from is 21 and no
    // separator follows it, so the tail is txt and /home/...txt is exactly 12 bytes.
    long budget = static_cast<long>(maxLen) - static_cast<long>(headEnd) - 4;
    if (budget <= 0)
        return {};
    size_t from = path.size() - static_cast<size_t>(budget);
    size_t tailStart = path.find(ch, from);
    // With no separator in the tail window, the tail starts inside a component and moves forward
    // past UTF-8 continuation bytes so it begins on a whole character.
    if (tailStart == std::string_view::npos) {
        tailStart = from;
        while (tailStart < path.size() && IsUtf8Continuation(path[tailStart]))
            ++tailStart;
    }
    // The mark uses the path's own separator, so a native path never shows a backslash.
    return std::string(path.substr(0, headEnd)) + ch + "..." + std::string(path.substr(tailStart));
}

fs::path FromStoredPath(std::string_view stored)
{
    std::string native(stored);
    std::replace(native.begin(), native.end(), '\\', '/');
    return fs::path(native);
}

std::string ToStoredPath(const fs::path& path)
{
    // generic_string separates components with '/' on every platform, so one replace gives the
    // stored form.
    std::string stored = path.generic_string();
    std::replace(stored.begin(), stored.end(), '/', '\\');
    return stored;
}

namespace {

// ResolveRelativePath's work: the resolved path, or nothing with the reason in refusal.
std::optional<std::string> Resolve(std::string_view relative, std::string& refusal)
{
    // Checked first because a NUL would end the path early in any system call.
    if (relative.find('\0') != std::string_view::npos) {
        refusal = "路径“" + Printable(relative) + "”含有空字符";
        return std::nullopt;
    }
    // A letter and a colon, as in C:x, counts as absolute even with no separator after it.
    const bool drive = relative.size() >= 2 && relative[1] == ':' &&
                       ((relative[0] >= 'A' && relative[0] <= 'Z') || (relative[0] >= 'a' && relative[0] <= 'z'));
    if ((!relative.empty() && (relative[0] == '/' || relative[0] == '\\')) || drive) {
        refusal = "路径“" + std::string(relative) + "”不是相对路径";
        return std::nullopt;
    }
    // The components by their names alone: what a ".." undoes is never looked up, so a link on
    // the way cannot carry the path elsewhere once it is resolved.
    std::vector<std::string_view> kept;
    size_t start = 0;
    // The <= also takes the part after the last separator. For a/./b/../c/ this keeps a, skips
    // ".", pushes b, pops it at "..", pushes c and skips the final empty part, which gives a/c/
    // once the trailing separator is added.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (part == "..") {
            if (kept.empty()) {
                refusal = "路径“" + std::string(relative) + "”指向所在文件夹之外";
                return std::nullopt;
            }
            kept.pop_back();
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    const size_t first = relative.find_first_of("/\\");
    // Every separator becomes the first one found, so a\b/c gives a\b\c.
    const char separator = first == std::string_view::npos ? '/' : relative[first];
    std::string resolved;
    for (const std::string_view part : kept) {
        if (!resolved.empty())
            resolved += separator;
        resolved += part;
    }
    // A path that resolves to nothing, such as a/../, gets no trailing separator.
    if (!resolved.empty() && (relative.back() == '/' || relative.back() == '\\'))
        resolved += separator;
    return resolved;
}

}  // namespace

std::string ResolveRelativePath(std::string_view relative)
{
    std::string refusal;
    std::optional<std::string> resolved = Resolve(relative, refusal);
    if (!resolved)
        throw CRunException(refusal + "，已拒绝。");
    return std::move(*resolved);
}

void CheckRelativePath(std::string_view relative)
{
    ResolveRelativePath(relative);
}

std::string RelativePathRefusal(std::string_view relative)
{
    std::string refusal;
    Resolve(relative, refusal);
    return refusal;
}

std::optional<std::string> AddressPath(std::string_view address, std::string_view folder, std::string& refusal)
{
    const std::string written = Trim(address);
    const size_t scheme = written.find_first_of(":/?#");
    // Only a ':' before any '/', '?' or '#' marks a scheme: mailto:x is refused, while img/a:b.png
    // is read as a path.
    if (scheme != std::string::npos && written[scheme] == ':') {
        refusal = "地址 " + written + " 不是相对路径";
        return std::nullopt;
    }
    std::optional<std::string> path = DecodeUrlStrict(written.substr(0, written.find_first_of("?#")));
    if (!path) {
        refusal = "地址 " + written + " 中的“%”之后不是两位十六进制数字";
    } else if (path->empty()) {
        refusal = "地址为空";
    } else if (!IsValidUtf8(*path)) {
        refusal = "地址 " + written + " 解码后不是 UTF-8 文字";
    } else {
        // Done after decoding, so an escaped %5C also becomes '/'.
        std::replace(path->begin(), path->end(), '\\', '/');
        try {
            // The folder is joined before resolving, so ".." is measured against the base: with
            // folder pages/, ../a.png gives a.png and ../../a.png is refused.
            return ResolveRelativePath(std::string(folder) + *path);
        } catch (const CRunException& e) {
            refusal = e.Message();
        }
    }
    return std::nullopt;
}

fs::path ConfinePath(const fs::path& base, std::string_view relative)
{
    const std::string resolved = ResolveRelativePath(relative);
    // base / "" would add a trailing separator, so an empty result gives base unchanged.
    if (resolved.empty())
        return base;
    return base / FromStoredPath(resolved);
}

namespace {

WayEntry EntryOnDisk(const fs::path& at)
{
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0)
        return WayEntry::Missing;
    return S_ISLNK(st.st_mode) ? WayEntry::Link : S_ISDIR(st.st_mode) ? WayEntry::Folder : WayEntry::Other;
}

}  // namespace

fs::path FirstLinkOnTheWay(const fs::path& base, std::string_view relative, const WayLook& look)
{
    // The components as the system resolves them, ".." after a link included: the walk ends where
    // the system's would (a component missing or no folder).
    fs::path at = base;
    for (const fs::path& part : fs::path(relative)) {
        // "/" appears as a component only when relative is absolute; it and "." leave at
        // unchanged.
        if (part.empty() || part == "." || part == "/")
            continue;
        if (part == "..") {
            // Taken by name: every component reached so far was a folder, since a link returns and
            // anything else ends the walk.
            at = at.parent_path();
            continue;
        }
        at /= part;
        // Where look gives no answer for a path, lstat on the disk decides.
        std::optional<WayEntry> entry = look ? look(at) : std::nullopt;
        if (!entry)
            entry = EntryOnDisk(at);
        if (*entry == WayEntry::Link)
            return at;
        if (*entry != WayEntry::Folder)
            return {};
    }
    return {};
}

fs::path FindPathIgnoringCase(const fs::path& path)
{
    if (path.empty())
        return {};
    if (Exists(path))
        return path;
    return MatchComponents(path.root_path(), path.relative_path());
}

fs::path FindPathIgnoringCase(const fs::path& base, std::string_view relative)
{
    // ConfinePath throws for any relative that ResolveRelativePath refuses, before any matching;
    // MatchComponents then joins "." and ".." as written.
    fs::path exact = ConfinePath(base, relative);
    if (Exists(exact))
        return exact;
    return MatchComponents(base, FromStoredPath(relative));
}

}  // namespace Tamrovel
