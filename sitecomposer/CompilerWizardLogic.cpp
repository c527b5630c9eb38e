/*
 * Reads the course project in use again on every call to give the wizard its course name and
 * remembered target folder, and writes that folder back into the course's projects. It also picks
 * the shown pages and the exit status from the parsed argument. Nothing read from a project is
 * cached, so GetCourseName, GetLastDir, SaveLastDir and ProjectsPath each read the file anew.
 */
#include "sitecomposer/CompilerWizardLogic.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/FolderOps.h"

namespace fs = std::filesystem;

CCompilerWizardLogic::CCompilerWizardLogic(ComposeCommandLine commandLine, fs::path programFolder, fs::path projectsFolder)
    : m_commandLine(std::move(commandLine)),
      m_programFolder(std::move(programFolder)),
      m_projectsFolder(std::move(projectsFolder))
{
}

fs::path CCompilerWizardLogic::GetProjectInUse() const
{
    // The course project wins when both are set; when neither is set the path is empty and the
    // readers below give "".
    return fs::path(m_commandLine.m_strBookProject.empty() ? m_commandLine.m_strApplyProject
                                                           : m_commandLine.m_strBookProject);
}

std::string CCompilerWizardLogic::GetCourseName() const
{
    CCourseProjectFile project;
    if (!project.SetFileName(GetProjectInUse()))
        return {};
    project.Read();
    return project.GetCourseInfo().Name;
}

std::string CCompilerWizardLogic::GetLastDir() const
{
    CCourseProjectFile project;
    if (!project.SetFileName(GetProjectInUse()))
        return {};
    project.Read();
    return project.GetLastDir();
}

bool CCompilerWizardLogic::SaveLastDir(const std::string& dir) const
{
    // The course folder is taken as two levels above the project file, where both site folders
    // sit.
    const fs::path courseRoot = GetProjectInUse().parent_path().parent_path();
    const std::string name = GetCourseName();
    // The name comes from the project file; it names files of this course folder only.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return true;
    // Both names come from the course name, so a project file named otherwise still reaches its
    // sibling.
    const fs::path projects[] = {
        courseRoot / std::string(CCourseFolder::CourseSiteFolderName) / (name + ".ktp"),
        courseRoot / std::string(CCourseFolder::ApplicationSiteFolderName) / (name + ".dcp"),
    };
    for (const fs::path& path : projects) {
        // A missing project is passed over; the result stays true.
        if (!Tamrovel::File::IsFile(path))
            continue;
        CCourseProjectFile project;
        project.SetFileName(path);
        project.Read();
        if (project.SetLastDir(dir))
            project.Write();
    }
    return true;
}

std::vector<CCompilerWizardLogic::PageId> CCompilerWizardLogic::ShownPages() const
{
    // An application-website project decides first, whatever the mode holds.
    if (!m_commandLine.m_strApplyProject.empty())
        return {PageApplySetting, PageSelectDestDir, PageProgress, PageFinish};
    if (m_commandLine.m_nMode == ComposeCommandLine::ModeHtmlSite)
        return {PageBookHtmlSetting, PageSelectDestDir, PageProgress, PageFinish};
    // A classroom package run has no settings page.
    return {PageSelectDestDir, PageProgress, PageFinish};
}

fs::path CCompilerWizardLogic::ProjectsPath(const std::string& sub, const std::string& file) const
{
    const std::string name = GetCourseName();
    // With an unreadable course the name is "", and the path starts at the projects folder itself.
    fs::path path = m_projectsFolder / name;
    if (!sub.empty())
        path /= sub;
    if (!file.empty())
        path /= file;
    return path;
}

bool ReadProjectCourseName(const fs::path& path, std::string& name)
{
    CCourseProjectFile project;
    if (!project.SetFileName(path) || !project.Read())
        return false;
    name = project.GetCourseInfo().Name;
    return true;
}

ComposeExitStatus CCompilerWizardLogic::ExitStatusOf(bool finished, bool succeeded)
{
    // An unfinished wizard counts as cancelled whatever succeeded says.
    if (!finished)
        return ExitCancelled;
    return succeeded ? ExitSucceeded : ExitFailed;
}
