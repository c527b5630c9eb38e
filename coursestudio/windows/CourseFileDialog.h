#pragma once
// The open-file dialog for a course file ("课程文件 (*.ktp)"), starting in the projects folder (made
// again when it went missing).

#include <filesystem>

class wxWindow;

// The chosen file, or an empty path when cancelled.
std::filesystem::path ChooseCourseFile(wxWindow* parent, const std::filesystem::path& projectsFolder);
