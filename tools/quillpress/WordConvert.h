#pragma once
// The web page becomes a Word document (.doc, Word 97) through LibreOffice run headless with a
// private profile in which macros never run, and a time limit (desktop/OfficeRun.h). The
// document replaces the target only when complete: a failure leaves the old file as it was.

#include "desktop/OfficeRun.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace Tamrovel::Quillpress {

// False with error (a text for the teacher) when LibreOffice (officeProgram: a name searched in
// PATH, or a path) is missing, the conversion failed or ran out of time, or the target could not
// be written.
bool ConvertHtmlToWord(const std::filesystem::path& html, const std::filesystem::path& target,
                       const std::string& officeProgram, std::chrono::seconds limit, std::string& error);

}  // namespace Tamrovel::Quillpress
