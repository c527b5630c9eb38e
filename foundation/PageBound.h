#pragma once
// How large a page or a text file may be for the suite to read it whole. The composes, the imports
// and the panes hold a page in memory (a pane's engine many times over), so a file beyond the bound
// is refused by its name and size, or handled as a file that is never read whole: copied in the
// kernel, its holes kept.

#include "foundation/Exception.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Tamrovel {

// The most bytes of a page or text file the suite reads whole. The pages teachers bring, Office
// documents saved as web pages among them, stay far below it: their pictures and media are files
// of their own.
inline constexpr std::uint64_t kMaxPageBytes = std::uint64_t{32} << 20;

// A size as a teacher reads it: "512 字节", "604 KB", "1.5 MB", "2.0 GB".
std::string ByteSizeText(std::uint64_t bytes);
// Why a page too large was not read: "网页 <path> 有 2.0 GB，超过了上限 32 MB" ("文本文件" for .txt,
// "文件" for a file of another kind read the same way).
std::string PageTooLargeText(const std::filesystem::path& page, std::uint64_t bytes);
// The size of the file (a link followed) when it is larger than kMaxPageBytes; nothing when it is
// not, or cannot be looked at.
std::optional<std::uint64_t> OversizedPage(const std::filesystem::path& path);

// A page or text file too large to be read whole; its text is PageTooLargeText.
class CPageTooLargeException : public CRunException {
public:
    CPageTooLargeException(const std::filesystem::path& page, std::uint64_t bytes);
    std::uint64_t Bytes() const { return m_bytes; }

private:
    std::uint64_t m_bytes;
};

namespace File {

// Every byte of a page or text file (or of another file read whole under the same bound); nothing when no file is there (no entry, or a folder).
// Throws CPageTooLargeException for a file beyond kMaxPageBytes (also one that grows past it as it
// is read) and CFileException "无法打开文件 %s ！" for one that cannot be read or is no regular file.
std::optional<std::string> ReadPageIfAny(const std::filesystem::path& path);

}  // namespace File

}  // namespace Tamrovel
