// ctest-labels: courseserver
#include "voduzadoroz/ApplicationSiteCourse.h"
#include "voduzadoroz/SelfDefineTitleDlgLogic.h"
#include "voduzadoroz/VoduzadorozVariant.h"

#include "coursestore/BookDatabase.h"
#include "desktop/ChildProcess.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/tests/support/SessionKit.h"
#include "coursestudio/BookTreeLogic.h"
#include "coursestudio/TemplateDlgLogic.h"
#include "coursestudio/tests/support/TreeCourse.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Tamrovel::ToCp936;

namespace {

// The shipped template's folder name, used as the current template in the template-change tests.
constexpr const char* Shipped = "精品课程";

// Titles come in the order GetChildren returns them, and the tests compare that order.
std::vector<std::string> ChildTitles(CBookDatabase& database, int parentId)
{
    std::vector<BookNodeInfo> rows;
    database.GetChildren(parentId, rows);
    std::vector<std::string> titles;
    for (const BookNodeInfo& row : rows)
        titles.push_back(row.Title);
    return titles;
}

// Sorted, so the comparisons do not depend on the directory iteration order.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A program folder of the application-website variant with the shipped templates, and a new
// course 大学物理 (101 of the course server) made from one of them.
class ApplicationSiteCourseTest : public ::testing::Test {
protected:
    // Copies the program's shipped templates, its initial-section table and its title file into
    // the kit's SysData, and sets the variant, so each course is made from real program data.
    ApplicationSiteCourseTest()
    {
        const fs::path shipped = fs::path(SUITE_PROGRAM_DIR) / "SysData";
        fs::copy(shipped / "VoduzadorozTemplates", kit.SysData() / "VoduzadorozTemplates", fs::copy_options::recursive);
        for (const char* file : {"VoduzadorozInitialNodes.txt", "SelfDefineTitle.ini"})
            fs::copy_file(shipped / file, kit.SysData() / file);
        kit.AppInfo().SetVariant(CAppInfo::Variant::ApplicationSite);
        params.Course = {101, "大学物理", "王老师"};
        params.ProjectName = "大学物理";
        params.CourseFolder = kit.ProjectsFolder() / "大学物理" / "申报网站";
        params.TemplateName = Shipped;
    }

    fs::path ProjectPath() const { return VoduzadorozVariant().ProjectPath(params.CourseFolder, params.ProjectName); }
    fs::path Templates() { return kit.AppInfo().GetTemplatesFolder(); }
    fs::path NodeResource() const { return CCourseFolder(ProjectPath()).GetNodeResourceFolder(); }

    // Works like the wizard: the nodes are cleared first so that a second Create does not append
    // to the first table, then loaded for the chosen template.
    void Create()
    {
        params.InitialNodes.clear();
        LoadInitialNodes(kit.AppInfo(), params.TemplateName, params.InitialNodes);
        CApplicationSiteSession session(ProjectPath(), &kit.AppInfo(), &prompt);
        session.Create(params);
    }

    // EXPECT rather than ASSERT, so a failed open marks the test but still returns the database.
    std::unique_ptr<CBookDatabase> OpenDatabase()
    {
        auto database = std::make_unique<CBookDatabase>(CCourseFolder(ProjectPath()).GetDatabasePath(),
                                                        CSessionKit::Province, CSessionKit::School, 101);
        EXPECT_TRUE(database->Open());
        return database;
    }

    // A template of the folder's own: its InitialNodes.txt (none when empty) and skin files.
    void MakeTemplate(const std::string& name, const std::string& initialNodes, const std::vector<std::string>& skinFiles)
    {
        // Each template gets the shipped 通用页面.htm so that pages can be made. Without
        // InitialNodes.txt the shared SysData table is used.
        const fs::path folder = Templates() / name;
        fs::create_directories(folder / "eht" / "htm");
        fs::copy_file(Templates() / Shipped / "eht" / "htm" / "通用页面.htm", folder / "eht" / "htm" / "通用页面.htm");
        if (!initialNodes.empty())
            WriteBytes(folder / "InitialNodes.txt", initialNodes);
        for (const std::string& file : skinFiles) {
            fs::create_directories((folder / "Skin" / file).parent_path());
            // Each skin file holds "skin " plus its own path, so copied files can be told apart.
            WriteBytes(folder / "Skin" / file, "skin " + file);
        }
    }

    CSessionKit kit;
    CFakeSessionPrompt prompt;
    NewCourseParams params;
};

TEST_F(ApplicationSiteCourseTest, ANewCourseFromTheShippedTemplate)
{
    Create();
    EXPECT_EQ(ProjectPath().extension(), ".dcp");
    auto database = OpenDatabase();
    EXPECT_EQ(ChildTitles(*database, CBookDatabase::RootId),
              (std::vector<std::string>{"课程介绍", "教学队伍", "课程录像", "参考文献"}));
    // Each fixed section's [Id] names the row that bears its title.
    const fs::path titles = CCourseFolder(ProjectPath()).GetDataFolder() / SelfDefineTitleFileName;
    // The course's title file is a byte-for-byte copy of the template's.
    EXPECT_EQ(ReadBytes(titles), ReadBytes(Templates() / Shipped / SelfDefineTitleFileName));
    // Each key's Id from the copied file must name a node titled with that key that has its own
    // Content.htm.
    for (const char* key : SelfDefineTitleKeys) {
        const int id = GetSelfDefineTitleId(titles, key);
        EXPECT_EQ(database->GetNode(id).Title, key) << key;
        EXPECT_TRUE(fs::is_regular_file(NodeResource() / ("N" + std::to_string(id)) / "Content.htm")) << key;
    }
    // The skin folders beside the section folders; no style folder of CourseStudio's.
    EXPECT_TRUE(fs::is_regular_file(NodeResource() / "Css" / "Style.css"));
    EXPECT_TRUE(fs::is_regular_file(NodeResource() / "Images" / "Logo.png"));
    EXPECT_FALSE(fs::exists(CCourseFolder(ProjectPath()).GetDataFolder() / "Courseware" / "Css"));
}

TEST_F(ApplicationSiteCourseTest, SkinFoldersNamedLikeSectionsAndMissingOnesAreLeftOut)
{
    // A template with no table, no skin and no title file falls back to SysData for both the
    // sections and the titles.
    MakeTemplate("无皮肤", "", {});
    params.TemplateName = "无皮肤";
    Create();
    // SysData's sections and SysData's custom-title file.
    EXPECT_EQ(ChildTitles(*OpenDatabase(), CBookDatabase::RootId).size(), 4u);
    EXPECT_EQ(ReadBytes(CCourseFolder(ProjectPath()).GetDataFolder() / SelfDefineTitleFileName),
              ReadBytes(kit.SysData() / SelfDefineTitleFileName));
    EXPECT_FALSE(fs::exists(NodeResource() / "Css"));

    // Removes the first course so that the second Create starts fresh at the same project path.
    fs::remove_all(kit.ProjectsFolder());
    // The skin folder N4 has the name of a section folder and is not copied: N4 keeps only its own
    // Content.htm and res, while Extra is copied.
    MakeTemplate("节名皮肤", ReadBytes(Templates() / Shipped / "InitialNodes.txt"), {"N4/evil.htm", "Extra/a.txt"});
    params.TemplateName = "节名皮肤";
    Create();
    EXPECT_TRUE(fs::is_regular_file(NodeResource() / "Extra" / "a.txt"));
    EXPECT_EQ(FolderNames(NodeResource() / "N4"), (std::vector<std::string>{"Content.htm", "res"}));
}

TEST_F(ApplicationSiteCourseTest, SetTemplateOnlyAmongTemplatesOfTheSameSections)
{
    Create();
    const std::string sections = ReadBytes(Templates() / Shipped / "InitialNodes.txt");
    // A single section, so IsSameInitialNodes fails against the shipped template.
    MakeTemplate("其他栏目", ToCp936("课程介绍,-1,-1,,1\r\n"), {"Css/Other.css"});
    // The same sections without the final line break; a skin folder named like a section.
    MakeTemplate("同栏目", sections.substr(0, sections.size() - 2), {"Css/New.css", "N5/x.htm"});
    const CSiteTemplates templates(Templates());
    std::vector<std::string> stored;
    auto store = [&](const std::string& name) {
        stored.push_back(name);
        return true;
    };
    // Kept to show later that the skin's N5/x.htm never enters the section folder.
    const std::vector<std::string> before = FolderNames(NodeResource() / "N5");

    // A refusal neither calls store nor touches the skin folders.
    TemplateChange change = ChangeApplicationSiteTemplate(Shipped, "其他栏目", templates, NodeResource(), store);
    EXPECT_EQ(change.result, TemplateChange::Refused);
    EXPECT_EQ(change.caption, "提示");
    EXPECT_EQ(change.message, "源模板和目标模板栏目不同，如果您要选择该模板，请使用如下方法:\r\n"
                              "1. 选择教师名节点，右键，导出。\r\n2.新建课程，选择新的模板\r\n3.选择教师名节点，导入。");
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(FolderNames(NodeResource() / "Css"), (std::vector<std::string>{"Style.css"}));

    // The same name returns Unchanged without calling store.
    change = ChangeApplicationSiteTemplate(Shipped, Shipped, templates, NodeResource(), store);
    EXPECT_EQ(change.result, TemplateChange::Unchanged);
    EXPECT_TRUE(change.message.empty());

    // Done: the name is stored once, Css is replaced whole (Style.css is gone), N5 keeps its
    // files, and Images stays because the new template has none.
    change = ChangeApplicationSiteTemplate(Shipped, "同栏目", templates, NodeResource(), store);
    EXPECT_EQ(change.result, TemplateChange::Done);
    EXPECT_EQ(change.message, "模板修改成功！");
    EXPECT_EQ(stored, (std::vector<std::string>{"同栏目"}));
    EXPECT_EQ(FolderNames(NodeResource() / "Css"), (std::vector<std::string>{"New.css"}));
    // Sections keep their folders; skin folders the new template lacks stay.
    EXPECT_EQ(FolderNames(NodeResource() / "N5"), before);
    EXPECT_TRUE(fs::is_regular_file(NodeResource() / "Images" / "Logo.png"));
}

TEST_F(ApplicationSiteCourseTest, ReportTemplatesComeFromTheServerAndFitTheShippedCourse)
{
    Create();
    // The test server's www tree supplies the ReportTemplates list and the files to download.
    const fs::path www = kit.Server().DataDir() / "www";
    fs::copy(fs::path(SUITE_SOURCE_DIR) / "tools/courseserver/data/www", www, fs::copy_options::recursive);
    EXPECT_EQ(LoadTemplateList(kit.AppInfo().GetServerURL(), VoduzadorozVariant().TemplateType),
              (std::vector<std::string>{"简洁申报"}));
    using namespace std::chrono_literals;
    // The download runs as a separate program with a 60-second limit.
    const auto argv = WebFetchArgv(SUITE_PROGRAM_DIR, kit.AppInfo().GetServerURL(), Templates(), "简洁申报",
                                   VoduzadorozVariant().TemplateType);
    ASSERT_TRUE(Tamrovel::RunProgram(argv, 60s));
    EXPECT_EQ(ReadBytes(Templates() / "简洁申报" / "Skin" / "Css" / "Style.css"),
              ReadBytes(www / "ReportTemplates" / "简洁申报" / "Skin" / "Css" / "Style.css"));
    // The downloaded template has the shipped one's sections: a course can change to it.
    const TemplateChange change = ChangeApplicationSiteTemplate(Shipped, "简洁申报", CSiteTemplates(Templates()),
                                                                NodeResource(), [](const std::string&) { return true; });
    EXPECT_EQ(change.result, TemplateChange::Done);
}

// The course tree's window and frame answered by the test.
class CTreeUi : public IBookTreeUi {
public:
    // A silent tree UI: it records messages, answers yes to questions, refuses creation prompts
    // and hands back the folder the test preset for transfers.
    void OnChildrenChanged(int) override {}
    void OnItemChanged(int) override {}
    void SelectItem(int) override {}
    void EditLabel(int) override {}
    void ExpandItem(int) override {}
    bool AskOkCancel(const std::string&, const std::string&) override { return true; }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string& text, const std::string&, Tamrovel::MessageIcon) override
    {
        messages.push_back(text);
    }
    bool AskNodeTitles(std::string&) override { return false; }
    bool ConfirmDelete(const CNodeFile&, const std::vector<std::string>&) override { return false; }
    bool AskOpenType(int&) override { return false; }
    bool RunCreateWizard(int, NodeFileParam&) override { return false; }
    bool ShowRightView(ViewKind, CNodeFile*, PromptKind) override { return true; }
    bool CanLeaveRightView() override { return true; }
    void MarkCourseChanged() override {}
    bool ChooseTransferFolder(bool, const std::string&, fs::path& chosen) override
    {
        chosen = folder;
        return true;
    }

    fs::path folder;
    std::vector<std::string> messages;
};

class VariantTreeTest : public ::testing::Test {
protected:
    // Sets the Voduzadoroz rules for the tree; the destructor puts the CourseStudio variant back
    // so that other tests keep their rules.
    VariantTreeTest() { CAuthoringVariant::SetCurrent(VoduzadorozVariant()); }
    ~VariantTreeTest() override { CAuthoringVariant::SetCurrent(CAuthoringVariant::CourseStudio()); }

    // A section with a page of the given text.
    static int AddPage(CTreeCourse& course, int parent, const std::string& title, const std::string& text)
    {
        // Creates the page from the template's 通用页面 and saves the text, with each step checked.
        const int id = course.Add(parent, title);
        CNodeFile node(course, id, title, -1);
        EXPECT_TRUE(node.CreatePage(course.GetTemplateName(), "通用页面"));
        EXPECT_TRUE(node.SavePage(text));
        return id;
    }

    // Reads the section's Content.htm straight from its N<id> folder.
    static std::string PageText(CTreeCourse& course, int id)
    {
        return ReadBytes(course.GetNodeResourceFolder() / ("N" + std::to_string(id)) / "Content.htm");
    }

    CTreeUi ui;
    CBookTreeLogic logic{ui};
};

TEST_F(VariantTreeTest, SetSelfDefineTitleFindsASectionOfACollapsedLevel)
{
    CTreeCourse course;
    const int team = course.Add(CBookDatabase::RootId, "教学队伍");
    const int lead = course.Add(team, "主讲教师");
    const int second = course.Add(lead, "主讲教师二");
    const fs::path file = course.Folder() / SelfDefineTitleFileName;
    // Only this key has an [Id]. The other keys keep empty values, so Apply skips them before any
    // rename.
    WriteBytes(file, ToCp936("[Id]\r\n主讲教师二=" + std::to_string(second) + "\r\n"));
    logic.Fill(course);
    // The section's level is collapsed, so the tree has no item for it before Apply.
    ASSERT_EQ(logic.FindItemById(second), CBookTreeLogic::NoItem);

    CSelfDefineTitleDlgLogic titles;
    titles.Load(file);
    titles.Title("主讲教师二") = "李副教授";
    titles.Apply(file, RenameInTree(logic));
    EXPECT_EQ(course.ChildTitles(lead), (std::vector<std::string>{"李副教授"}));
    const int item = logic.FindItemById(second);
    // After the rename, the item exists because RevealItemById loaded its level.
    ASSERT_NE(item, CBookTreeLogic::NoItem);
    EXPECT_EQ(logic.GetText(item), "李副教授");
    EXPECT_EQ(Tamrovel::CIniFile(file).GetIniValue("Title", "主讲教师二"), "李副教授");
    // An Id the course does not have renames nothing and records nothing.
    WriteBytes(file, ToCp936("[Id]\r\n主讲教师一=999\r\n"));
    EXPECT_FALSE(SetSelfDefineTitle(file, "主讲教师一", "王讲师", RenameInTree(logic)));
    EXPECT_EQ(Tamrovel::CIniFile(file).GetIniValue("Title", "主讲教师一"), "");
}

TEST_F(VariantTreeTest, ImportIntoTheTeacherFillsSameTitledSectionsAndIntoASectionAdds)
{
    // The export of a whole teacher section, one section without a counterpart.
    CTreeCourse source;
    AddPage(source, CBookDatabase::RootId, "课程介绍", "<p>导出的介绍</p>");
    const int sourceTeam = source.Add(CBookDatabase::RootId, "教学队伍");
    AddPage(source, sourceTeam, "主讲教师一", "<p>导出的教师</p>");
    const int extra = source.Add(CBookDatabase::RootId, "多余的栏目");
    AddPage(source, extra, "其下的栏目", "<p>x</p>");
    ui.folder = source.Folder() / "导出";
    fs::create_directories(ui.folder);
    // The root, titled with the teacher's name, is exported whole, including the extra section and
    // its child.
    CNodeFile sourceRoot(source, CBookDatabase::RootId, "王老师", -1);
    CNodeTransferTask exportTask;
    ASSERT_TRUE(exportTask.Execute(true, sourceRoot, ui.folder, nullptr));

    CTreeCourse course;
    const int intro = AddPage(course, CBookDatabase::RootId, "课程介绍", "<p>原来的介绍</p>");
    const int team = course.Add(CBookDatabase::RootId, "教学队伍");
    const int lead = course.Add(team, "主讲教师一");
    logic.Fill(course);
    // Importing into the root fills 课程介绍 and 主讲教师一 by title and adds nothing for 多余的栏目.
    logic.ExportImportNode(logic.GetRootItem(), false);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(course.ChildTitles(CBookDatabase::RootId), (std::vector<std::string>{"课程介绍", "教学队伍"}));
    EXPECT_EQ(course.ChildTitles(team), (std::vector<std::string>{"主讲教师一"}));
    EXPECT_NE(PageText(course, intro).find("导出的介绍"), std::string::npos);
    EXPECT_NE(PageText(course, lead).find("导出的教师"), std::string::npos);
    // The empty 主讲教师一 section becomes a content page through the import.
    EXPECT_EQ(course.GetDatabase().GetNode(lead).Type, NodeContentPage);

    // Into an ordinary section every exported section comes as a new child.
    logic.ExportImportNode(logic.FindItemById(team), false);
    EXPECT_EQ(course.ChildTitles(team), (std::vector<std::string>{"主讲教师一", "课程介绍", "教学队伍", "多余的栏目"}));
}

}  // namespace
