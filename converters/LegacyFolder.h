#pragma once
// The older form of the folder operations the converters carry: hidden entries are copied and
// measured like all others, and the target folder is made even when the source is missing.

#include <cstdint>
#include <filesystem>

// The content of src into dst, overwriting; dst is made first. A missing src leaves dst empty.
// Failures throw the foundation's CFileException.
void CopyFolderContent(const std::filesystem::path& src, const std::filesystem::path& dst);
// Bytes of every regular file below the folder, hidden ones included; 0 for a missing folder.
int64_t GetFolderSizeWithHidden(const std::filesystem::path& folder);
