/*
 * Small path-text helpers that work on a separator the caller gives, plus two wrappers over the
 * foundation folder and temporary-file functions.
 */
#include "lecturecapture/FileLib.h"

#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"

namespace fs = std::filesystem;

namespace Tamrovel::Recorder::FileLib {

std::string AddBackslash(std::string_view path, char sep)
{
    // Removing first keeps the result to one separator: "a/" and "a" both give "a/".
    return RemoveBackslash(path, sep) + sep;
}

std::string RemoveBackslash(std::string_view path, char sep)
{
    if (!path.empty() && path.back() == sep)
        path.remove_suffix(1);
    return std::string(path);
}

std::string GetExtension(std::string_view path, char sep)
{
    return GetPathExtension(path, sep);
}

std::string StripExtension(std::string_view path, char sep)
{
    // Cuts the extension's length off the end: "dir/x.tar.gz" loses ".gz" and gives "dir/x.tar".
    return std::string(path.substr(0, path.size() - GetExtension(path, sep).size()));
}

std::string GetParentFolder(std::string_view path, char sep)
{
    const size_t at = path.rfind(sep);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string GetBaseName(std::string_view path, char sep)
{
    const size_t at = path.rfind(sep);
    return StripExtension(at == std::string_view::npos ? path : path.substr(at + 1), sep);
}

void CreateFolderTree(const fs::path& path)
{
    // An empty path is skipped; any other is made absolute first, against the current directory.
    if (!path.empty())
        File::CreateFolderPath(fs::absolute(path));
}

fs::path GetTempFile()
{
    return File::MakeTempFile(File::ScratchTargetFor("recorder"));
}

}  // namespace Tamrovel::Recorder::FileLib
