#pragma once
// A settings file of the installation with the user's own copy over it. The installation's file
// (beside the programs) gives the defaults, the user's copy (in the user's settings folder) what
// the user changed: a key the user's copy holds wins, any other is read from the installation's.
// Writes go to the user's copy only, so an installation that no user may write serves them all.

#include "foundation/IniFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CSettingsFile {
public:
    // user may be empty (no home known): then nothing the user changes can be kept.
    CSettingsFile(std::filesystem::path installed, std::filesystem::path user);

    // The user's value, else the installation's, else defaultValue. A file that cannot be read
    // counts as missing.
    std::string GetValue(std::string_view section, std::string_view key, std::string_view defaultValue = "") const;
    long GetInt(std::string_view section, std::string_view key, long defaultValue) const;
    // The installation's value alone, for what the installation gives and no user changes.
    std::string GetInstalledValue(std::string_view section, std::string_view key,
                                  std::string_view defaultValue = "") const;
    long GetInstalledInt(std::string_view section, std::string_view key, long defaultValue) const;

    // Sets the keys in the user's copy (its folder made first), all or none. A value that cannot
    // be stored or a failed write throws Tamrovel::CRunException that names what was not kept
    // (what, e.g. "最近课程列表"), the reason in the system's words, and that it holds for this
    // run only; the user's copy then stays as it was.
    void Write(std::string_view what, const std::vector<Tamrovel::CIniFile::IniValue>& values) const;

    const std::filesystem::path& GetInstalledPath() const { return m_installed.m_szFileName; }
    const std::filesystem::path& GetUserPath() const { return m_user.m_szFileName; }

private:
    Tamrovel::CIniFile m_installed;
    Tamrovel::CIniFile m_user;
};
