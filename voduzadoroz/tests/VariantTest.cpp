/*
 * Checks the application-website authoring variant's fixed identity and settings, then the
 * plain-logic helpers it relies on: the initial-sections table reader and where it looks for its
 * file, template comparison, escaping in editor snippets, the create-type suggestion and the
 * custom-title logic. Each test writes its input files into a CTempFolder, converting Chinese text
 * with ToCp936 first, and checks what the code under test returns or writes back. The
 * SelfDefineTitleTest fixture shares one titles file and a fake section map between its tests. Its
 * Rename callback records each rename it accepts, so a test can check both the returned flag and
 * which renames reached the tree.
 */
#include "voduzadoroz/ApplicationSiteCourse.h"
#include "voduzadoroz/SelfDefineTitleDlgLogic.h"
#include "voduzadoroz/VoduzadorozVariant.h"

#include "coursestore/AppInfo.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/tests/support/TempCourse.h"
#include "coursestudio/CourseFileType.h"
#include "coursestudio/EditorCommands.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using Tamrovel::ToCp936;

namespace {

// Pins the variant's file filter, project path, window title and folder names. Then checks that
// its Settings send recent projects to a section of their own and templates to a SysData folder of
// their own, leaving CourseStudio's RecentProject section untouched.
TEST(VoduzadorozVariant, IdentityAndSettingsAreTheApplicationSites)
{
    const CAuthoringVariant& variant = VoduzadorozVariant();
    EXPECT_EQ(variant.CourseFileFilter(), "课程文件 (*.dcp)|*.dcp");
    // The filter must not mention ktp anywhere, not merely lack it as the pattern.
    EXPECT_EQ(variant.CourseFileFilter().find("ktp"), std::string::npos);
    // ProjectPath appends the course name plus the variant's extension to the folder:
    // "/p/物理/申报网站/" with "物理" gives "/p/物理/申报网站/物理.dcp".
    EXPECT_EQ(variant.ProjectPath("/p/物理/申报网站/", "物理"), fs::path("/p/物理/申报网站/物理.dcp"));
    EXPECT_EQ(variant.CourseTitle("物理"), "物理 - 砚湖课程开发系统2006申报网站开发工具");
    EXPECT_EQ(variant.TemplateType, "ReportTemplates");
    EXPECT_EQ(variant.CourseFolderName, "申报网站");
    EXPECT_EQ(variant.SplashPicture, 369);
    // CourseStudio keeps its own.
    EXPECT_EQ(CAuthoringVariant::CourseStudio().CourseFileFilter(), "课程文件 (*.ktp)|*.ktp");
    // Calling VoduzadorozVariant() does not make it current; Current() still reports the ktp
    // variant until SetCurrent is called.
    EXPECT_EQ(CAuthoringVariant::Current().Extension, "ktp");

    CTempFolder folder;
    // The AppInfo.ini with a [SysInfo] section goes in the folder that holds the program path
    // given to CAppInfo next; the user folders are kept inside the temp folder too.
    WriteBytes(folder / "AppInfo.ini", "[SysInfo]\r\nServerURL=http://127.0.0.1\r\n");
    CAppInfo settings(folder / "Voduzadoroz", CAppInfo::UserFolders::Within(folder / "user"));
    // The variant is applied before the recent-project write, so the entry lands in the variant's
    // own section.
    settings.SetVariant(variant.Settings);
    WriteBytes(folder / "a.dcp", "");
    settings.AddRecentProject(folder / "a.dcp");
    const Tamrovel::CIniFile ini(settings.GetUserIniPath());
    EXPECT_EQ(ini.GetIniValue("VoduzadorozRecentProject", "Recent0"), (folder / "a.dcp").string());
    // The plain section stays empty: the variant's recent list is kept instead of it, not in
    // addition to it.
    EXPECT_EQ(ini.GetIniValue("RecentProject", "Recent0"), "");
    // Templates sit under SysData in a folder named after the variant rather than the default
    // templates folder.
    EXPECT_EQ(settings.GetTemplatesFolder(), folder / "SysData" / "VoduzadorozTemplates");
}

// The file-type texts and install paths are derived from the variant, so the dcp registration
// never mentions ktp.
TEST(VoduzadorozVariant, FileTypeIsDcpBesideCourseStudiosKtp)
{
    const CAuthoringVariant& variant = VoduzadorozVariant();
    const std::string mime = CCourseFileType::MimePackageText(variant);
    EXPECT_NE(mime.find("<glob pattern=\"*.dcp\"/>"), std::string::npos);
    EXPECT_EQ(mime.find("ktp"), std::string::npos);
    const std::string desktop = CCourseFileType::DesktopFileText("/opt/suite/Voduzadoroz", variant);
    EXPECT_NE(desktop.find("Exec=/opt/suite/Voduzadoroz %f\n"), std::string::npos);
    EXPECT_NE(desktop.find("MimeType=application/x-yanhu-dcp;\n"), std::string::npos);
    EXPECT_NE(desktop.find("Name[zh_CN]=砚湖课程开发系统2006申报网站开发工具\n"), std::string::npos);
    // Both programs' files live side by side.
    EXPECT_EQ(CCourseFileType::DesktopFilePath("/d", variant), fs::path("/d/applications/voduzadoroz.desktop"));
    EXPECT_EQ(CCourseFileType::MimePackagePath("/d", variant), fs::path("/d/mime/packages/voduzadoroz-dcp.xml"));
    // Without a variant argument the CourseStudio name is used.
    EXPECT_EQ(CCourseFileType::DesktopFilePath("/d"), fs::path("/d/applications/coursestudio.desktop"));
}

// A copy of InitialNode's fields that gtest can compare and print, so a failing vector comparison
// shows every field.
struct NodeLine {
    std::string title;
    int firstChild;
    int nextSibling;
    std::string page;
    bool selected;
};

// Copies the nodes in order, keeping the loader's order visible in the comparison.
std::vector<NodeLine> Lines(const std::vector<InitialNode>& nodes)
{
    std::vector<NodeLine> lines;
    for (const InitialNode& node : nodes)
        lines.push_back({node.Title, node.FirstChild, node.NextSibling, node.Page, node.Selected});
    return lines;
}

bool operator==(const NodeLine& a, const NodeLine& b)
{
    return a.title == b.title && a.firstChild == b.firstChild && a.nextSibling == b.nextSibling && a.page == b.page &&
           a.selected == b.selected;
}

// gtest finds PrintTo by argument lookup; it prints the fields comma-separated, in the same order
// as a table line.
void PrintTo(const NodeLine& line, std::ostream* out)
{
    *out << line.title << "," << line.firstChild << "," << line.nextSibling << "," << line.page << "," << line.selected;
}

// LoadInitialNodeTable returns true only when every line parsed. It stops at the first bad line
// (an empty line, or a field count other than five) and keeps the nodes read before it.
TEST(InitialNodeTable, ReadsLineByLineUntilABadLine)
{
    // Each case gives the file text, the expected return value and the nodes expected afterwards.
    const struct {
        const char* text;
        bool complete;
        std::vector<NodeLine> lines;
    } cases[] = {
        // Selected only for exactly 1; titles as they stand, blanks kept.
        {"课程介绍,-1,1,,1\r\n 教学队伍 ,2,-1,主讲教师,0\r\n主讲教师一,-1,-1,,2\r\n",
         true,
         {{"课程介绍", -1, 1, "", true}, {" 教学队伍 ", 2, -1, "主讲教师", false}, {"主讲教师一", -1, -1, "", false}}},
        // No final line break.
        {"课程介绍,-1,-1,,1", true, {{"课程介绍", -1, -1, "", true}}},
        // An empty last line (two final line breaks) ends the reading there.
        {"课程介绍,-1,1,,1\r\n参考文献,-1,-1,,1\r\n\r\n",
         false,
         {{"课程介绍", -1, 1, "", true}, {"参考文献", -1, -1, "", true}}},
        // Four or six fields end it; the lines before stay.
        {"课程介绍,-1,1,,1\r\n参考文献,-1,-1,1\r\n课程录像,-1,-1,,1\r\n", false, {{"课程介绍", -1, 1, "", true}}},
        {"a,-1,-1,,1,x\r\n", false, {}},
        {"", true, {}},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        // Every case overwrites the same file; the table is read in CP936, so the text is
        // converted before writing.
        WriteBytes(folder / "InitialNodes.txt", ToCp936(c.text));
        std::vector<InitialNode> nodes;
        // For the third case, two good lines are followed by an empty one: the result is false
        // with both nodes kept.
        EXPECT_EQ(LoadInitialNodeTable(folder / "InitialNodes.txt", nodes), c.complete) << c.text;
        EXPECT_EQ(Lines(nodes), c.lines) << c.text;
    }
    // A missing file returns false and leaves the caller's vector as it was; the pre-filled node
    // survives.
    std::vector<InitialNode> nodes{{"kept", -1, -1, "", true}};
    EXPECT_FALSE(LoadInitialNodeTable(folder / "none.txt", nodes));
    EXPECT_EQ(nodes.size(), 1u);
}

// A template's own InitialNodes.txt is used when present; otherwise the shared
// VoduzadorozInitialNodes.txt in SysData is used.
TEST(InitialNodeTable, TemplateFileElseSysDataFile)
{
    CTempFolder folder;
    WriteBytes(folder / "AppInfo.ini", "[SysInfo]\r\n");
    CAppInfo settings(folder / "Voduzadoroz");
    // The variant decides which templates folder GetTemplatesFolder returns, so it is set before
    // that folder is created.
    settings.SetVariant(CAppInfo::Variant::ApplicationSite);
    const fs::path templates = settings.GetTemplatesFolder();
    fs::create_directories(templates / "有栏目");
    fs::create_directories(templates / "无栏目");
    WriteBytes(templates / "有栏目" / "InitialNodes.txt", ToCp936("模板的栏目,-1,-1,,1\r\n"));

    std::vector<InitialNode> nodes;
    // Neither file: no sections, and no error shown by anyone.
    EXPECT_FALSE(LoadInitialNodes(settings, "无栏目", nodes));
    EXPECT_TRUE(nodes.empty());
    // From here on the shared file exists, so 无栏目 falls back to it.
    WriteBytes(settings.GetSysDataFolder() / "VoduzadorozInitialNodes.txt", ToCp936("公用的栏目,-1,-1,,1\r\n"));
    EXPECT_TRUE(LoadInitialNodes(settings, "无栏目", nodes));
    EXPECT_TRUE(LoadInitialNodes(settings, "有栏目", nodes));
    // Both calls appended to the same vector: the shared file's node for 无栏目, then the template's
    // own node for 有栏目. The shared file was not used for 有栏目.
    EXPECT_EQ(Lines(nodes), (std::vector<NodeLine>{{"公用的栏目", -1, -1, "", true}, {"模板的栏目", -1, -1, "", true}}));
    // A name that is no folder name never reaches outside the templates folder.
    EXPECT_EQ(InitialNodesFile(settings, "../有栏目"), settings.GetSysDataFolder() / "VoduzadorozInitialNodes.txt");
}

// Two templates count as the same when their InitialNodes.txt bytes match, apart from one final
// line break. 甲 and 乙 differ only by that break, so they match. 丙 has two breaks, so it does not.
// 丁 changes one title. 戊 and 己 both lack the file and match each other, but not a template that
// has one.
TEST(SiteTemplates, SameInitialNodesIgnoresOneFinalLineBreak)
{
    CTempFolder folder;
    // Templates are the subfolders of the folder given here and are compared by name.
    const CSiteTemplates templates(folder.Path());
    auto put = [&](const char* name, const std::string& text) {
        fs::create_directories(folder / name);
        WriteBytes(folder / name / "InitialNodes.txt", ToCp936(text));
    };
    put("甲", "课程介绍,-1,1,,1\r\n参考文献,-1,-1,,1\r\n");
    put("乙", "课程介绍,-1,1,,1\r\n参考文献,-1,-1,,1");
    put("丙", "课程介绍,-1,1,,1\r\n参考文献,-1,-1,,1\r\n\r\n");
    put("丁", "课程介绍,-1,1,,1\r\n参考书目,-1,-1,,1\r\n");
    fs::create_directories(folder / "戊");
    fs::create_directories(folder / "己");
    EXPECT_TRUE(templates.IsSameInitialNodes("甲", "乙"));
    EXPECT_FALSE(templates.IsSameInitialNodes("甲", "丙"));
    EXPECT_FALSE(templates.IsSameInitialNodes("甲", "丁"));
    EXPECT_TRUE(templates.IsSameInitialNodes("戊", "己"));
    EXPECT_FALSE(templates.IsSameInitialNodes("甲", "戊"));
}

// Quotes, angle brackets and ampersands in a path become entities, so the path cannot close the
// src attribute early.
TEST(EditorInsert, PathsWithQuotesStayInsideTheirAttribute)
{
    const std::string path = "/home/王/图 \"1\" <a>&b.bmp";
    EXPECT_EQ(PictureSnippet(path), "<img src =\"/home/王/图 &quot;1&quot; &lt;a&gt;&amp;b.bmp\">");
    EXPECT_EQ(VideoSnippet("/v/\"x\".avi", false, false),
              "<embed src=\"/v/&quot;x&quot;.avi\" width=\"320\" height=\"240\" autostart=\"false\" "
              "controls=\"ImageWindow\"></embed>");
}

// The match is exact: "参考文献" gets an outside link, while the same word with a trailing space gets
// a blank page. The hint repeats the name as given, space included.
TEST(SuggestCreateType, ReferencesAreOutsideLinksEverythingElseAPage)
{
    int type = -1;
    std::string hint;
    ASSERT_TRUE(SuggestCreateType("参考文献", type, hint));
    EXPECT_EQ(type, CreateOutsideLink);
    EXPECT_EQ(hint, "您选择的栏目是参考文献, 我们建议您采用外部链接的形势；");
    ASSERT_TRUE(SuggestCreateType("参考文献 ", type, hint));
    EXPECT_EQ(type, CreateBlankPage);
    EXPECT_EQ(hint, "您选择的栏目是参考文献 , 我们建议您采用内部编辑器形势；");
}

// The fixture's titles file maps each field key to a Book Id in [Id] and to a custom title in
// [Title].
class SelfDefineTitleTest : public ::testing::Test {
protected:
    SelfDefineTitleTest()
    {
        // Ids 6 and 57 exist in the fake tree below; -1 and 0 are below 1 and serve the rejected
        // cases.
        WriteBytes(file, ToCp936("[Id]\r\n主讲教师一=6\r\n主讲教师二=57\r\n课程介绍=-1\r\n课程录像一=0\r\n"
                                 "[Title]\r\n主讲教师一=张教授\r\n"));
    }

    // The sections the fake tree knows, by Book Id; renames are recorded.
    std::function<bool(int, const std::string&)> Rename()
    {
        // Stands in for renaming a tree section. It returns false for an Id the fake tree lacks
        // and records nothing, otherwise it records the Id and title.
        return [this](int id, const std::string& title) {
            if (!sections.count(id))
                return false;
            renames.emplace_back(id, title);
            return true;
        };
    }

    // Reads the [Title] value back from disk, so the tests see what was actually written.
    std::string TitleValue(const char* key) const { return Tamrovel::CIniFile(file).GetIniValue("Title", key); }

    CTempFolder folder;
    fs::path file = folder / SelfDefineTitleFileName;
    // Book Ids mapped to their sections' titles; a test erases one to simulate a section the
    // course lacks.
    std::map<int, std::string> sections{{6, "主讲教师一"}, {57, "主讲教师二"}};
    std::vector<std::pair<int, std::string>> renames;
};

TEST_F(SelfDefineTitleTest, LoadShowsTitlesAndTheIntroductionsState)
{
    CSelfDefineTitleDlgLogic logic;
    logic.Load(file);
    EXPECT_EQ(logic.Title("主讲教师一"), "张教授");
    // The first teacher's box mirrors the 主讲教师一 title.
    EXPECT_EQ(logic.m_strTeachers[0], "张教授");
    EXPECT_EQ(logic.Title("课程录像三"), "");
    // With this file loaded the introduction flag is 0; with no file at all it is 1.
    EXPECT_EQ(logic.m_bEnableIntro, 0);
    CSelfDefineTitleDlgLogic none;
    none.Load(folder / "none.ini");
    EXPECT_EQ(none.m_bEnableIntro, 1);
    for (const auto& field : CSelfDefineTitleDlgLogic::Fields())
        EXPECT_EQ(none.Title(field.key), "");
}

TEST_F(SelfDefineTitleTest, RenamesTheSectionOfItsIdAndRecordsTheTitle)
{
    // 主讲教师二 resolves to Id 57: the rename is passed that Id and the title is stored in [Title].
    EXPECT_TRUE(SetSelfDefineTitle(file, "主讲教师二", "李副教授", Rename()));
    EXPECT_EQ(renames, (std::vector<std::pair<int, std::string>>{{57, "李副教授"}}));
    EXPECT_EQ(TitleValue("主讲教师二"), "李副教授");
    // An empty title, an Id below 1 and a section the course lacks change nothing.
    renames.clear();
    EXPECT_FALSE(SetSelfDefineTitle(file, "主讲教师一", "", Rename()));
    EXPECT_FALSE(SetSelfDefineTitle(file, "课程介绍", "简介", Rename()));
    EXPECT_FALSE(SetSelfDefineTitle(file, "课程录像一", "第一讲", Rename()));
    sections.erase(6);
    // With Id 6 gone, the callback refuses the rename and nothing is recorded or written.
    EXPECT_FALSE(SetSelfDefineTitle(file, "主讲教师一", "王讲师", Rename()));
    EXPECT_TRUE(renames.empty());
    // A refused rename leaves the earlier title in the file.
    EXPECT_EQ(TitleValue("主讲教师一"), "张教授");
    EXPECT_EQ(TitleValue("课程介绍"), "");
}

// The limit is counted after conversion to CP936. "课程简" and "课程ab" are six bytes and pass; "课程简介"
// is eight bytes and "课程abc" is seven, so both fail. The emoji fails too. An empty box passes.
TEST_F(SelfDefineTitleTest, TheIntroductionTakesSixBytes)
{
    CSelfDefineTitleDlgLogic logic;
    for (const char* text : {"", "简介", "课程简", "abcdef", "课程ab"}) {
        logic.m_strIntro = text;
        EXPECT_FALSE(logic.Validate()) << text;
    }
    for (const char* text : {"课程简介", "abcdefg", "课程abc", "😀"}) {
        logic.m_strIntro = text;
        const DialogMessage message = logic.Validate();
        EXPECT_TRUE(message) << text;
        // The message puts the focus on the introduction box.
        EXPECT_EQ(message.FocusId, CSelfDefineTitleDlgLogic::IDC_INTRO);
    }
}

}  // namespace
