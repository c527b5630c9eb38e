#pragma once
// Whole-file reads and writes. The text-mode forms read and write text files the Windows way:
// reading drops a CR before LF, writing turns LF into CR LF. Writes replace the file only when
// the new content is complete.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tamrovel::File {

// Every byte of the file; an empty text when it cannot be opened, what was read so far when a
// read fails.
std::string ReadWholeFile(const std::filesystem::path& path);
// The same, but nothing when no file is there (no entry, or a folder): opened straight away, for
// a file that is mostly not there, where a look first would only fail.
std::optional<std::string> ReadWholeFileIfAny(const std::filesystem::path& path);
// Every byte of the file; throws CFileException "无法打开文件 %s ！" when it cannot be read whole.
std::string ReadWholeFileOrThrow(const std::filesystem::path& path);
// Appends the bytes of an open file from its position to its end, or to one byte past `limit` when
// the file holds more; false, with errno set and what was read kept, when a read fails.
bool ReadToEnd(int fd, std::string& out, size_t limit = SIZE_MAX - 1);

// Text-mode read of the bytes as they stand (no encoding change). Throws CFileException
// "无法打开文件 %s ！" when the file cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);
// Text-mode write: every LF not already preceded by CR is written as CR LF.
void WriteTextFile(const std::filesystem::path& path, std::string_view text);
// Text-mode read of a CP936 file, returned as UTF-8.
std::string ReadCp936TextFile(const std::filesystem::path& path);
// UTF-8 text written as a CP936 text-mode file; a character CP936 cannot hold is refused.
void WriteCp936TextFile(const std::filesystem::path& path, std::string_view utf8);

// CR before LF dropped; LF turned into CR LF.
std::string FromWindowsLineEnds(std::string_view text);
std::string ToWindowsLineEnds(std::string_view text);

// The text as the whole content of the file, its bytes as they stand; missing folders are
// created first.
void SaveTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace Tamrovel::File
