#include "coursestore/AppInfo.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"

#include <system_error>

using namespace Tamrovel;

namespace {

constexpr const char* SysInfo = "SysInfo";

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

}  // namespace

CAppInfo& CAppInfo::GetInstance()
{
    static CAppInfo* instance = new CAppInfo(GetModuleFilePath());
    return *instance;
}

CAppInfo::CAppInfo(std::filesystem::path modulePath) : m_strModulePath(std::move(modulePath))
{
    m_strIniPath = GetAppFolder(false) / "AppInfo.ini";
    // A file that cannot be read counts as missing: the defaults hold.
    try {
        const CIniFile ini(m_strIniPath);
        m_bShowStartupDlg = ini.GetIniInt(SysInfo, "ShowStartupDlg", 1) != 0;
        m_strServerURL = ini.GetIniValue(SysInfo, "ServerURL", "");
        m_nProvince = static_cast<int>(ini.GetIniInt(SysInfo, "Province", 0));
        m_strSchoolName = ini.GetIniValue(SysInfo, "SchoolName", "");
        m_bQueryUserSaveOfficeAsHtml = ini.GetIniInt(SysInfo, "QueryUserSaveOfficeAsHtml", 1) != 0;
        m_bSaveOfficeAsHtml = ini.GetIniInt(SysInfo, "SaveOfficeAsHtml", 0) != 0;
    } catch (const CException&) {
    }
}

std::filesystem::path CAppInfo::Folder(const std::filesystem::path& folder, bool trailingSlash) const
{
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (trailingSlash && (text.empty() || text.back() != '/'))
        text += '/';
    return text;
}

std::filesystem::path CAppInfo::GetAppFolder(bool trailingSlash) const
{
    return Folder(m_strModulePath.parent_path(), trailingSlash);
}

std::filesystem::path CAppInfo::GetSysDataFolder(bool trailingSlash) const
{
    return Folder(GetAppFolder() / "SysData", trailingSlash);
}

std::filesystem::path CAppInfo::GetProjectsFolder(bool trailingSlash) const
{
    return Folder(GetAppFolder() / "Projects", trailingSlash);
}

std::filesystem::path CAppInfo::GetTemplatesFolder(bool trailingSlash) const
{
    const char* name = m_variant == Variant::ApplicationSite ? "VoduzadorozTemplates" : "Templates";
    return Folder(GetSysDataFolder() / name, trailingSlash);
}

std::filesystem::path CAppInfo::GetOfficeTemplateFolder(bool trailingSlash) const
{
    return Folder(GetSysDataFolder() / "OfficeTemplate", trailingSlash);
}

void CAppInfo::Write(const char* key, const std::string& value) const
{
    CIniFile(m_strIniPath).WriteIniValue(SysInfo, key, value);
}

void CAppInfo::SetShowStartupDlg(bool show)
{
    m_bShowStartupDlg = show;
    Write("ShowStartupDlg", Flag(show));
}

void CAppInfo::SetQueryUserSaveOfficeAsHtml(bool query)
{
    m_bQueryUserSaveOfficeAsHtml = query;
    Write("QueryUserSaveOfficeAsHtml", Flag(query));
}

void CAppInfo::SetSaveOfficeAsHtml(bool save)
{
    m_bSaveOfficeAsHtml = save;
    Write("SaveOfficeAsHtml", Flag(save));
}

void CAppInfo::SetServerURL(const std::string& url)
{
    m_strServerURL = url;
    Write("ServerURL", url);
}

const char* CAppInfo::RecentSection() const
{
    return m_variant == Variant::ApplicationSite ? "VoduzadorozRecentProject" : "RecentProject";
}

std::vector<std::string> CAppInfo::ReadRecentList() const
{
    std::vector<std::string> entries(RecentProjectCount);
    try {
        const CIniFile ini(m_strIniPath);
        for (int i = 0; i < RecentProjectCount; ++i)
            entries[i] = ini.GetIniValue(RecentSection(), "Recent" + std::to_string(i), "");
    } catch (const CException&) {
    }
    return entries;
}

std::filesystem::path CAppInfo::GetLastProject() const
{
    return ReadRecentList().front();
}

void CAppInfo::GetRecentProjects(std::vector<std::filesystem::path>& projects) const
{
    for (const std::string& entry : ReadRecentList()) {
        std::error_code error;
        if (!entry.empty() && std::filesystem::is_regular_file(entry, error))
            projects.emplace_back(entry);
    }
}

void CAppInfo::AddRecentProject(const std::filesystem::path& project)
{
    const std::string path = project.string();
    std::vector<std::string> kept;
    for (std::string& entry : ReadRecentList()) {
        if (!entry.empty() && !EqualsNoCase(entry, path))
            kept.push_back(std::move(entry));
    }
    const CIniFile ini(m_strIniPath);
    ini.WriteIniValue(RecentSection(), "Recent0", path);
    for (size_t i = 0; i < kept.size() && i + 1 < RecentProjectCount; ++i)
        ini.WriteIniValue(RecentSection(), "Recent" + std::to_string(i + 1), kept[i]);
}
