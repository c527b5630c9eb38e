#pragma once
// The settings every program of the suite shares, and the program's own folders. AppInfo.ini in
// the program folder is the installation's: it gives the defaults. What the user changes goes to
// the user's own AppInfo.ini in the user's settings folder and is read over the installation's,
// so that an installation no user may write serves every user of the machine. One object per
// program, made on first use and kept until it ends. The [SysInfo] values are read once; the
// recent-course list is read from the files on every call.

#include "coursestore/SettingsFile.h"
#include "foundation/ProgramFolder.h"

#include <filesystem>
#include <string>
#include <vector>

class CSiteTemplates;

class CAppInfo {
public:
    // Which program's keeps of templates and recent courses these settings use: the authoring
    // program's, or those of the application-website variant.
    enum class Variant { Course, ApplicationSite };

    // The user's own folders, each the suite's sub-folder of a base folder of the desktop: the
    // settings (the user's AppInfo.ini and the other programs' settings files), the cache (scratch
    // space of the programs: GetScratchFolder in foundation/AtomicFile.h) and the data (downloaded
    // site templates, the courses' default place). Empty when no home is known. Made when
    // something is first written there.
    struct UserFolders {
        std::filesystem::path Settings;
        std::filesystem::path Cache;
        std::filesystem::path Data;
        // Of the user running the program ($XDG_CONFIG_HOME/yanhu, $XDG_CACHE_HOME/yanhu,
        // $XDG_DATA_HOME/yanhu, with the usual fallbacks below the home).
        static UserFolders OfUser();
        // settings/, cache/ and data/ inside folder: a user of its own.
        static UserFolders Within(const std::filesystem::path& folder);
    };
    // The suite's sub-folder of each base folder.
    static constexpr const char* UserSubFolder = Tamrovel::SuiteUserFolder;

    // The settings of the running program, loaded on the first call.
    static CAppInfo& GetInstance();
    // The settings of the program file modulePath (AppInfo.ini beside it) for the user running
    // this program, loaded now.
    explicit CAppInfo(std::filesystem::path modulePath);
    // The same for the user whose own folders are given.
    CAppInfo(std::filesystem::path modulePath, UserFolders user);

    void SetVariant(Variant variant) { m_variant = variant; }
    Variant GetVariant() const { return m_variant; }

    // Full path of the program file; empty when the system could not give it.
    const std::filesystem::path& GetModulePath() const { return m_strModulePath; }
    // The installation's AppInfo.ini, beside the programs: the defaults, never written.
    const std::filesystem::path& GetIniPath() const { return m_settings.GetInstalledPath(); }
    // The user's AppInfo.ini, where the setters write.
    const std::filesystem::path& GetUserIniPath() const { return m_settings.GetUserPath(); }
    const UserFolders& GetUserFolders() const { return m_user; }
    // Another settings file of the installation (e.g. the recorder's Config.ini) under the user's
    // copy of the same name in the user's settings folder.
    CSettingsFile GetSettingsFile(const std::string& name) const;

    // Each folder getter ends in exactly one "/" when asked, else in none.
    std::filesystem::path GetAppFolder(bool trailingSlash = false) const;
    std::filesystem::path GetSysDataFolder(bool trailingSlash = false) const;
    // The default place of new courses and of what is composed from them: "Projects" in the
    // user's data folder, made when asked for (the program folder may not be written).
    std::filesystem::path GetProjectsFolder(bool trailingSlash = false) const;
    // SysData/Templates (SysData/VoduzadorozTemplates for the application-website variant): the
    // templates the installation ships.
    std::filesystem::path GetTemplatesFolder(bool trailingSlash = false) const;
    // The folder of the same name in the user's data folder: the templates the user downloaded.
    std::filesystem::path GetUserTemplatesFolder(bool trailingSlash = false) const;
    // The template library: the user's templates over the installation's (of the variant given,
    // else of the settings' own).
    CSiteTemplates GetSiteTemplates() const;
    CSiteTemplates GetSiteTemplates(Variant variant) const;
    std::filesystem::path GetOfficeTemplateFolder(bool trailingSlash = false) const;

    bool GetShowStartupDlg() const { return m_bShowStartupDlg; }
    const std::string& GetServerURL() const { return m_strServerURL; }
    // Given by the installation: read from its AppInfo.ini alone.
    int GetProvince() const { return m_nProvince; }
    const std::string& GetSchoolName() const { return m_strSchoolName; }
    bool GetQueryUserSaveOfficeAsHtml() const { return m_bQueryUserSaveOfficeAsHtml; }
    bool GetSaveOfficeAsHtml() const { return m_bSaveOfficeAsHtml; }

    // Each setter keeps the value for this run, then writes its key into the user's AppInfo.ini.
    // A failed write (or a value holding CR or LF) throws Tamrovel::CRunException whose text says
    // in Chinese what was not kept and why; the file keeps its old content.
    void SetShowStartupDlg(bool show);
    void SetQueryUserSaveOfficeAsHtml(bool query);
    void SetSaveOfficeAsHtml(bool save);
    void SetServerURL(const std::string& url);
    // The choices of the options dialog, both kept for this run and written at once (all or none).
    void SetOptions(bool showStartupDlg, bool queryOfficeAsHtml);

    // Recent0 as the files hold it now ("" when missing).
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
    static const char* TemplatesFolderName(Variant variant);
    // Recent0 to Recent3 as the files hold them now ("" for each when they cannot be read).
    std::vector<std::string> ReadRecentList() const;
    void Write(const char* what, const char* key, const std::string& value) const;

    std::filesystem::path m_strModulePath;
    UserFolders m_user;
    CSettingsFile m_settings;
    bool m_bShowStartupDlg = true;
    std::string m_strServerURL;
    int m_nProvince = 0;
    std::string m_strSchoolName;
    bool m_bQueryUserSaveOfficeAsHtml = true;
    bool m_bSaveOfficeAsHtml = false;
    Variant m_variant = Variant::Course;
};
