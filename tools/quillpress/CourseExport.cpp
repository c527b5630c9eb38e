/*
 * Reads the project file for the course's name and id, then reads its section tree from the course
 * database in the course folder and builds one HTML page from it. The page is written to a scratch
 * folder and handed to the LibreOffice conversion, which writes the target. ExportCourse stops at
 * the first failing stage and returns false, with the reason in error. Warnings collect what the
 * page leaves out.
 */
#include "CourseExport.h"

#include "CourseHtml.h"
#include "WordConvert.h"

#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/WordDocument.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"

namespace fs = std::filesystem;

namespace Tamrovel::Quillpress {

fs::path DefaultTarget(const fs::path& projectFile)
{
    CCourseProjectFile project;
    project.SetFileName(projectFile);
    // A project file that cannot be read gives an empty course name here instead of a failure.
    return DefaultWordDocumentPath(projectFile, project.Read() ? project.GetCourseInfo().Name : std::string());
}

bool ExportCourse(const fs::path& projectFile, const fs::path& target, const ExportSettings& settings,
                  std::vector<std::string>& warnings, std::string& error)
{
    CCourseProjectFile project;
    if (!project.SetFileName(projectFile) || !project.Read()) {
        error = "无法读取课程项目文件 " + projectFile.string() + " ！";
        return false;
    }
    const CourseInfo course = project.GetCourseInfo();
    const CCourseFolder folder(projectFile);
    std::string html;
    // An exception from reading the tree or building the page ends the export, and its message
    // becomes error.
    try {
        CCourseTreeReader reader(folder.GetDatabasePath(), settings.Province, settings.SchoolName, course.Id);
        reader.Open();
        const std::vector<CourseSection> sections = ReadCourseSections(reader, warnings);
        reader.Close();
        html = MakeCourseHtml(course.Name, sections, folder.GetNodeResourceFolder(), warnings);
    } catch (const std::exception& failed) {
        error = failed.what();
        return false;
    }
    // work stays in scope until ConvertHtmlToWord returns, so the page is still there while
    // LibreOffice reads it.
    const File::CTemporaryFolder work(File::ScratchTargetFor("quillpress-page"), std::nothrow);
    if (!work.IsValid()) {
        error = "无法创建临时文件夹，无法导出 Word 文件。";
        return false;
    }
    const fs::path page = work.Path() / "course.html";
    try {
        File::WriteWholeFile(page, html, File::CAtomicFile::Flush::No);
    } catch (const CException& failed) {
        error = failed.Message();
        return false;
    }
    return ConvertHtmlToWord(page, target, settings.OfficeProgram, settings.TimeLimit, error);
}

}  // namespace Tamrovel::Quillpress
