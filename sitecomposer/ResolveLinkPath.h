#pragma once
// The local path that a relative link of a page addresses, in the stored "\" form.

#include <filesystem>
#include <string>
#include <string_view>

// pagePath's folder joined with the link: "/" read as "\", each leading "..\" climbs one folder,
// a leading "." or "\" is passed over. Empty for a link with a scheme (http://, mailto:, ...).
std::string ResolveLinkPath(std::string_view pagePath, std::string_view link);

// The same for a link that must stay inside base (a native folder): the native path the link
// addresses below base, or a CRunException naming the link when it climbs out of base.
std::filesystem::path ResolveLinkInside(const std::filesystem::path& base, const std::filesystem::path& page,
                                        std::string_view link);
