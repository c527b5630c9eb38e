#pragma once
// The settings every program of the suite shares: AppInfo.ini in the program folder, and the
// program's own folders. One object per program, made on first use and kept until it ends.
// The [SysInfo] values are read once; the recent-course list is read from the file on every call.

#include <filesystem>
#include <string>
#include <vector>

class CAppInfo {
public:
    // Which program's keeps of templates and recent courses these settings use: the authoring
    // program's, or those of the application-website variant.
    enum class Variant { Course, ApplicationSite };

    // The settings of the running program, loaded on the first call.
    static CAppInfo& GetInstance();
    // The settings of the program file modulePath (AppInfo.ini beside it), loaded now.
    explicit CAppInfo(std::filesystem::path modulePath);

    void SetVariant(Variant variant) { m_variant = variant; }
    Variant GetVariant() const { return m_variant; }

    // Full path of the program file; empty when the system could not give it.
    const std::filesystem::path& GetModulePath() const { return m_strModulePath; }
    const std::filesystem::path& GetIniPath() const { return m_strIniPath; }
    // Each folder getter ends in exactly one "/" when asked, else in none.
    std::filesystem::path GetAppFolder(bool trailingSlash = false) const;
    std::filesystem::path GetSysDataFolder(bool trailingSlash = false) const;
    std::filesystem::path GetProjectsFolder(bool trailingSlash = false) const;
    // SysData/Templates (SysData/VoduzadorozTemplates for the application-website variant).
    std::filesystem::path GetTemplatesFolder(bool trailingSlash = false) const;
    std::filesystem::path GetOfficeTemplateFolder(bool trailingSlash = false) const;

    bool GetShowStartupDlg() const { return m_bShowStartupDlg; }
    const std::string& GetServerURL() const { return m_strServerURL; }
    int GetProvince() const { return m_nProvince; }
    const std::string& GetSchoolName() const { return m_strSchoolName; }
    bool GetQueryUserSaveOfficeAsHtml() const { return m_bQueryUserSaveOfficeAsHtml; }
    bool GetSaveOfficeAsHtml() const { return m_bSaveOfficeAsHtml; }

    // Each setter keeps the value for this run, then writes its key. A failed write (or a value
    // holding CR or LF) throws Tamrovel::CRunException; the file keeps its old content.
    void SetShowStartupDlg(bool show);
    void SetQueryUserSaveOfficeAsHtml(bool query);
    void SetSaveOfficeAsHtml(bool save);
    void SetServerURL(const std::string& url);

    // Recent0 as the file holds it now ("" when missing).
    std::filesystem::path GetLastProject() const;
    // Appends Recent0 to Recent3 in order, leaving out empty entries and entries that name no
    // existing file.
    void GetRecentProjects(std::vector<std::filesystem::path>& projects) const;
    // Puts the path at the head of the list; an earlier entry equal to it ignoring ASCII case
    // goes. Throws like the setters.
    void AddRecentProject(const std::filesystem::path& project);

    static constexpr int RecentProjectCount = 4;

private:
    std::filesystem::path Folder(const std::filesystem::path& folder, bool trailingSlash) const;
    const char* RecentSection() const;
    // Recent0 to Recent3 as the file holds them now ("" for each when it cannot be read).
    std::vector<std::string> ReadRecentList() const;
    void Write(const char* key, const std::string& value) const;

    std::filesystem::path m_strIniPath;
    std::filesystem::path m_strModulePath;
    bool m_bShowStartupDlg = true;
    std::string m_strServerURL;
    int m_nProvince = 0;
    std::string m_strSchoolName;
    bool m_bQueryUserSaveOfficeAsHtml = true;
    bool m_bSaveOfficeAsHtml = false;
    Variant m_variant = Variant::Course;
};
