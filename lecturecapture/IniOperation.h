#pragma once
// One key of an INI file at a time, as the recorder reads and writes its project and Config.ini.

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel::Recorder::IniOperation {

// The value trimmed of blanks and cut to 999 CP936 bytes (never inside a character); the default
// when the file or the key is missing.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);
// Writes the key (the file is created when missing). What cannot be stored (a line break, a
// character CP936 cannot hold) and a failed write throw CRunException; the file then stays as it was.
void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);

}  // namespace Tamrovel::Recorder::IniOperation
