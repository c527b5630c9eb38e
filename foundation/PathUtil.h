#pragma once
// Path texts. The separator functions work on any text with the separator given (backslash for
// stored paths, slash for URLs and native paths). Native paths are std::filesystem paths with
// "/"; paths that are stored or sent keep "\" and change form only through ToStoredPath and
// FromStoredPath.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Tamrovel {

std::string AppendSeparator(std::string_view path, char ch);
std::string RemoveSeparator(std::string_view path, char ch);
// One trailing backslash dropped, then everything before the last ch; empty when ch is missing.
std::string GetParentPath(std::string_view path, char ch);
std::string GetLastComponent(std::string_view path, char ch);
// From the last dot of the last component, dot included; empty when it has none.
std::string GetPathExtension(std::string_view path, char ch);
std::string GetNameWithoutExt(std::string_view path, char ch);
// The rest of path after base (compared exactly), the separator after base skipped; empty when
// path is not below base.
std::string GetRelativePath(std::string_view base, std::string_view path, char ch);
// A path of maxLen bytes or more shortened to head + ch + "..." + tail; never splits a character.
std::string CompactPath(std::string_view path, int maxLen, char ch);

// "Data\Courseware\a.htm" -> Data/Courseware/a.htm, and back.
std::filesystem::path FromStoredPath(std::string_view stored);
std::string ToStoredPath(const std::filesystem::path& path);

// The one check of a relative path read from a file, a package, an import or the server: the path
// with its "." and ".." components resolved by their names ("a/b/../c" gives "a/c", "a/.." gives
// ""), in the separator it first uses and with its trailing one kept. Refused, with a
// CRunException naming the path, when it could leave its base folder: an absolute path (also
// "C:..." and "\..."), a ".." beyond the base, or a NUL. Both "\" and "/" count as separators.
std::string ResolveRelativePath(std::string_view relative);
// ResolveRelativePath for its refusal alone.
void CheckRelativePath(std::string_view relative);
// The reason ResolveRelativePath refuses the path, as a clause ("路径“…”指向所在文件夹之外"), for
// a caller that words its own sentence; empty when the path is taken.
std::string RelativePathRefusal(std::string_view relative);
// The one reading of a relative address written in a file (a page's src or href, a manifest's
// href) as the file it names: folder (where the address was written, "" or ending in "/") and the
// address's path (before "?" or "#", blanks around it dropped) with its escapes undone and "\"
// read as "/", resolved as ResolveRelativePath does. Nothing, with the reason in refusal, when it
// names none: an address with a scheme, a "%" that starts no escape, an empty path, a path that
// is no UTF-8 once decoded, or one that leaves the base.
std::optional<std::string> AddressPath(std::string_view address, std::string_view folder, std::string& refusal);
// base / the resolved relative path (ResolveRelativePath).
std::filesystem::path ConfinePath(const std::filesystem::path& base, std::string_view relative);

// The first symbolic link on the way from base to base / relative ("/" between the components of a
// confined path; base itself is not looked at): the link's path, empty when the way holds none.
// Walks over a folder's link never follow it, so whatever lies behind one is missing to them. The
// way ends at the first component that is missing or no folder.
// look, when given, tells what is at a path from something read earlier (a listing); where it
// knows nothing the entry is looked at on the disk.
enum class WayEntry { Missing, Link, Folder, Other };
using WayLook = std::function<std::optional<WayEntry>(const std::filesystem::path& at)>;
std::filesystem::path FirstLinkOnTheWay(const std::filesystem::path& base, std::string_view relative,
                                        const WayLook& look = {});

// The path as it exists: exactly as given when it does, else each component matched ignoring
// ASCII case (the first such entry in name order). Empty when nothing matches.
std::filesystem::path FindPathIgnoringCase(const std::filesystem::path& path);
// The same for a relative stored or native path below base; only the relative part is matched
// ignoring case, and it is confined to base first.
std::filesystem::path FindPathIgnoringCase(const std::filesystem::path& base, std::string_view relative);

}  // namespace Tamrovel
