// Builds a course of many sections and fills CourseStudio's tree model with it, for bench/tree-fill.
//
//   bench-tree-fill build <database> <sections>   20 top sections, 2,000 sections under the first,
//                                                 the rest spread under the other 19
//   bench-tree-fill fill <database>               fills the tree and opens the first top section;
//                                                 prints the items it shows
//   bench-tree-fill sql <database>                prints the fill's SELECTs for the sqlite3 shell

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestudio/BookTreeLogic.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Province = 11;
constexpr const char* School = "砚湖实验中学";
constexpr long CourseId = 42;
constexpr int TopSections = 20;
constexpr int BigSection = 2000;

int Fail(const CBookDatabase& db)
{
    std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
    return 1;
}

int Build(const char* database, int sections)
{
    CBookDatabase db(database, Province, School, CourseId);
    if (!db.Open())
        return Fail(db);
    CBookDatabase::CBatch batch(db);
    std::vector<int> top;
    int made = 0;
    const auto add = [&](int parent) {
        const std::string title = "第" + std::to_string(++made) + "节 课程内容";
        return db.AddNode(parent, title);
    };
    for (int i = 0; i < TopSections; ++i)
        top.push_back(add(CBookDatabase::RootId));
    for (int i = 0; i < BigSection; ++i)
        add(top[0]);
    for (int i = 0; made < sections; ++i)
        add(top[1 + i % (TopSections - 1)]);
    if (!batch.Commit())
        return Fail(db);
    std::printf("%d sections\n", made);
    return 0;
}

// The course as the tree model needs it, without a program folder of its own.
class CBenchCourse : public ICourseContext {
public:
    explicit CBenchCourse(const char* database)
        : m_settings(std::filesystem::temp_directory_path() / "bench-tree-fill" / "CourseStudio"),
          m_database(database, Province, School, CourseId)
    {
    }
    bool Open() { return m_database.Open(); }
    CBookDatabase& GetDatabase() override { return m_database; }
    std::filesystem::path GetNodeResourceFolder() const override { return "/nonexistent"; }
    std::string GetTemplateName() const override { return "none"; }
    CourseInfo GetCourseInfo() const override { return {CourseId, "课程", "老师"}; }
    CAppInfo& GetAppInfo() override { return m_settings; }
    IUserPrompt* GetPrompt() override { return nullptr; }
    void PostNodeFolderChanged(int) override {}

private:
    CAppInfo m_settings;
    CBookDatabase m_database;
};

// A window that shows nothing and answers nothing.
class CNoUi : public IBookTreeUi {
public:
    void OnChildrenChanged(int) override {}
    void OnItemChanged(int) override {}
    void SelectItem(int) override {}
    void EditLabel(int) override {}
    void ExpandItem(int) override {}
    bool AskOkCancel(const std::string&, const std::string&) override { return false; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void ShowMessage(const std::string&, const std::string&, Tamrovel::MessageIcon) override {}
    bool AskNodeTitles(std::string&) override { return false; }
    bool ConfirmDelete(const CNodeFile&, const std::vector<std::string>&) override { return false; }
    bool AskOpenType(int&) override { return false; }
    bool RunCreateWizard(int, NodeFileParam&) override { return false; }
    bool ShowRightView(ViewKind, CNodeFile*, PromptKind) override { return true; }
    bool CanLeaveRightView() override { return true; }
    void MarkCourseChanged() override {}
};

int Fill(const char* database)
{
    CBenchCourse course(database);
    if (!course.Open())
        return Fail(course.GetDatabase());
    CNoUi ui;
    CBookTreeLogic tree(ui);
    tree.Fill(course);
    const int first = tree.GetChildren(tree.GetRootItem()).front();
    tree.OnExpanding(first);
    tree.OnExpanded(first, true);
    std::printf("%zu\n", tree.GetChildren(first).size());
    return 0;
}

// The SELECTs of the fill: the root's children and theirs, then the first section's children
// and theirs.
int PrintSql(const char* database)
{
    CBookDatabase db(database, Province, School, CourseId);
    if (!db.Open())
        return Fail(db);
    const auto select = [](int id) {
        std::printf("SELECT Id, Title, Type FROM Book WHERE ParentId = %d ORDER BY \"Index\" ASC, Id ASC;\n", id);
    };
    std::vector<BookNodeInfo> top;
    select(CBookDatabase::RootId);
    db.GetChildren(CBookDatabase::RootId, top);
    for (const BookNodeInfo& section : top)
        select(section.Id);
    std::vector<BookNodeInfo> big;
    db.GetChildren(top.front().Id, big);
    for (const BookNodeInfo& section : big)
        select(section.Id);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[1] : "";
    try {
        if (command == "build" && argc == 4)
            return Build(argv[2], std::atoi(argv[3]));
        if (command == "fill" && argc == 3)
            return Fill(argv[2]);
        if (command == "sql" && argc == 3)
            return PrintSql(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench-tree-fill build <database> <sections> | fill <database> | sql <database>\n");
    return 2;
}
