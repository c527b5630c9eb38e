#pragma once
// A course in a temporary folder for the section-content tests: a program folder of its own
// (AppInfo.ini, SysData with the test site templates and the shipped Office templates), the
// empty course database opened, and a prompt whose answers the test sets.

#include "TempCourse.h"
#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/NodeFile.h"
#include "coursestore/UserPrompt.h"

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CTestCourse : public ICourseContext, public IUserPrompt {
public:
    // Template "蓝天" of the fixtures; AppInfo.ini may preset [SysInfo] keys ("Key=Value" lines).
    explicit CTestCourse(const std::string& sysInfoLines = "");

    CBookDatabase& GetDatabase() override { return *m_database; }
    std::filesystem::path GetNodeResourceFolder() const override { return m_nodeResource; }
    std::string GetTemplateName() const override { return m_templateName; }
    CourseInfo GetCourseInfo() const override { return m_info; }
    CAppInfo& GetAppInfo() override { return *m_appInfo; }
    IUserPrompt* GetPrompt() override { return m_withPrompt ? this : nullptr; }
    void PostNodeFolderChanged(int nodeId) override;

    bool QueryYesNoAll(const std::string& question, bool& always) override;
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) override;

    // The root of the section tree (row 3).
    CNodeFile Root() { return CNodeFile(*this, CBookDatabase::RootId, "teacher", NodeContentNone); }
    // Ids posted by folder watches so far, then forgotten.
    std::set<int> TakeChangedNodes();

    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    std::filesystem::path operator/(const std::string& name) const { return m_folder / name; }

    // Answers for QueryYesNoAll, taken in order (no answer left: "no").
    struct Answer {
        bool yes;
        bool always;
    };
    std::deque<Answer> answers;
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    CourseInfo m_info{7, "物理", "王老师"};
    std::string m_templateName = "蓝天";
    bool m_withPrompt = true;

private:
    CTempFolder m_folder;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_nodeResource;
    std::unique_ptr<CAppInfo> m_appInfo;
    std::unique_ptr<CBookDatabase> m_database;
    std::mutex m_mutex;
    std::set<int> m_changed;
};
