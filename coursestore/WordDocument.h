#pragma once
// The Word document a course is exported to unless the teacher names another. Quillpress, started
// with the project file alone, writes it there, and Voduzadoroz proposes the same file.

#include <filesystem>
#include <string_view>

namespace Tamrovel {

// "<course name>.doc" in the project file's folder; "<project file name>.doc" there when the course
// name is no usable file name.
std::filesystem::path DefaultWordDocumentPath(const std::filesystem::path& projectFile, std::string_view courseName);

}  // namespace Tamrovel
