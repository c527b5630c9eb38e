#pragma once
// Temporary folders and course databases for the course-store tests.

#include "foundation/tests/support/TempFolder.h"

#include <filesystem>
#include <string>

using Tamrovel::Testing::CTempFolder;

// The empty course database the build lays into the program folder.
std::filesystem::path ShippedCourseDatabase();
// A copy of it at folder/KTCourse.mdb.
std::filesystem::path CopyEmptyCourseDatabase(const std::filesystem::path& folder);

// The bytes of a file ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);
// Writes the file whole, making its folder; throws when it cannot.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
