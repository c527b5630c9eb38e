#pragma once
// Temporary folders and course databases for the course-store tests.

#include "desktop/tests/support/TestFiles.h"

#include <filesystem>
#include <map>
#include <string>

// The empty course database the build lays into the program folder.
std::filesystem::path ShippedCourseDatabase();
// A copy of it at folder/KTCourse.mdb.
std::filesystem::path CopyEmptyCourseDatabase(const std::filesystem::path& folder);

// Every path below the folder (relative to it) with its bytes; folders hold none.
std::map<std::string, std::string> ReadTree(const std::filesystem::path& folder);
