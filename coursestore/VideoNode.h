#pragma once
// Video sections: the recorder's project file in the video folder, one recording by the lecture
// recorder, and the recording's command texts read back for the preview.

#include "coursestore/CourseInfo.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class IUserPrompt;

// Name of the project file the recorder opens in a video folder.
inline constexpr const char* RecorderProjectName = "Template.prj";

// Creates (or empties) the project file and writes [Project] Name "Template" and the course's
// [Course] Name and TeacherName. False when the file cannot be written.
bool WriteRecorderProject(const std::filesystem::path& path, const CourseInfo& course);

// The recorder program below the program folder: Capture/LectureCapture, else LectureCapture
// beside the programs.
std::filesystem::path GetRecorderPath(const std::filesystem::path& appFolder);

// Writes the project (when isNew), runs the recorder on it and waits for it to end, keeping the
// prompt's windows alive. True when the video folder then holds an ".asf" file. Failures to
// write the project or to start the recorder are shown through the prompt.
bool CreateVideoCourseware(const std::filesystem::path& videoFolder, bool isNew, const CourseInfo& course,
                           const std::filesystem::path& appFolder, IUserPrompt* prompt,
                           std::chrono::hours timeLimit = std::chrono::hours(8));

// Appends the main commands and the pointer commands of the recording's CourseInfo/s.esf, in
// file order. A missing or damaged file is shown through the prompt (caption "错误信息") and
// gives false.
bool ReadVideoScript(const std::filesystem::path& videoFolder, std::vector<std::string>& commands,
                     std::vector<std::string>& pointerCommands, IUserPrompt* prompt);
