/*
 * Lists local files and compares list entries. The walk lstats every entry, so links are never
 * followed. Names are made relative to a base and joined with "\" for the wire. Server names are
 * checked to be inside a node's own area, compared without regard to ASCII case.
 */
#include "sync/mirroragent/FileList.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

int FileListEntry::Compare(const FileListEntry& other) const
{
    // The result does not depend on which entry is the source. A source larger by a whole byte or
    // more also counts as different: 10.5 against 10 truncates to 0 and goes on to the times.
    if (size < other.size)
        return 2;
    if (std::trunc(size - other.size) != 0)
        return 2;
    return time == other.time ? 0 : 2;
}

namespace {

std::string WireName(const fs::path& relative)
{
    // "\\" separates on the wire, so a name holding one would name another file there.
    for (const auto& piece : relative)
        if (piece.string().find('\\') != std::string::npos)
            throw CRunException("文件名 \"" + relative.string() + "\" 含有不能使用的字符“\\”！");
    // Each "/" of the generic form becomes "\": "a/b.txt" travels as "a\b.txt".
    std::string name = relative.generic_string();
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

FileListEntry EntryOf(const fs::path& path, const std::string& name)
{
    struct stat info {};
    // lstat describes a link itself, never its target. Folders keep size 0 and time 0.
    if (::lstat(path.c_str(), &info) != 0)
        throw File::CFileException("无法读取文件 %s ", path.c_str());
    FileListEntry entry;
    entry.name = name;
    entry.isLink = S_ISLNK(info.st_mode);
    entry.isDirectory = S_ISDIR(info.st_mode);
    if (!entry.isDirectory) {
        entry.size = static_cast<double>(info.st_size);
        // Local time taken apart and put together again, as the file list defines the time.
        std::tm local{};
        localtime_r(&info.st_mtime, &local);
        // With tm_isdst set to -1, mktime works out daylight saving itself for that local time.
        local.tm_isdst = -1;
        entry.time = static_cast<long>(std::mktime(&local));
    }
    return entry;
}

std::string RelativeName(const fs::path& path, const fs::path& base)
{
    // With an empty base, the path is returned as given, with its own separators and no check for
    // "\".
    if (base.empty())
        return path.string();
    return WireName(path.lexically_relative(base));
}

}  // namespace

void BuildLocalFileList(FileList& list, const std::string& path, const std::string& base)
{
    fs::path root(path);
    // "folder/" would name what a link there points to.
    if (!root.has_filename() && root.has_parent_path())
        root = root.parent_path();
    std::error_code error;
    const auto status = fs::symlink_status(root, error);
    // The list is cleared only after the root is known to exist. A missing path, or one whose
    // status cannot be read, returns with the list untouched.
    if (error || !fs::exists(status))
        return;
    list.clear();
    if (!fs::is_directory(status)) {
        list.push_back(EntryOf(root, RelativeName(root, base)));
        return;
    }
    fs::recursive_directory_iterator walk(root, error), end;
    if (error)
        throw File::CFileException(error, "无法读取文件夹 %s ", root.c_str());
    for (; walk != end; walk.increment(error)) {
        if (error)
            throw File::CFileException(error, "无法读取文件夹 %s ", root.c_str());
        const fs::path entryPath = walk->path();
        // A hidden folder is skipped together with everything under it, because the walk does not
        // enter it.
        if (entryPath.filename().string().starts_with(".")) {
            if (walk->is_directory())
                walk.disable_recursion_pending();
            continue;
        }
        list.push_back(EntryOf(entryPath, RelativeName(entryPath, base)));
    }
    if (error)
        throw File::CFileException(error, "无法读取文件夹 %s ", root.c_str());
}

bool IsNodeFileName(std::string_view name, long nodeId)
{
    const std::string id = std::to_string(nodeId);
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos ||
        name.find('/') != std::string_view::npos)
        return false;
    if (SameFileName(name, id + ".xml"))
        return true;
    // For id 42, "42.xml" (in any case) matches, and so does "42\a\b.txt". "42\", "42\a\\b" and
    // "42\..\x" do not.
    if (!name.starts_with(id + "\\"))
        return false;
    std::string_view rest = name.substr(id.size() + 1);
    if (rest.empty())
        return false;
    size_t start = 0;
    // A trailing "\" leaves an empty last piece and is refused.
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string_view piece = rest.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool SameFileName(std::string_view a, std::string_view b)
{
    // The lengths are compared first, so names of different lengths are never lowered and copied.
    return a.size() == b.size() && ToLowerAscii(std::string(a)) == ToLowerAscii(std::string(b));
}

}  // namespace Tamrovel::Sync
