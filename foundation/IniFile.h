#pragma once
// INI files with the Windows profile semantics: section and key names match ignoring ASCII case
// (the first match counts), values are trimmed and lose one pair of enclosing quotes. The file is
// CP936; names and values cross this API as UTF-8. A write changes only the line it concerns,
// ends that line with CR LF and replaces the file only when the new content is complete.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel {

class CIniFile {
public:
    CIniFile() = default;
    explicit CIniFile(std::filesystem::path fileName) : m_szFileName(std::move(fileName)) {}

    // The value, or defaultValue (trailing blanks removed) when the file, the section or the
    // key is missing.
    std::string GetIniValue(std::string_view section, std::string_view key, std::string_view defaultValue = "") const;
    // The value's leading decimal number (0 when it has none), or defaultValue when missing.
    long GetIniInt(std::string_view section, std::string_view key, long defaultValue) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // Names in file order, each once.
    std::vector<std::string> GetSectionNames() const;
    std::vector<std::string> GetKeyNames(std::string_view section) const;

    // Sets the key: its line is rewritten in place, or added at the end of its section, or the
    // section is added at the end of the file. What would not read back is refused with a
    // CRunException: a section, key or value holding CR or LF, a section or key that is empty or
    // has blanks at either end, a key holding "=" or starting with "[", ";" or "#", a section
    // holding "]", a character CP936 cannot hold. A failed write throws CFileException and leaves
    // the file as it was.
    void WriteIniValue(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteIniInt(std::string_view section, std::string_view key, long value) const;
    // Sets several keys, in order, as WriteIniValue sets each, with one write of the file: all or
    // none (any value refused refuses them all).
    struct IniValue {
        std::string_view section, key, value;
    };
    void WriteIniValues(const std::vector<IniValue>& values) const;
    // Removes the key's line; nothing happens when it is missing.
    void DeleteIniKey(std::string_view section, std::string_view key) const;
    // Removes the section's header and every line up to the next section.
    void DeleteIniSection(std::string_view section) const;

    std::filesystem::path m_szFileName;
};

}  // namespace Tamrovel
