#pragma once
// The older form of the folder copy the converters carry: hidden entries are copied like all
// others, and the target folder is made even when the source is missing.

#include <cstdint>
#include <filesystem>
#include <vector>

// The content of src into dst, overwriting; dst is made even when src is missing (it then stays
// empty). Failures throw the foundation's CFileException. Returns the bytes of the files copied,
// so a new folder's size needs no walk of its own. Links below src are not copied; each is added
// to leftOutLinks when given.
int64_t CopyFolderContent(const std::filesystem::path& src, const std::filesystem::path& dst,
                          std::vector<std::filesystem::path>* leftOutLinks = nullptr);
