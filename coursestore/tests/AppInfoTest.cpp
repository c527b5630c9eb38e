/*
 * Checks CAppInfo against a throwaway installation folder and a separate throwaway user folder, so
 * that reading, the user's file winning over the installation's, writing only the user's file,
 * failure texts, the recent list and template lookup can be tried without real settings. The
 * fixture writes both AppInfo.ini files as CP936 from UTF-8 text, and each Settings call builds a
 * fresh CAppInfo, so a second call reads back what the first one wrote. Project makes files that
 * exist, since the recent list drops missing ones. Tests compare the raw bytes of the user's file
 * wherever its exact layout matters.
 */
#include "coursestore/AppInfo.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "foundation/tests/support/ScopedVariable.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using Tamrovel::CRunException;
using Tamrovel::ToCp936;
using Tamrovel::Testing::CScopedVariable;

namespace {

// An installation (a program folder holding AppInfo.ini) and a user of its own beside it.
class AppInfoTest : public ::testing::Test {
protected:
    // Only a name here: the app folder taken from it is m_folder, as
    // FoldersEndInExactlyOneSlashWhenAsked checks.
    std::filesystem::path Program() const { return m_folder / "CourseStudio"; }
    std::filesystem::path Ini() const { return m_folder / "AppInfo.ini"; }
    std::filesystem::path UserIni() const { return m_user / "settings" / "AppInfo.ini"; }
    // Within puts the settings under m_user/settings and the data under m_user/data, as UserIni
    // and the folder test expect.
    CAppInfo::UserFolders User() const { return CAppInfo::UserFolders::Within(m_user.Path()); }
    // A new object on each call, so it reads the files as they stand now.
    CAppInfo Settings() const { return CAppInfo(Program(), User()); }
    void WriteIni(const std::string& utf8) { WriteBytes(Ini(), ToCp936(utf8)); }
    void WriteUserIni(const std::string& utf8)
    {
        std::filesystem::create_directories(UserIni().parent_path());
        WriteBytes(UserIni(), ToCp936(utf8));
    }
    // Paths become strings so lists compare directly with what Project returns.
    std::vector<std::string> Recent(const CAppInfo& settings)
    {
        std::vector<std::filesystem::path> projects;
        settings.GetRecentProjects(projects);
        return {projects.begin(), projects.end()};
    }
    // A minimal file, so the entry exists on disk; the full path is returned.
    std::string Project(const std::string& name)
    {
        const auto path = m_user / name;
        WriteBytes(path, "[Course]\r\n");
        return path.string();
    }

    // Two folders kept apart, so a write to the user's side can never show up in the
    // installation's tree.
    CTempFolder m_folder;
    CTempFolder m_user;
};

}  // namespace

TEST_F(AppInfoTest, MissingFileGivesTheDefaults)
{
    // No AppInfo.ini was written in either folder.
    const CAppInfo settings = Settings();
    EXPECT_TRUE(settings.GetShowStartupDlg());
    EXPECT_EQ(settings.GetServerURL(), "");
    EXPECT_EQ(settings.GetProvince(), 0);
    EXPECT_EQ(settings.GetSchoolName(), "");
    EXPECT_TRUE(settings.GetQueryUserSaveOfficeAsHtml());
    EXPECT_FALSE(settings.GetSaveOfficeAsHtml());
    EXPECT_EQ(settings.GetLastProject(), "");
    EXPECT_TRUE(Recent(settings).empty());
}

TEST_F(AppInfoTest, LoadsTheSysInfoValues)
{
    // QueryUserSaveOfficeAsHtml=2 tests that any value other than 0 reads as true.
    WriteIni("[SysInfo]\r\nShowStartupDlg=0\r\nServerURL=http://127.0.0.1:8080/Course\r\nProvince=11\r\n"
             "SchoolName=砚湖实验中学\r\nQueryUserSaveOfficeAsHtml=2\r\nSaveOfficeAsHtml=1\r\n");
    const CAppInfo settings = Settings();
    EXPECT_FALSE(settings.GetShowStartupDlg());
    EXPECT_EQ(settings.GetServerURL(), "http://127.0.0.1:8080/Course");
    EXPECT_EQ(settings.GetProvince(), 11);
    EXPECT_EQ(settings.GetSchoolName(), "砚湖实验中学");
    EXPECT_TRUE(settings.GetQueryUserSaveOfficeAsHtml()) << "any value but 0 counts as 1";
    EXPECT_TRUE(settings.GetSaveOfficeAsHtml());
}

TEST_F(AppInfoTest, TheUsersValuesWinOverTheInstallations)
{
    WriteIni("[SysInfo]\r\nShowStartupDlg=0\r\nServerURL=http://school/\r\nProvince=11\r\nSchoolName=砚湖中学\r\n"
             "QueryUserSaveOfficeAsHtml=0\r\nSaveOfficeAsHtml=1\r\n");
    // What the user changed wins key by key; what the installation gives (the school) is its own.
    WriteUserIni("[SysInfo]\r\nServerURL=http://home/\r\nQueryUserSaveOfficeAsHtml=1\r\nProvince=99\r\n"
                 "SchoolName=别的学校\r\n");
    const CAppInfo settings = Settings();
    EXPECT_EQ(settings.GetServerURL(), "http://home/");
    EXPECT_TRUE(settings.GetQueryUserSaveOfficeAsHtml());
    EXPECT_FALSE(settings.GetShowStartupDlg()) << "kept from the installation";
    EXPECT_TRUE(settings.GetSaveOfficeAsHtml()) << "kept from the installation";
    // The user's Province=99 is ignored like its school name; 11 comes from the installation.
    EXPECT_EQ(settings.GetProvince(), 11);
    EXPECT_EQ(settings.GetSchoolName(), "砚湖中学");

    // An unreadable user's file counts as missing.
    std::filesystem::remove(UserIni());
    // A folder under the file's name makes the user's file unreadable, so the installation's URL
    // stands again.
    std::filesystem::create_directory(UserIni());
    EXPECT_EQ(Settings().GetServerURL(), "http://school/");
}

TEST_F(AppInfoTest, FoldersEndInExactlyOneSlashWhenAsked)
{
    const CAppInfo settings = Settings();
    const std::string app = m_folder.Path().string();
    const std::string data = (m_user / "data").string();
    struct Case {
        std::filesystem::path withSlash, without;
        std::string expected;
    };
    // Each case holds both forms of one folder: the expected text has no slash at its end, and the
    // true form must add exactly one "/". SysData and its subfolders lie under the app folder;
    // Projects and the user templates lie under the user's data folder.
    for (const Case& test : {
             Case{settings.GetAppFolder(true), settings.GetAppFolder(false), app},
             Case{settings.GetSysDataFolder(true), settings.GetSysDataFolder(false), app + "/SysData"},
             Case{settings.GetProjectsFolder(true), settings.GetProjectsFolder(false), data + "/Projects"},
             Case{settings.GetTemplatesFolder(true), settings.GetTemplatesFolder(false), app + "/SysData/Templates"},
             Case{settings.GetUserTemplatesFolder(true), settings.GetUserTemplatesFolder(false), data + "/Templates"},
             Case{settings.GetOfficeTemplateFolder(true), settings.GetOfficeTemplateFolder(false),
                  app + "/SysData/OfficeTemplate"},
         }) {
        EXPECT_EQ(test.without.string(), test.expected);
        EXPECT_EQ(test.withSlash.string(), test.expected + "/");
    }
    EXPECT_EQ(settings.GetIniPath(), Ini());
    EXPECT_EQ(settings.GetUserIniPath(), UserIni());
    EXPECT_EQ(settings.GetModulePath(), Program());
    // The projects folder exists once the getters have run, though the test made none.
    EXPECT_TRUE(std::filesystem::is_directory(settings.GetProjectsFolder())) << "made for the dialogs that start there";
}

TEST_F(AppInfoTest, TheRunningProgramsSettings)
{
    // Two calls must give the same object, and its module is this test program itself.
    CAppInfo& settings = CAppInfo::GetInstance();
    EXPECT_EQ(&settings, &CAppInfo::GetInstance());
    EXPECT_EQ(settings.GetModulePath().filename(), "coursestore_AppInfoTest");
    EXPECT_EQ(settings.GetIniPath(), settings.GetAppFolder() / "AppInfo.ini");
    EXPECT_EQ(settings.GetUserIniPath(), CAppInfo::UserFolders::OfUser().Settings / "AppInfo.ini");
}

TEST_F(AppInfoTest, UserFoldersFollowTheDesktopsBaseFolders)
{
    CTempFolder home;
    const CScopedVariable homeVariable("HOME", home.Path().string());
    const auto folders = [&](const char* config, const char* cache, const char* data) {
        // The three variables are set only around the one OfUser call inside the lambda, so named
        // and fallback each see their own values.
        const CScopedVariable c("XDG_CONFIG_HOME", config), k("XDG_CACHE_HOME", cache), d("XDG_DATA_HOME", data);
        return CAppInfo::UserFolders::OfUser();
    };
    const CAppInfo::UserFolders named = folders("/srv/c", "/srv/k", "/srv/d");
    // The base directory rules ignore an empty or a relative variable: the home's folders serve.
    const CAppInfo::UserFolders fallback = folders("", "relative", "");

    // Each base folder gets "yanhu" appended.
    EXPECT_EQ(named.Settings, "/srv/c/yanhu");
    EXPECT_EQ(named.Cache, "/srv/k/yanhu");
    EXPECT_EQ(named.Data, "/srv/d/yanhu");
    // An empty config and data variable and a relative cache variable each fall back under the
    // home: .config, .cache and .local/share.
    EXPECT_EQ(fallback.Settings, home / ".config" / "yanhu");
    EXPECT_EQ(fallback.Cache, home / ".cache" / "yanhu");
    EXPECT_EQ(fallback.Data, home / ".local" / "share" / "yanhu");
}

TEST_F(AppInfoTest, SettersWriteTheUsersFileAndNeverTheInstallation)
{
    WriteIni("; 设置\r\n[SysInfo]\r\nProvince=11\r\nSchoolName=砚湖中学\r\nServerURL=http://school/\r\n");
    WriteUserIni("; 我的设置\r\n[SysInfo]\r\nShowStartupDlg=1\r\n[Other]\r\nx=1\r\n");
    // A snapshot of the installation's tree taken before any setter runs, compared afterwards.
    const auto installed = ReadTree(m_folder.Path());
    CAppInfo settings = Settings();
    settings.SetShowStartupDlg(false);
    settings.SetQueryUserSaveOfficeAsHtml(false);
    settings.SetSaveOfficeAsHtml(true);
    settings.SetServerURL("http://server/课程");
    settings.AddRecentProject(Project("a.ktp"));
    EXPECT_EQ(ReadTree(m_folder.Path()), installed) << "nothing is written beside the programs";
    // The expected bytes show how the file is edited: the comment and the [Other] section stay,
    // ShowStartupDlg is changed where it stands, the new keys follow it in the order they were
    // set, and [RecentProject] comes last after a blank line. The installation's Province and
    // SchoolName are not copied in.
    EXPECT_EQ(ReadBytes(UserIni()),
              ToCp936("; 我的设置\r\n[SysInfo]\r\nShowStartupDlg=0\r\nQueryUserSaveOfficeAsHtml=0\r\n"
                      "SaveOfficeAsHtml=1\r\nServerURL=http://server/课程\r\n[Other]\r\nx=1\r\n\r\n[RecentProject]\r\n"
                      "Recent0=" +
                      Project("a.ktp") + "\r\n"));
    const CAppInfo reloaded = Settings();
    EXPECT_FALSE(reloaded.GetShowStartupDlg());
    EXPECT_FALSE(reloaded.GetQueryUserSaveOfficeAsHtml());
    EXPECT_TRUE(reloaded.GetSaveOfficeAsHtml());
    EXPECT_EQ(reloaded.GetServerURL(), "http://server/课程");
    // After the reload the school still comes from the installation's file.
    EXPECT_EQ(reloaded.GetSchoolName(), "砚湖中学");
}

TEST_F(AppInfoTest, AFailedWriteSaysWhatWasNotKeptAndWhy)
{
    WriteUserIni("[SysInfo]\r\nServerURL=http://old/\r\n");
    const std::string before = ReadBytes(UserIni());
    CAppInfo settings = Settings();
    // A value holding a line break would add lines of its own, here a second [SysInfo] section, so
    // both setters refuse it and the file's bytes stay as they were.
    EXPECT_THROW(settings.SetServerURL("http://new/\r\n[SysInfo]\r\nProvince=99"), CRunException);
    EXPECT_THROW(settings.AddRecentProject("/a\nb.ktp"), CRunException);
    EXPECT_EQ(ReadBytes(UserIni()), before);

    // The user's settings folder cannot be made (a file stands where it goes), or the file cannot
    // be replaced (a folder stands there).
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& settingsFolder)> block;
    };
    // Two ways to block the write: a file where the settings folder should be made, or a folder
    // where AppInfo.ini should be replaced.
    for (const Case& c : {Case{"file for the folder", [](const auto& folder) { WriteBytes(folder, "x"); }},
                          Case{"folder for the file", [](const auto& folder) {
                                   std::filesystem::create_directories(folder / "AppInfo.ini");
                               }}}) {
        CTempFolder user;
        c.block(user / "settings");
        CAppInfo blocked(Program(), CAppInfo::UserFolders::Within(user.Path()));
        try {
            blocked.SetServerURL("http://new/");
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CRunException& failure) {
            const std::string text = failure.what();
            // rfind from 0 checks that the text begins with the prefix; the text must also name
            // the settings folder and say that the change will not last to the next start.
            EXPECT_EQ(text.rfind("无法保存服务器地址：", 0), 0u) << c.name << ": " << text;
            EXPECT_NE(text.find((user / "settings").string()), std::string::npos) << c.name << ": " << text;
            EXPECT_NE(text.find("下次启动时不会保留这一更改。"), std::string::npos) << c.name << ": " << text;
        }
        // The failed write still keeps the new value in memory.
        EXPECT_EQ(blocked.GetServerURL(), "http://new/") << c.name << ": the value stays for this run";
        try {
            blocked.AddRecentProject(Project("a.ktp"));
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CRunException& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind("无法保存最近课程列表：", 0), 0u) << failure.what();
        }
        // SetOptions sets both options in one write; when it fails, both still hold false in
        // memory.
        EXPECT_THROW(blocked.SetOptions(false, false), CRunException) << c.name;
        EXPECT_FALSE(blocked.GetShowStartupDlg()) << c.name << ": both options stay for this run";
        EXPECT_FALSE(blocked.GetQueryUserSaveOfficeAsHtml()) << c.name;
    }

    // No home known: nothing can be kept, and the reason says so.
    CAppInfo homeless(Program(), CAppInfo::UserFolders{});
    try {
        homeless.SetShowStartupDlg(false);
        ADD_FAILURE() << "no failure";
    } catch (const CRunException& failure) {
        EXPECT_NE(std::string(failure.what()).find("HOME"), std::string::npos) << failure.what();
    }
    EXPECT_FALSE(homeless.GetShowStartupDlg());
}

TEST_F(AppInfoTest, AddRecentProjectOnAnEmptyListWritesOnlyTheHead)
{
    CAppInfo settings = Settings();
    const std::string a = Project("a.ktp");
    settings.AddRecentProject(a);
    // On an empty list only the section and Recent0 are written, with no blank entries.
    EXPECT_EQ(ReadBytes(UserIni()), "[RecentProject]\r\nRecent0=" + a + "\r\n");
    EXPECT_EQ(settings.GetLastProject(), a);
}

// Paths the settings file's code page cannot hold are kept all the same, beside those it can.
TEST_F(AppInfoTest, RecentCoursesWithAnyCharacterInTheirPathsAreKept)
{
    CAppInfo settings = Settings();
    const std::string plain = Project("物理 a.ktp");
    const std::string rare = Project("𠮷野家 物理.ktp");
    const std::string emoji = Project("课 😀 #1%.ktp");
    for (const std::string& path : {plain, rare, emoji})
        EXPECT_NO_THROW(settings.AddRecentProject(path)) << path;
    // Newest first: the emoji path, added last, heads the list and is the last project after a
    // reload.
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{emoji, rare, plain}));
    EXPECT_EQ(Settings().GetLastProject(), emoji);
    const std::string bytes = ReadBytes(UserIni());
    // A path that CP936 can hold is still written as CP936 bytes.
    EXPECT_NE(bytes.find("Recent2=" + ToCp936(plain) + "\r\n"), std::string::npos) << "as it was written before";
    // Adding a path already in the list moves it to the head instead of adding it a second time.
    settings.AddRecentProject(rare);
    EXPECT_EQ(Recent(Settings()), (std::vector<std::string>{rare, emoji, plain}));
}

TEST_F(AppInfoTest, RecentListKeepsFourLatestFirst)
{
    CAppInfo settings = Settings();
    std::vector<std::string> projects;
    for (const char* name : {"1.ktp", "2.ktp", "3.ktp", "4.ktp", "5.ktp"}) {
        projects.push_back(Project(name));
        settings.AddRecentProject(projects.back());
    }
    // Five added, four kept: the oldest, 1.ktp, is dropped.
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{projects[4], projects[3], projects[2], projects[1]}));
}

TEST_F(AppInfoTest, ReaddingMovesAnEntryToTheHeadIgnoringCase)
{
    const std::string a = Project("a.ktp"), b = Project("b.ktp"), c = Project("c.ktp"), d = Project("d.ktp");
    // Recent2 is spelled C.KTP; adding c.ktp matches it ignoring case, moves it to the head with
    // the new spelling, and keeps a, b and d in their order.
    WriteUserIni("[RecentProject]\r\nRecent0=" + a + "\r\nRecent1=" + b + "\r\nRecent2=" + m_user.Path().string() +
                 "/C.KTP\r\nRecent3=" + d + "\r\n");
    CAppInfo settings = Settings();
    settings.AddRecentProject(c);
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{c, a, b, d}));
    EXPECT_EQ(ReadBytes(UserIni()).find("C.KTP"), std::string::npos) << "the old spelling is gone";
}

TEST_F(AppInfoTest, TheInstallationsRecentListIsTheUsersFirstList)
{
    const std::string a = Project("a.ktp"), b = Project("b.ktp"), c = Project("c.ktp");
    // With no user list, the installation's list is the start, and the first add writes all three
    // entries to the user's file, as the reload shows.
    WriteIni("[RecentProject]\r\nRecent0=" + a + "\r\nRecent1=" + b + "\r\n");
    CAppInfo settings = Settings();
    EXPECT_EQ(settings.GetLastProject(), a);
    settings.AddRecentProject(c);
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{c, a, b}));
    EXPECT_EQ(Recent(Settings()), (std::vector<std::string>{c, a, b}));
}

TEST_F(AppInfoTest, RecentListLeavesOutMissingFiles)
{
    const std::string a = Project("a.ktp");
    const std::string gone = (m_user / "gone.ktp").string();
    // The missing file and the empty Recent1 are both left out of the list.
    WriteUserIni("[RecentProject]\r\nRecent0=" + gone + "\r\nRecent1=\r\nRecent2=" + a + "\r\n");
    const CAppInfo settings = Settings();
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{a}));
    EXPECT_EQ(settings.GetLastProject(), gone) << "the last project is not checked";
}

TEST_F(AppInfoTest, ApplicationSiteVariantKeepsItsOwnTemplatesAndRecentList)
{
    const std::string a = Project("a.dcp");
    CAppInfo settings = Settings();
    // The variant switches the recent section to VoduzadorozRecentProject and both template
    // folders to VoduzadorozTemplates.
    settings.SetVariant(CAppInfo::Variant::ApplicationSite);
    settings.AddRecentProject(a);
    EXPECT_EQ(ReadBytes(UserIni()), "[VoduzadorozRecentProject]\r\nRecent0=" + a + "\r\n");
    EXPECT_EQ(settings.GetTemplatesFolder(false), m_folder.Path() / "SysData" / "VoduzadorozTemplates");
    EXPECT_EQ(settings.GetUserTemplatesFolder(false), m_user / "data" / "VoduzadorozTemplates");
    settings.SetVariant(CAppInfo::Variant::Course);
    // Back in the course variant, the course list was never written, so there is no last project.
    EXPECT_EQ(settings.GetLastProject(), "");
}

TEST_F(AppInfoTest, DownloadedTemplatesStandOverTheInstalledOnes)
{
    const CAppInfo settings = Settings();
    // The installed templates get eht/htm folders so a general page path can be formed; the
    // downloaded ones are bare folders.
    for (const char* installed : {"简约蓝", "清新绿"})
        std::filesystem::create_directories(settings.GetTemplatesFolder() / installed / "eht" / "htm");
    for (const char* downloaded : {"清新绿", "Autumn"})
        std::filesystem::create_directories(settings.GetUserTemplatesFolder() / downloaded);
    const CSiteTemplates templates = settings.GetSiteTemplates();
    std::vector<std::string> names;
    templates.GetTemplateNames(names);
    // Names from both folders, each once, in the order of their UTF-8 bytes.
    EXPECT_EQ(names, (std::vector<std::string>{"Autumn", "清新绿", "简约蓝"}));
    // A name found in both folders resolves to the user's copy.
    EXPECT_EQ(templates.GetTemplateFolder("清新绿"), settings.GetUserTemplatesFolder() / "清新绿");
    EXPECT_EQ(templates.GetTemplateFolder("简约蓝"), settings.GetTemplatesFolder() / "简约蓝");
    EXPECT_EQ(templates.GetGeneralPagePath("简约蓝"), settings.GetTemplatesFolder() / "简约蓝/eht/htm/通用页面.htm");
    // An unknown name gives the installation's path unchecked.
    EXPECT_EQ(templates.GetTemplateFolder("gone"), settings.GetTemplatesFolder() / "gone");
}

TEST_F(AppInfoTest, OtherSettingsFilesReadTheUsersCopyOverTheInstallations)
{
    const std::string installed = ToCp936("[Project]\r\nRootPath=/school/课程\r\nRecentFiles=a|b\r\n");
    WriteBytes(m_folder / "Config.ini", installed);
    const CSettingsFile file = Settings().GetSettingsFile("Config.ini");
    // Another settings file has its installed copy beside the programs and the user's copy in the
    // settings folder.
    EXPECT_EQ(file.GetInstalledPath(), m_folder / "Config.ini");
    EXPECT_EQ(file.GetUserPath(), m_user / "settings" / "Config.ini");
    EXPECT_EQ(file.GetValue("Project", "RootPath"), "/school/课程");
    // Write takes a description and section, key and value triples; reads then merge both copies,
    // the written RecentFiles winning while RootPath still comes from the installed file, whose
    // bytes stay unchanged.
    file.Write("录制程序的设置", {{"Project", "RecentFiles", "c"}, {"StartSetting", "ShowProjectDialog", "0"}});
    EXPECT_EQ(file.GetValue("Project", "RecentFiles"), "c");
    EXPECT_EQ(file.GetValue("Project", "RootPath"), "/school/课程");
    EXPECT_EQ(file.GetInt("StartSetting", "ShowProjectDialog", 1), 0);
    // GetInt gives the default when the key is in neither copy.
    EXPECT_EQ(file.GetInt("StartSetting", "Missing", 7), 7);
    EXPECT_EQ(ReadBytes(m_folder / "Config.ini"), installed);
}
