/*
 * Test helpers for the converter tests: fresh scratch folders under the build directory, raw file
 * reads and writes, and an old-style course project with its INI file and upload tree. They also
 * make a new-style course from the program's SysData, open its book database and build TextBook
 * rows. Failures are reported with ADD_FAILURE, so the test goes on instead of aborting.
 */
#include "LegacyFixture.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/FolderOps.h"
#include "foundation/TextFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace ConvertersTest {

// Deletes and recreates the folder, so each test starts from an empty one.
fs::path MakeTestFolder(const std::string& name)
{
    const fs::path folder = fs::path(SUITE_BINARY_DIR) / "converters-tests" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

// A file that cannot be opened yields an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Id line is written only for a positive courseId; the INI text is saved in CP936, and the
// DataBase and Upload_Book folders are created empty.
fs::path MakeLegacyProject(const fs::path& folder, const std::string& courseName, const std::string& teacherName,
                           long courseId)
{
    std::string ini = "[Course]\n";
    if (courseId > 0)
        ini += "Id=" + std::to_string(courseId) + "\n";
    ini += "Name=" + courseName + "\nTeacherName=" + teacherName + "\n";
    const fs::path project = folder / "course.ktp";
    fs::create_directories(folder / "Data" / "DataBase");
    fs::create_directories(folder / "Data" / "Courseware" / "Upload_Book");
    Tamrovel::File::WriteCp936TextFile(project, ini);
    return project;
}

// Files of old item oldId go under Upload_Book/N<oldId>; e.g. oldId 7 and "a/b.txt" give
// Upload_Book/N7/a/b.txt.
void AddUploadFile(const fs::path& projectFolder, int oldId, const std::string& relative, const std::string& bytes)
{
    WriteBytes(projectFolder / "Data" / "Courseware" / "Upload_Book" / ("N" + std::to_string(oldId)) / relative, bytes);
}

// Copies the SysData Data tree into the folder, then writes course.ktp with the given id, name and
// teacher.
fs::path MakeCourse(const fs::path& folder, long courseId, const std::string& name, const std::string& teacher)
{
    Tamrovel::File::CopyFolder(fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Data", folder / "Data", true);
    CCourseProjectFile file;
    file.SetFileName(folder / "course.ktp");
    file.SetCourseInfo({courseId, name, teacher});
    if (!file.Write())
        ADD_FAILURE() << file.GetLastError();
    return folder / "course.ktp";
}

// The province and school name come from the Converter settings in the program folder; the
// database is returned even when Open fails, after the failure is recorded.
std::unique_ptr<CBookDatabase> OpenCourseDatabase(const fs::path& database, long courseId)
{
    const CAppInfo settings(fs::path(SUITE_PROGRAM_DIR) / "Converter");
    auto opened = std::make_unique<CBookDatabase>(database, settings.GetProvince(), settings.GetSchoolName(), courseId);
    if (!opened->Open())
        ADD_FAILURE() << opened->GetLastError();
    return opened;
}

TextBookRow Row(int id, int parent, int order, const std::string& name, int kind, const std::string& savePath,
                const std::string& content)
{
    TextBookRow row;
    row.FileId = id;
    row.FolderId = parent;
    row.Order = order;
    row.Name = name;
    row.ContentType = kind;
    row.SavePath = savePath;
    row.Content = content;
    return row;
}

// Three chained rows with ContentType -1: the school as item 1, item 2 under 1, and item 3 under
// 2.
std::vector<TextBookRow> FixedRows(const std::string& school)
{
    return {Row(1, 0, 1, school, -1), Row(2, 1, 1, "课程", -1), Row(3, 2, 1, "教师", -1)};
}

}  // namespace ConvertersTest
