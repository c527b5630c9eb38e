/*
 * Reads each setting by choosing, per key, the user's INI copy when it holds that key and the
 * installation's otherwise, then reading the value from that one file. The helpers treat a
 * CException from reading as a missing key: Holds answers false, and ValueOf and IntOf return the
 * default. Writes go only to the user's copy, after its folder has been created. A CException on
 * that path is rethrown as one CRunException that names what was not kept and says the change
 * lasts for this run only.
 */
#include "coursestore/SettingsFile.h"

#include "foundation/Exception.h"

#include <system_error>

using namespace Tamrovel;

namespace {

// Whether the file holds the key; a file that cannot be read holds none.
bool Holds(const CIniFile& file, std::string_view section, std::string_view key)
{
    // An empty user path (no home known) holds no key, so every read falls through to the
    // installation's file.
    if (file.m_szFileName.empty())
        return false;
    try {
        return file.HasKey(section, key);
    } catch (const CException&) {
        return false;
    }
}

std::string ValueOf(const CIniFile& file, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    try {
        return file.GetIniValue(section, key, defaultValue);
    } catch (const CException&) {
        return std::string(defaultValue);
    }
}

long IntOf(const CIniFile& file, std::string_view section, std::string_view key, long defaultValue)
{
    try {
        return file.GetIniInt(section, key, defaultValue);
    } catch (const CException&) {
        return defaultValue;
    }
}

}  // namespace

CSettingsFile::CSettingsFile(std::filesystem::path installed, std::filesystem::path user)
    : m_installed(std::move(installed)),
      m_user(std::move(user))
{
}

std::string CSettingsFile::GetValue(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    // The key's presence picks the file, so a key the user's copy holds with an unreadable value
    // still yields defaultValue rather than the installation's value.
    return ValueOf(Holds(m_user, section, key) ? m_user : m_installed, section, key, defaultValue);
}

long CSettingsFile::GetInt(std::string_view section, std::string_view key, long defaultValue) const
{
    return IntOf(Holds(m_user, section, key) ? m_user : m_installed, section, key, defaultValue);
}

std::string CSettingsFile::GetInstalledValue(std::string_view section, std::string_view key,
                                             std::string_view defaultValue) const
{
    return ValueOf(m_installed, section, key, defaultValue);
}

long CSettingsFile::GetInstalledInt(std::string_view section, std::string_view key, long defaultValue) const
{
    return IntOf(m_installed, section, key, defaultValue);
}

void CSettingsFile::Write(std::string_view what, const std::vector<CIniFile::IniValue>& values) const
{
    const std::string notKept = "无法保存" + std::string(what) + "：";
    const std::string forThisRun = "\n下次启动时不会保留这一更改。";
    // Checked before the folder is made, because an empty path has no parent folder to create.
    if (GetUserPath().empty())
        throw CRunException(notKept + "不知道用户的主文件夹（HOME 未设置），没有保存设置的地方。" + forThisRun);
    try {
        std::error_code error;
        // The error_code overload reports failure instead of throwing, and an existing folder is
        // no error; a failure becomes a CFileException so the catch below words it like a failed
        // write.
        std::filesystem::create_directories(GetUserPath().parent_path(), error);
        if (error)
            throw File::CFileException(error, "无法创建文件夹 %s ！", GetUserPath().parent_path().c_str());
        m_user.WriteIniValues(values);
    } catch (const CException& failure) {
        // Both a folder failure and a failed write end here, with the fixed prefix before the
        // reason and the this-run-only note after it.
        throw CRunException(notKept + failure.Message() + forThisRun);
    }
}
