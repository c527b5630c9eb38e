#pragma once
// Fixtures of the converters' tests: fresh folders, 2.5-layout projects and the rows of their
// section table.

#include "converters/TextBookRow.h"

#include "coursestore/BookDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ConvertersTest {

// A fresh, empty folder below the build folder.
std::filesystem::path MakeTestFolder(const std::string& name);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

// The project file (CP936 INI with [Course] Name and TeacherName, Id when given) of a 2.5 project
// in folder, named <name>.ktp; the Data folders are made empty. Returns the project file's path.
std::filesystem::path MakeLegacyProject(const std::filesystem::path& folder, const std::string& courseName,
                                        const std::string& teacherName, long courseId = 0);
// A file in the 2.5 section folder Upload_Book/N<id>.
void AddUploadFile(const std::filesystem::path& projectFolder, int oldId, const std::string& relative,
                   const std::string& bytes);

// A current course made from the program folder's empty course: <folder>/course.ktp and Data.
std::filesystem::path MakeCourse(const std::filesystem::path& folder, long courseId, const std::string& name,
                                 const std::string& teacher);
// The course's database opened with the course's title key (the program folder's settings).
std::unique_ptr<CBookDatabase> OpenCourseDatabase(const std::filesystem::path& database, long courseId);

TextBookRow Row(int id, int parent, int order, const std::string& name, int kind, const std::string& savePath = "",
                const std::string& content = "");

// The fixed rows 1 to 3 of a 2.5 table, row 1 titled school.
std::vector<TextBookRow> FixedRows(const std::string& school);

}  // namespace ConvertersTest
