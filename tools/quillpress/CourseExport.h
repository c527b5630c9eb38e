#pragma once
// Quillpress's job: the course of a project file (.dcp, or .ktp) as one web page (CourseHtml.h),
// made a Word document by LibreOffice (WordConvert.h) at the target.

#include "WordConvert.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel::Quillpress {

struct ExportSettings {
    // The school settings that make the course's title key.
    int Province = 0;
    std::string SchoolName;
    std::string OfficeProgram = DefaultOfficeProgram;
    std::chrono::seconds TimeLimit{600};
};

// The course's default Word document (coursestore/WordDocument.h).
std::filesystem::path DefaultTarget(const std::filesystem::path& projectFile);

// False with error (a text for the teacher) when the course cannot be read or the document not
// made; the target then keeps what it held. What the document leaves out is added to warnings.
bool ExportCourse(const std::filesystem::path& projectFile, const std::filesystem::path& target,
                  const ExportSettings& settings, std::vector<std::string>& warnings, std::string& error);

}  // namespace Tamrovel::Quillpress
