/*
 * Reads and writes one INI key at a time through CIniFile, which opens the file anew on each call.
 * A read returns the default for a missing key and otherwise strips NUL characters and cuts the
 * value to a fixed CP936 byte length.
 */
#include "lecturecapture/IniOperation.h"

#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <algorithm>

namespace Tamrovel::Recorder::IniOperation {

namespace {
// Longest value a read returns, counted in CP936 bytes after conversion.
constexpr size_t kValueBytes = 999;
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue)
{
    const CIniFile ini(file);
    // A missing key gives the default untouched, even when it is longer than kValueBytes.
    if (!ini.HasKey(section, key))
        return std::string(defaultValue);
    std::string value = ini.GetIniValue(section, key);
    // NUL characters are removed before cutting, so they never count toward the byte limit.
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    // Cut on a character boundary, so a two-byte character at the limit is dropped whole.
    return CutToCp936Bytes(value, kValueBytes);
}

void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value)
{
    CIniFile(file).WriteIniValue(section, key, value);
}

}  // namespace Tamrovel::Recorder::IniOperation
