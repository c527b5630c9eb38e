/*
 * Builds courses for tests and runs the HTML composer over them. CCourseBuilder lays out the
 * course folder, copies the shipped empty database, writes the project file and keeps a
 * CBookDatabase open. Each row edit the editing API cannot make closes that database, writes the
 * row through BookRowWriter, then reopens it. CRecordingCallBack keeps every status report under a
 * mutex, so Reports can be read while reports still arrive, and can ask for a cancel on a chosen
 * report.
 */
#include "ComposeCourse.h"

#include "coursestore/tests/support/BookRowWriter.h"

#include "sitecomposer/BookHtmlCompiler.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

fs::path ShippedTemplatesFolder()
{
    return fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Templates";
}

fs::path SourceFolder()
{
    return fs::path(SUITE_SOURCE_DIR);
}

void CRecordingCallBack::OnStatus(const std::string& text, int position)
{
    // The lock also covers the cancel check, so cancelWhen sees one report at a time.
    std::lock_guard lock(m_mutex);
    m_reports.emplace_back(text, position);
    // With no cancelWhen set, reports are only recorded.
    if (cancelWhen && cancelWhen(text, position))
        Cancel();
}

std::vector<std::pair<std::string, int>> CRecordingCallBack::Reports() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller never shares the live list.
    return m_reports;
}

CCourseBuilder::CCourseBuilder(const fs::path& parent, const std::string& folderName, const CourseInfo& info,
                               const std::string& templateName, const std::string& projectName, const std::string& school)
{
    const fs::path folder = parent / folderName;
    // An empty projectName names the project after the course: a course "Maths" gives
    // <parent>/<folderName>/Maths.ktp.
    m_project = folder / ((projectName.empty() ? info.Name : projectName) + ".ktp");
    const CCourseFolder course(m_project);
    fs::create_directories(course.GetNodeResourceFolder());
    fs::create_directories(course.GetDatabasePath().parent_path());
    // copy_file with default options fails when the target exists, so each builder needs a fresh
    // folder.
    fs::copy_file(fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Data" / "DataBase" / "KTCourse.mdb",
                  course.GetDatabasePath());
    CCourseProjectFile project;
    project.SetFileName(m_project);
    project.SetCourseInfo(info);
    project.SetTemplateName(templateName);
    // Failures are recorded with ADD_FAILURE instead of stopping, so construction finishes and the
    // test goes on to report more.
    if (!project.Write())
        ADD_FAILURE() << project.GetLastError();
    m_database = std::make_unique<CBookDatabase>(course.GetDatabasePath(), Province, school, info.Id);
    if (!m_database->Open() || !m_database->SetFixedTitles(school, info.Name, info.TeacherName))
        ADD_FAILURE() << m_database->GetLastError();
}

int CCourseBuilder::Add(const SectionSpec& spec)
{
    const int id = m_database->AddNode(spec.Parent, spec.Title);
    // An id of 3 or less counts as a failed add, reported with the database's error text.
    EXPECT_GT(id, 3) << m_database->GetLastError();
    // Content is set only when the spec gives a type or a path; the defaults (-1 and "") leave the
    // section without content.
    if (spec.Type != -1 || !spec.Path.empty()) {
        EXPECT_TRUE(m_database->SetNodeContent(id, spec.Type, spec.Path, spec.OpenType, spec.FileName, spec.Comment));
    }
    EXPECT_TRUE(m_database->SetSize(id, spec.Size));
    // The time and a NULL path are what the editing API never writes.
    m_database->Close();
    BookRowWriter::SetTimeAndPath(m_database->GetDatabasePath(), id, spec.Time,
                                  spec.PathNull ? std::nullopt : std::optional<std::string>(spec.Path));
    m_database->Open();
    return id;
}

void CCourseBuilder::SetStoredTitle(int id, const std::string& stored)
{
    // The same close, write and reopen order as in Add.
    m_database->Close();
    BookRowWriter::SetStoredTitle(m_database->GetDatabasePath(), id, stored);
    m_database->Open();
}

void CCourseBuilder::SetParent(int id, int parentId)
{
    m_database->Close();
    BookRowWriter::SetParent(m_database->GetDatabasePath(), id, parentId);
    m_database->Open();
}

void CCourseBuilder::AddFile(const std::string& relative, const std::string& bytes)
{
    WriteBytes(NodeResource() / relative, bytes);
}

fs::path CCourseBuilder::NodeResource() const
{
    return CCourseFolder(m_project).GetNodeResourceFolder();
}

ComposeResult ComposeHtmlSite(const fs::path& project, const fs::path& target, CRecordingCallBack* callback,
                              const std::string& school)
{
    CRecordingCallBack own;
    HtmlSiteResult site = ComposeHtmlCourseSite(
        {project, target, CCourseBuilder::Province, school, ShippedTemplatesFolder()}, callback ? callback : &own);
    // Only the state, the error text and the problems of the site result are kept.
    return {site.State, std::move(site.ErrorText), std::move(site.Problems)};
}
