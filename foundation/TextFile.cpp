/*
 * Reads whole files into strings and writes text through WriteWholeFile, with CR LF and CP936
 * conversion layered on top. ReadToEnd does all raw reading; ReadAll opens, reads and closes while
 * keeping the read's errno, and the ReadWholeFile forms differ only in how they treat a failure.
 * Text-mode reads go file, then CR before LF dropped, then from CP936; writes go to CP936, then LF
 * to CR LF, then the file.
 */
#include "foundation/TextFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/Text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::File {

namespace {

// Reads the whole file; false with errno set when it cannot be opened or read.
bool ReadAll(const fs::path& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ReadToEnd(fd, out);
    // close may change errno; the read's error is restored so callers test the right cause.
    const int error = errno;
    ::close(fd);
    errno = error;
    return read;
}

}  // namespace

bool ReadToEnd(int fd, std::string& out, size_t limit)
{
    // The bytes go straight into the text, sized by the file, so that they are copied once; one byte
    // more than the file holds lets the end show without growing the text.
    struct stat st {};
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    // Bytes left from the current position, for regular files only; pipes, devices or a failed
    // lseek give 0 and a 64 KiB first buffer.
    const size_t expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && position >= 0 && st.st_size >= position
                                ? static_cast<size_t>(st.st_size - position)
                                : 0;
    const size_t start = out.size();
    // One byte beyond limit shows the caller that the file holds more; the default SIZE_MAX - 1
    // keeps limit + 1 from wrapping to 0.
    const size_t most = limit + 1;
    size_t used = start;
    // Example: a 1000-byte file at position 0 gets 1001 bytes; the first read fills 1000 and the
    // next returns 0 without a resize.
    out.resize(start + std::min(expected > 0 ? expected + 1 : 65536, most));
    for (;;) {
        // Buffer full: stop once it reaches most, else double the part read, capped at most.
        if (used == out.size()) {
            if (used - start == most)
                break;
            out.resize(start + std::min((used - start) * 2, most));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            // What was read stays in out; errno is kept across the resize.
            out.resize(used);
            errno = error;
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    out.resize(used);
    return true;
}

std::string ReadWholeFile(const fs::path& path)
{
    std::string text;
    ReadAll(path, text);
    return text;
}

std::optional<std::string> ReadWholeFileIfAny(const fs::path& path)
{
    std::string text;
    // Only these errors mean nothing is there; any other failure returns what was read, empty when
    // open failed.
    if (!ReadAll(path, text) && (errno == ENOENT || errno == ENOTDIR || errno == EISDIR))
        return std::nullopt;
    return text;
}

std::string FromWindowsLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string ToWindowsLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF already after CR is left alone. Example: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string ReadWholeFileOrThrow(const fs::path& path)
{
    std::string bytes;
    if (!ReadAll(path, bytes))
        throw CFileException("无法打开文件 %s ！", path.c_str());
    return bytes;
}

std::string ReadTextFile(const fs::path& path)
{
    return FromWindowsLineEnds(ReadWholeFileOrThrow(path));
}

void WriteTextFile(const fs::path& path, std::string_view text)
{
    WriteWholeFile(path, ToWindowsLineEnds(text));
}

std::string ReadCp936TextFile(const fs::path& path)
{
    return FromCp936(ReadTextFile(path));
}

void WriteCp936TextFile(const fs::path& path, std::string_view utf8)
{
    // ToCp936 throws before anything is written, so the file is untouched when a character does
    // not fit.
    WriteTextFile(path, ToCp936(utf8));
}

void SaveTextFile(const fs::path& path, std::string_view text)
{
    fs::path folder = path.parent_path();
    if (!folder.empty())
        CreateFolderPath(folder);
    WriteWholeFile(path, text);
}

}  // namespace Tamrovel::File
