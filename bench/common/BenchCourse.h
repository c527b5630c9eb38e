#pragma once
// Pieces the benchmark helpers share: a callback that times the steps of a composition, and a
// generated course's project, database and section resources.

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/CourseInfo.h"
#include "foundation/ThreadCallBackBasic.h"

#include <chrono>
#include <filesystem>
#include <string>

// Prints the time of each step with BENCH_STEPS set.
class CQuietCallBack : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    void OnStatus(const std::string& text, int position) override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The project file with that template and the course's folders, with a copy of the program
// folder's empty course database; false when the project file cannot be written.
bool MakeBenchCourse(const std::filesystem::path& project, const CourseInfo& info, const std::string& templateName);

// One megabyte of reproducible random bytes.
std::string RandomBlock();

// A section's folder: Content.htm holding that page, and res/pic.bin of that many bytes made of block.
void WriteBenchSection(const std::filesystem::path& node, const std::string& page, const std::string& block,
                       long long bytes);

// What a helper's section objects need of a course folder (<course>/Data/...): its database opened
// (the helper exits with a message when it cannot), settings of their own and no prompt.
class CBenchCourseContext : public ICourseContext {
public:
    explicit CBenchCourseContext(const std::filesystem::path& course);
    CBookDatabase& GetDatabase() override { return m_database; }
    std::filesystem::path GetNodeResourceFolder() const override { return m_nodeResource; }
    std::string GetTemplateName() const override { return ""; }
    CourseInfo GetCourseInfo() const override { return {1, "bench", "bench"}; }
    CAppInfo& GetAppInfo() override { return m_appInfo; }
    IUserPrompt* GetPrompt() override { return nullptr; }
    void PostNodeFolderChanged(int) override {}

private:
    CAppInfo m_appInfo;
    std::filesystem::path m_nodeResource;
    CBookDatabase m_database;
};
