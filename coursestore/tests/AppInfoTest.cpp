#include "coursestore/AppInfo.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

using Tamrovel::CRunException;
using Tamrovel::ToCp936;

namespace {

class AppInfoTest : public ::testing::Test {
protected:
    std::filesystem::path Program() const { return m_folder / "CourseStudio"; }
    std::filesystem::path Ini() const { return m_folder / "AppInfo.ini"; }
    void WriteIni(const std::string& utf8) { WriteBytes(Ini(), ToCp936(utf8)); }
    std::vector<std::string> Recent(const CAppInfo& settings)
    {
        std::vector<std::filesystem::path> projects;
        settings.GetRecentProjects(projects);
        return {projects.begin(), projects.end()};
    }
    std::string Project(const std::string& name)
    {
        const auto path = m_folder / name;
        WriteBytes(path, "[Course]\r\n");
        return path.string();
    }

    CTempFolder m_folder;
};

}  // namespace

TEST_F(AppInfoTest, MissingFileGivesTheDefaults)
{
    const CAppInfo settings(Program());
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
    WriteIni("[SysInfo]\r\nShowStartupDlg=0\r\nServerURL=http://127.0.0.1:8080/Course\r\nProvince=11\r\n"
             "SchoolName=砚湖实验中学\r\nQueryUserSaveOfficeAsHtml=2\r\nSaveOfficeAsHtml=1\r\n");
    const CAppInfo settings(Program());
    EXPECT_FALSE(settings.GetShowStartupDlg());
    EXPECT_EQ(settings.GetServerURL(), "http://127.0.0.1:8080/Course");
    EXPECT_EQ(settings.GetProvince(), 11);
    EXPECT_EQ(settings.GetSchoolName(), "砚湖实验中学");
    EXPECT_TRUE(settings.GetQueryUserSaveOfficeAsHtml()) << "any value but 0 counts as 1";
    EXPECT_TRUE(settings.GetSaveOfficeAsHtml());
}

TEST_F(AppInfoTest, FoldersEndInExactlyOneSlashWhenAsked)
{
    const CAppInfo settings(Program());
    const std::string app = m_folder.Path().string();
    struct Case {
        std::filesystem::path withSlash, without;
        std::string expected;
    };
    for (const Case& test : {
             Case{settings.GetAppFolder(true), settings.GetAppFolder(false), app},
             Case{settings.GetSysDataFolder(true), settings.GetSysDataFolder(false), app + "/SysData"},
             Case{settings.GetProjectsFolder(true), settings.GetProjectsFolder(false), app + "/Projects"},
             Case{settings.GetTemplatesFolder(true), settings.GetTemplatesFolder(false), app + "/SysData/Templates"},
             Case{settings.GetOfficeTemplateFolder(true), settings.GetOfficeTemplateFolder(false),
                  app + "/SysData/OfficeTemplate"},
         }) {
        EXPECT_EQ(test.without.string(), test.expected);
        EXPECT_EQ(test.withSlash.string(), test.expected + "/");
    }
    EXPECT_EQ(settings.GetIniPath(), Ini());
    EXPECT_EQ(settings.GetModulePath(), Program());
}

TEST_F(AppInfoTest, TheRunningProgramsSettings)
{
    CAppInfo& settings = CAppInfo::GetInstance();
    EXPECT_EQ(&settings, &CAppInfo::GetInstance());
    EXPECT_EQ(settings.GetModulePath().filename(), "coursestore_AppInfoTest");
    EXPECT_EQ(settings.GetIniPath(), settings.GetAppFolder() / "AppInfo.ini");
}

TEST_F(AppInfoTest, SettersWriteTheirKeyAndKeepTheRest)
{
    WriteIni("; 设置\r\n[SysInfo]\r\nProvince=11\r\nSchoolName=砚湖中学\r\n[Other]\r\nx=1\r\n");
    CAppInfo settings(Program());
    settings.SetShowStartupDlg(false);
    settings.SetQueryUserSaveOfficeAsHtml(false);
    settings.SetSaveOfficeAsHtml(true);
    settings.SetServerURL("http://server/课程");
    EXPECT_EQ(ReadBytes(Ini()),
              ToCp936("; 设置\r\n[SysInfo]\r\nProvince=11\r\nSchoolName=砚湖中学\r\nShowStartupDlg=0\r\n"
                      "QueryUserSaveOfficeAsHtml=0\r\nSaveOfficeAsHtml=1\r\nServerURL=http://server/课程\r\n"
                      "[Other]\r\nx=1\r\n"));
    const CAppInfo reloaded(Program());
    EXPECT_FALSE(reloaded.GetShowStartupDlg());
    EXPECT_FALSE(reloaded.GetQueryUserSaveOfficeAsHtml());
    EXPECT_TRUE(reloaded.GetSaveOfficeAsHtml());
    EXPECT_EQ(reloaded.GetServerURL(), "http://server/课程");
}

TEST_F(AppInfoTest, AFailedWriteIsReportedAndLeavesTheFile)
{
    WriteIni("[SysInfo]\r\nServerURL=http://old/\r\n");
    const std::string before = ReadBytes(Ini());
    CAppInfo settings(Program());
    EXPECT_THROW(settings.SetServerURL("http://new/\r\n[SysInfo]\r\nProvince=99"), CRunException);
    EXPECT_THROW(settings.AddRecentProject("/a\nb.ktp"), CRunException);
    EXPECT_EQ(ReadBytes(Ini()), before);

    CTempFolder other;
    std::filesystem::create_directory(other / "AppInfo.ini");
    CAppInfo unwritable(other / "CourseStudio");
    EXPECT_THROW(unwritable.SetShowStartupDlg(false), CRunException);
    EXPECT_FALSE(unwritable.GetShowStartupDlg()) << "the value stays for this run";
}

TEST_F(AppInfoTest, AddRecentProjectOnAnEmptyListWritesOnlyTheHead)
{
    CAppInfo settings(Program());
    const std::string a = Project("a.ktp");
    settings.AddRecentProject(a);
    EXPECT_EQ(ReadBytes(Ini()), "[RecentProject]\r\nRecent0=" + a + "\r\n");
    EXPECT_EQ(settings.GetLastProject(), a);
}

TEST_F(AppInfoTest, RecentListKeepsFourLatestFirst)
{
    CAppInfo settings(Program());
    std::vector<std::string> projects;
    for (const char* name : {"1.ktp", "2.ktp", "3.ktp", "4.ktp", "5.ktp"}) {
        projects.push_back(Project(name));
        settings.AddRecentProject(projects.back());
    }
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{projects[4], projects[3], projects[2], projects[1]}));
}

TEST_F(AppInfoTest, ReaddingMovesAnEntryToTheHeadIgnoringCase)
{
    const std::string a = Project("a.ktp"), b = Project("b.ktp"), c = Project("c.ktp"), d = Project("d.ktp");
    WriteIni("[RecentProject]\r\nRecent0=" + a + "\r\nRecent1=" + b + "\r\nRecent2=" + m_folder.Path().string() +
             "/C.KTP\r\nRecent3=" + d + "\r\n");
    CAppInfo settings(Program());
    settings.AddRecentProject(c);
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{c, a, b, d}));
    EXPECT_EQ(ReadBytes(Ini()).find("C.KTP"), std::string::npos) << "the old spelling is gone";
}

TEST_F(AppInfoTest, RecentListLeavesOutMissingFiles)
{
    const std::string a = Project("a.ktp");
    const std::string gone = (m_folder / "gone.ktp").string();
    WriteIni("[RecentProject]\r\nRecent0=" + gone + "\r\nRecent1=\r\nRecent2=" + a + "\r\n");
    const CAppInfo settings(Program());
    EXPECT_EQ(Recent(settings), (std::vector<std::string>{a}));
    EXPECT_EQ(settings.GetLastProject(), gone) << "the last project is not checked";
}

TEST_F(AppInfoTest, ApplicationSiteVariantKeepsItsOwnTemplatesAndRecentList)
{
    const std::string a = Project("a.dcp");
    CAppInfo settings(Program());
    settings.SetVariant(CAppInfo::Variant::ApplicationSite);
    settings.AddRecentProject(a);
    EXPECT_EQ(ReadBytes(Ini()), "[VoduzadorozRecentProject]\r\nRecent0=" + a + "\r\n");
    EXPECT_EQ(settings.GetTemplatesFolder(false), m_folder.Path() / "SysData" / "VoduzadorozTemplates");
    settings.SetVariant(CAppInfo::Variant::Course);
    EXPECT_EQ(settings.GetLastProject(), "");
}
