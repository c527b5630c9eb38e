/*
 * Runs the lecture recorder for a video section and looks at its folder afterwards.
 * CreateVideoCourseware writes the project through WriteRecorderProject when the section is new,
 * starts the program GetRecorderPath finds with the project as its one argument, waits while
 * pumping the prompt, and settles the outcome by HoldsRecording before looking at the exit status.
 * HoldsRecording and HoldsRawStream share HoldsStream and differ only in the name test. Failures
 * reach the user only through Report or ReadVideoScript's own message.
 */
#include "coursestore/VideoNode.h"

#include "desktop/ChildProcess.h"
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/UserPrompt.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

namespace fs = std::filesystem;

namespace {

// With no prompt a failure is silent; the caller still learns of it from the return value.
void Report(IUserPrompt* prompt, const std::string& text)
{
    if (prompt)
        prompt->ShowMessage(text, "错误", Tamrovel::MessageIcon::Error);
}

// Whether the folder holds a stream, not empty, that the test accepts by its name.
bool HoldsStream(const fs::path& folder, bool (*named)(const std::string& name))
{
    std::error_code ec;
    // An iteration error ends the loop, so a missing or unreadable folder counts as holding no
    // stream.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // symlink_status keeps a link out even when it points at a stream; the extension is
        // compared without case, and a size that cannot be read rejects the entry.
        if (fs::is_regular_file(it->symlink_status(sec)) &&
            Tamrovel::EqualsNoCase(it->path().extension().string(), ".asf") && named(it->path().filename().string()) &&
            it->file_size(sec) > 0 && !sec)
            return true;
    }
    return false;
}

bool IsRawStreamName(const std::string& name)
{
    // Case is ignored, so "ORIGINAL.ASF" is the raw stream too.
    return Tamrovel::EqualsNoCase(name, RecorderRawStreamName);
}

}  // namespace

bool HoldsRecording(const fs::path& videoFolder)
{
    return HoldsStream(videoFolder, [](const std::string& name) { return !IsRawStreamName(name); });
}

bool HoldsRawStream(const fs::path& videoFolder)
{
    return HoldsStream(videoFolder, IsRawStreamName);
}

bool WriteRecorderProject(const fs::path& path, const CourseInfo& course)
{
    try {
        // Emptying the file first leaves only these three keys, whatever an earlier project held;
        // any exception from the file or the ini gives false.
        Tamrovel::File::WriteWholeFile(path, "");
        const Tamrovel::CIniFile project(path);
        project.WriteIniValue("Project", "Name", "Template");
        project.WriteIniValue("Course", "Name", course.Name);
        project.WriteIniValue("Course", "TeacherName", course.TeacherName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

fs::path GetRecorderPath(const fs::path& appFolder)
{
    const fs::path inCapture = appFolder / "Capture" / "LectureCapture";
    // The fallback is returned unchecked; a missing program shows as a failed start.
    return Tamrovel::File::IsFile(inCapture) ? inCapture : appFolder / "LectureCapture";
}

CNothingRecordedException::CNothingRecordedException()
    : CRunException("视频录制工具已关闭，没有录制新的视频；栏目原有的内容没有改变。")
{
}

RecorderRun CreateVideoCourseware(const fs::path& videoFolder, bool isNew, const CourseInfo& course,
                                  const fs::path& appFolder, IUserPrompt* prompt, std::chrono::hours timeLimit,
                                  int recorderLock)
{
    const fs::path project = videoFolder / RecorderProjectName;
    if (isNew && !WriteRecorderProject(project, course)) {
        Report(prompt, "创建视频课件文件失败！");
        return RecorderRun::Failed;
    }
    Tamrovel::CChildProcess recorder;
    if (!recorder.Start({GetRecorderPath(appFolder).string(), project.string()}, {}, recorderLock)) {
        Report(prompt, "启动视频录制工具失败！");
        return RecorderRun::Failed;
    }
    int exitCode = 0;
    // False means the time limit passed; the pump runs only when a prompt was given.
    if (!recorder.Wait(timeLimit, exitCode, [prompt] {
            if (prompt)
                prompt->PumpWhileWaiting();
        })) {
        // With the default limit of 8 hours the text reads "视频录制工具在8小时内没有结束，已被终止。".
        Report(prompt, Tamrovel::FormatText("视频录制工具在%ld小时内没有结束，已被终止。",
                                            static_cast<long>(timeLimit.count())));
        return RecorderRun::Failed;
    }
    // A recording counts whatever the exit status; without one, status 2 is NotRecorded and any
    // other status is Failed.
    if (HoldsRecording(videoFolder))
        return RecorderRun::Recorded;
    // The suite's programs end with status 2 when the user cancelled.
    return exitCode == 2 ? RecorderRun::NotRecorded : RecorderRun::Failed;
}

bool ReadVideoScript(const fs::path& videoFolder, std::vector<std::string>& commands,
                     std::vector<std::string>& pointerCommands, IUserPrompt* prompt)
{
    // Reading into local lists leaves the caller's vectors untouched when the read fails; only
    // CException is caught here.
    std::vector<std::string> mainList, pointerList;
    try {
        Tamrovel::CEncodedScriptReader::Read(videoFolder, mainList, pointerList);
    } catch (const Tamrovel::CException& error) {
        if (prompt)
            prompt->ShowMessage(error.what(), "错误信息", Tamrovel::MessageIcon::Error);
        return false;
    }
    // The lists are appended to what the caller already holds, not put in its place.
    commands.insert(commands.end(), mainList.begin(), mainList.end());
    pointerCommands.insert(pointerCommands.end(), pointerList.begin(), pointerList.end());
    return true;
}
