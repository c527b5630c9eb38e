/*
 * Reads and writes the suite's shared settings through one CSettingsFile that lays the user's
 * AppInfo.ini over the installation's. It also derives the program's folders from the program
 * file's path and the user's folders. The constructor reads the [SysInfo] values into members
 * once. Each setter updates a member and then writes its key. The recent-course list is read from
 * the files on each call and is rewritten from its head by AddRecentProject. The variant picks the
 * templates folder and the recent-list section.
 */
#include "coursestore/AppInfo.h"

#include "coursestore/SiteTemplates.h"
#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <system_error>

using namespace Tamrovel;

namespace {

constexpr const char* SysInfo = "SysInfo";
constexpr const char* IniName = "AppInfo.ini";

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

// An unknown base stays empty instead of becoming the relative sub-folder alone, so callers can
// test for empty.
std::filesystem::path Below(const std::filesystem::path& base)
{
    return base.empty() ? base : base / CAppInfo::UserSubFolder;
}

std::filesystem::path InFolder(const std::filesystem::path& folder, const char* name)
{
    return folder.empty() ? folder : folder / name;
}

// A recent course whose path the settings file's code page cannot hold (a name with 𠮷 or an
// emoji) is kept as its file:// address, which is ASCII; no path begins with "file:", so each
// entry reads back as the path it was.
std::string RecentEntryText(const std::string& path)
{
    return FitsCp936(path) ? path : PathToFileUrl(path);
}

}  // namespace

CAppInfo::UserFolders CAppInfo::UserFolders::OfUser()
{
    return {Below(GetUserConfigHome()), Below(GetUserCacheHome()), Below(GetUserDataHome())};
}

CAppInfo::UserFolders CAppInfo::UserFolders::Within(const std::filesystem::path& folder)
{
    return {folder / "settings", folder / "cache", folder / "data"};
}

CAppInfo& CAppInfo::GetInstance()
{
    // Made on the first call from the running program's path and never destroyed, so references to
    // it stay valid until the program ends.
    static CAppInfo* instance = new CAppInfo(GetModuleFilePath());
    return *instance;
}

CAppInfo::CAppInfo(std::filesystem::path modulePath) : CAppInfo(std::move(modulePath), UserFolders::OfUser()) {}

// m_settings is built from m_strModulePath and m_user, which works because both are declared
// before it. Reordering the members would hand it unmade paths.
CAppInfo::CAppInfo(std::filesystem::path modulePath, UserFolders user)
    : m_strModulePath(std::move(modulePath)),
      m_user(std::move(user)),
      m_settings(m_strModulePath.parent_path() / IniName, InFolder(m_user.Settings, IniName))
{
    // Files that cannot be read count as missing: the defaults hold.
    m_bShowStartupDlg = m_settings.GetInt(SysInfo, "ShowStartupDlg", 1) != 0;
    m_strServerURL = m_settings.GetValue(SysInfo, "ServerURL", "");
    // Province and school name are read only from the installation's file, so a user's copy cannot
    // change them.
    m_nProvince = static_cast<int>(m_settings.GetInstalledInt(SysInfo, "Province", 0));
    m_strSchoolName = m_settings.GetInstalledValue(SysInfo, "SchoolName", "");
    m_bQueryUserSaveOfficeAsHtml = m_settings.GetInt(SysInfo, "QueryUserSaveOfficeAsHtml", 1) != 0;
    m_bSaveOfficeAsHtml = m_settings.GetInt(SysInfo, "SaveOfficeAsHtml", 0) != 0;
}

CSettingsFile CAppInfo::GetSettingsFile(const std::string& name) const
{
    return CSettingsFile(GetAppFolder() / name, InFolder(m_user.Settings, name.c_str()));
}

// Drops every trailing "/" except a lone root, then adds exactly one when asked. For example,
// "/a/b//" gives "/a/b", or "/a/b/" with the slash. An empty path stays empty without the slash
// and becomes "/" with it.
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
    const std::filesystem::path projects = InFolder(m_user.Data, "Projects");
    // The dialogs that start there need it; one that cannot be made shows its parent instead.
    std::error_code error;
    if (!projects.empty())
        std::filesystem::create_directories(projects, error);
    return Folder(projects, trailingSlash);
}

const char* CAppInfo::TemplatesFolderName(Variant variant)
{
    return variant == Variant::ApplicationSite ? "VoduzadorozTemplates" : "Templates";
}

std::filesystem::path CAppInfo::GetTemplatesFolder(bool trailingSlash) const
{
    return Folder(GetSysDataFolder() / TemplatesFolderName(m_variant), trailingSlash);
}

std::filesystem::path CAppInfo::GetUserTemplatesFolder(bool trailingSlash) const
{
    return Folder(InFolder(m_user.Data, TemplatesFolderName(m_variant)), trailingSlash);
}

CSiteTemplates CAppInfo::GetSiteTemplates() const
{
    return GetSiteTemplates(m_variant);
}

CSiteTemplates CAppInfo::GetSiteTemplates(Variant variant) const
{
    const char* name = TemplatesFolderName(variant);
    return CSiteTemplates(GetSysDataFolder() / name, InFolder(m_user.Data, name));
}

std::filesystem::path CAppInfo::GetOfficeTemplateFolder(bool trailingSlash) const
{
    return Folder(GetSysDataFolder() / "OfficeTemplate", trailingSlash);
}

void CAppInfo::Write(const char* what, const char* key, const std::string& value) const
{
    // what is the description of the value that a failed write puts into its error text.
    m_settings.Write(what, {{SysInfo, key, value}});
}

void CAppInfo::SetShowStartupDlg(bool show)
{
    m_bShowStartupDlg = show;
    Write("启动时的选择", "ShowStartupDlg", Flag(show));
}

void CAppInfo::SetOptions(bool showStartupDlg, bool queryOfficeAsHtml)
{
    // Both members change before the write, so they hold the new values for this run even if the
    // write throws.
    m_bShowStartupDlg = showStartupDlg;
    m_bQueryUserSaveOfficeAsHtml = queryOfficeAsHtml;
    m_settings.Write("选项", {{SysInfo, "ShowStartupDlg", Flag(showStartupDlg)},
                              {SysInfo, "QueryUserSaveOfficeAsHtml", Flag(queryOfficeAsHtml)}});
}

void CAppInfo::SetQueryUserSaveOfficeAsHtml(bool query)
{
    m_bQueryUserSaveOfficeAsHtml = query;
    Write("是否询问把Office文件转化为Web页的选择", "QueryUserSaveOfficeAsHtml", Flag(query));
}

void CAppInfo::SetSaveOfficeAsHtml(bool save)
{
    m_bSaveOfficeAsHtml = save;
    Write("Office文件是否转化为Web页的选择", "SaveOfficeAsHtml", Flag(save));
}

void CAppInfo::SetServerURL(const std::string& url)
{
    m_strServerURL = url;
    Write("服务器地址", "ServerURL", url);
}

const char* CAppInfo::RecentSection() const
{
    return m_variant == Variant::ApplicationSite ? "VoduzadorozRecentProject" : "RecentProject";
}

std::vector<std::string> CAppInfo::ReadRecentList() const
{
    // Always exactly RecentProjectCount entries, with "" for missing keys, so GetLastProject may
    // take front() without a check.
    std::vector<std::string> entries(RecentProjectCount);
    for (int i = 0; i < RecentProjectCount; ++i)
        entries[i] = FileUrlToPath(m_settings.GetValue(RecentSection(), "Recent" + std::to_string(i), ""));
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
        // The error_code form makes an unreadable or missing path simply drop out instead of
        // throwing.
        if (!entry.empty() && std::filesystem::is_regular_file(entry, error))
            projects.emplace_back(entry);
    }
}

void CAppInfo::AddRecentProject(const std::filesystem::path& project)
{
    const std::string path = project.string();
    std::vector<std::string> kept;
    for (std::string& entry : ReadRecentList()) {
        // Empty entries and any earlier copy of the new path, ignoring ASCII case, are dropped, so
        // the path appears only once.
        if (!entry.empty() && !EqualsNoCase(entry, path))
            kept.push_back(std::move(entry));
    }
    std::vector<std::string> keys = {"Recent0"};
    std::vector<std::string> values = {RecentEntryText(path)};
    // For example, with a new path P and kept entries A, B, C, D, the result is Recent0 = P,
    // Recent1 = A, Recent2 = B and Recent3 = C; D falls off because i + 1 must stay below 4.
    for (size_t i = 0; i < kept.size() && i + 1 < RecentProjectCount; ++i) {
        keys.push_back("Recent" + std::to_string(i + 1));
        values.push_back(RecentEntryText(kept[i]));
    }
    std::vector<CIniFile::IniValue> written;
    for (size_t i = 0; i < keys.size(); ++i)
        written.push_back({RecentSection(), keys[i], values[i]});
    // All keys go in one write, so the list is either updated as a whole or left as it was.
    m_settings.Write("最近课程列表", written);
}
