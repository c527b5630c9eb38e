/*
 * Keeps pages read from disk within kMaxPageBytes and builds the text shown when one is larger.
 * ByteSizeText and PageTooLargeText format the sizes and name the kind of file. OversizedPage
 * checks a path by stat alone. ReadPageIfAny opens the file, checks its type and size, and reads
 * it with a cap, throwing CPageTooLargeException when the file is over the bound or grows past it
 * while being read.
 */
#include "foundation/PageBound.h"

#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel {

std::string ByteSizeText(std::uint64_t bytes)
{
    // Below 1024 the exact count of bytes is shown.
    if (bytes < 1024)
        return std::to_string(bytes) + " 字节";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // 5,000,000 bytes give 4882.8 KB, then 4.77 MB, which is below 10 and prints as 4.8 MB. TB is
    // the last unit, so larger sizes stay in TB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // One decimal while it tells something, whole units beyond ten.
    return (value < 10 ? FormatText("%.1f", value) : FormatText("%.0f", value)) + " " + units[unit];
}

std::string PageTooLargeText(const fs::path& page, std::uint64_t bytes)
{
    const std::string kind = !IsPageOrTextFile(page) ? "文件 " : IsTextFile(page) ? "文本文件 " : "网页 ";
    return kind + page.string() + " 有 " + ByteSizeText(bytes) + "，超过了上限 " + ByteSizeText(kMaxPageBytes);
}

std::optional<std::uint64_t> OversizedPage(const fs::path& path)
{
    struct stat st {};
    // Missing paths, non-regular files and files within the bound all give nullopt; only a regular
    // file over the bound gives its size.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) <= kMaxPageBytes)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

CPageTooLargeException::CPageTooLargeException(const fs::path& page, std::uint64_t bytes)
    : CRunException(PageTooLargeText(page, bytes) + "。"),
      m_bytes(bytes)
{
}

namespace File {

std::optional<std::string> ReadPageIfAny(const fs::path& path)
{
    // Not blocking: a pipe in a course's folder must not stop the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A missing file or a missing folder on the path means there is no page, not an error.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EISDIR))
        return std::nullopt;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw CFileException(Errno(error), "无法打开文件 %s ！", path.c_str());
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Pipes, devices and other non-regular files are refused.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CFileException(Errno(EINVAL), "无法打开文件 %s ！", path.c_str());
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxPageBytes) {
        ::close(fd);
        throw CPageTooLargeException(path, static_cast<std::uint64_t>(st.st_size));
    }
    // One byte more than the bound shows a file that grew past it.
    std::string bytes;
    if (!ReadToEnd(fd, bytes, kMaxPageBytes)) {
        const int error = errno;
        ::close(fd);
        throw CFileException(Errno(error), "无法打开文件 %s ！", path.c_str());
    }
    // The file grew past the bound after fstat; the size reported is the larger of a fresh stat
    // and the bytes read.
    if (bytes.size() > kMaxPageBytes) {
        const std::uint64_t grown = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : bytes.size();
        ::close(fd);
        throw CPageTooLargeException(path, std::max<std::uint64_t>(grown, bytes.size()));
    }
    ::close(fd);
    return bytes;
}

}  // namespace File

}  // namespace Tamrovel
