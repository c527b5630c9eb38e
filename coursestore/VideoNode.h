#pragma once
// Video sections: the recorder's project file in the video folder, one recording by the lecture
// recorder, and the recording's command texts read back for the preview.

#include "coursestore/CourseInfo.h"

#include "foundation/Exception.h"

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

// The stream the recorder's encoder writes while it records; stamping turns it into the final
// stream and deletes it.
inline constexpr const char* RecorderRawStreamName = "Original.asf";

// How a run of the recorder ended.
enum class RecorderRun {
    Recorded,     // the video folder holds a recording (HoldsRecording)
    NotRecorded,  // the teacher closed the recorder (its exit status 2) before a recording was made
    Failed,       // the project not written, the recorder not started, not ended in time, or ended
                  // otherwise without a recording
};

// Writes the project (when isNew), runs the recorder on it and waits for it to end, keeping the
// prompt's windows alive. Failures to write the project, to start the recorder or to see it end in
// time are shown through the prompt. A lock given is held by the recorder too (its descriptor 3),
// so that it stays held while the recorder runs, whatever becomes of this program.
RecorderRun CreateVideoCourseware(const std::filesystem::path& videoFolder, bool isNew, const CourseInfo& course,
                                  const std::filesystem::path& appFolder, IUserPrompt* prompt,
                                  std::chrono::hours timeLimit = std::chrono::hours(8), int recorderLock = -1);

// The teacher closed the recorder without a recording: nothing failed, and the section keeps what
// it held. The text says so.
class CNothingRecordedException : public Tamrovel::CRunException {
public:
    CNothingRecordedException();
};

// A finished recording: an ".asf" stream other than the raw one, not empty. The recorder's
// encoder makes its raw stream as soon as it is set up, so a recorder closed without a recording
// leaves one behind.
bool HoldsRecording(const std::filesystem::path& videoFolder);
// The raw stream of a recording cut short (its recorder ended before stamping), not empty.
bool HoldsRawStream(const std::filesystem::path& videoFolder);

// Appends the main commands and the pointer commands of the recording's CourseInfo/s.esf, in
// file order. A missing or damaged file is shown through the prompt (caption "错误信息") and
// gives false.
bool ReadVideoScript(const std::filesystem::path& videoFolder, std::vector<std::string>& commands,
                     std::vector<std::string>& pointerCommands, IUserPrompt* prompt);
