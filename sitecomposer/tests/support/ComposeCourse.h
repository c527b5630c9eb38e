#pragma once
// Courses built in a test and composed into a site: a course folder with its project file and
// database, sections added with their files, the HTML composer run under a recording callback.

#include "sitecomposer/BookCompiler.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseInfo.h"
// ReadBytes and WriteBytes come from the course store's test kit.
#include "coursestore/tests/support/TempCourse.h"
#include "foundation/ThreadCallBackBasic.h"
#include "foundation/tests/support/TempFolder.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Tamrovel::Testing::CTempFolder;

std::filesystem::path ShippedTemplatesFolder();
std::filesystem::path SourceFolder();

// Status reports of a composer, and a cancel asked after a given number of them.
class CRecordingCallBack : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    void OnStatus(const std::string& text, int position) override;
    std::vector<std::pair<std::string, int>> Reports() const;
    // Asks for a cancel once the report matches.
    std::function<bool(const std::string& text, int position)> cancelWhen;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_reports;
};

struct SectionSpec {
    SectionSpec(int parent, std::string title, int type = -1, std::string path = "", bool pathNull = false,
                int openType = 0, std::string fileName = "", std::string comment = "", double size = 0,
                std::string time = "2026-09-01 08:05:00")
        : Parent(parent),
          Title(std::move(title)),
          Type(type),
          Path(std::move(path)),
          PathNull(pathNull),
          OpenType(openType),
          FileName(std::move(fileName)),
          Comment(std::move(comment)),
          Size(size),
          Time(std::move(time))
    {
    }

    int Parent;
    std::string Title;
    int Type;
    std::string Path;  // stored form, "\" separators; with PathNull the column is NULL
    bool PathNull;
    int OpenType;
    std::string FileName;
    std::string Comment;
    double Size;
    std::string Time;
};

class CCourseBuilder {
public:
    static constexpr int Province = 11;
    static constexpr const char* School = "示范大学";

    // A course folder <parent>/<folderName> with <projectName>.ktp and an empty database whose
    // titles are enciphered for the school.
    CCourseBuilder(const std::filesystem::path& parent, const std::string& folderName, const CourseInfo& info,
                   const std::string& templateName = "简约蓝", const std::string& projectName = "",
                   const std::string& school = School);
    int Add(const SectionSpec& spec);
    // Damage as a broken or foreign database holds it: a stored title as given, a parent link.
    void SetStoredTitle(int id, const std::string& stored);
    void SetParent(int id, int parentId);
    // A file of the section folders (relative to NodeResource, "/" separators).
    void AddFile(const std::string& relative, const std::string& bytes);
    const std::filesystem::path& ProjectPath() const { return m_project; }
    std::filesystem::path NodeResource() const;
    CBookDatabase& Database() { return *m_database; }
    void Close() { m_database->Close(); }

private:
    std::filesystem::path m_project;
    std::unique_ptr<CBookDatabase> m_database;
};

struct ComposeResult {
    int State = -1;
    std::string Error;
    ComposeProblems Problems;
};

// Runs the HTML composer over the project into target with the shipped templates, for the
// settings' school.
ComposeResult ComposeHtmlSite(const std::filesystem::path& project, const std::filesystem::path& target,
                              CRecordingCallBack* callback = nullptr, const std::string& school = CCourseBuilder::School);
