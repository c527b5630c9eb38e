#pragma once
// A course for the tree tests, in a temporary folder: a program folder of its own (AppInfo.ini,
// the shipped site templates and Office templates), the course's database opened, and answers
// to the section objects' questions. Made empty (the three fixed rows), or as a copy of the
// build's sample course.

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/NodeFile.h"
#include "coursestore/UserPrompt.h"
#include "foundation/tests/support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CTreeCourse : public ICourseContext, public IUserPrompt {
public:
    // An empty course "物理" of 王老师 at 砚湖大学, template 简约蓝.
    CTreeCourse();
    // A copy of the sample course of the program folder (数据结构 of 李明).
    static std::unique_ptr<CTreeCourse> SampleCourse();

    CBookDatabase& GetDatabase() override { return *m_database; }
    std::filesystem::path GetNodeResourceFolder() const override { return m_nodeResource; }
    std::string GetTemplateName() const override { return m_templateName; }
    CourseInfo GetCourseInfo() const override { return m_info; }
    CAppInfo& GetAppInfo() override { return *m_appInfo; }
    IUserPrompt* GetPrompt() override { return this; }
    void PostNodeFolderChanged(int) override {}

    // Imports take their stored answers; messages are kept.
    bool QueryYesNoAll(const std::string&, bool& always) override;
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon) override;

    // A section added under the parent's row with its folder; its Id.
    int Add(int parentId, const std::string& title);
    // The titles of the children of a row, in Index order.
    std::vector<std::string> ChildTitles(int parentId);
    // [Index] of a row.
    int IndexOf(int id);

    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    std::vector<std::pair<std::string, std::string>> messages;

private:
    struct ProgramOnly {};
    explicit CTreeCourse(ProgramOnly);
    void OpenDatabase(const std::filesystem::path& database, const CAppInfo& keySettings);

    Tamrovel::Testing::CTempFolder m_folder;
    CourseInfo m_info{7, "物理", "王老师"};
    std::string m_templateName = "简约蓝";
    std::filesystem::path m_nodeResource;
    std::unique_ptr<CAppInfo> m_appInfo;
    std::unique_ptr<CBookDatabase> m_database;
};
