#pragma once
// One lecture recording's project: its settings, the project file "<ProjectName>.prj" (INI text,
// CP936) that keeps them, and the fixed layout of the project folder the results go into.
// Texts are UTF-8; ProjectFolder and PPTFile are paths of this system.

#include "lecturecapture/CommonFunction.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace Tamrovel::Recorder {

class CProjectSetting {
public:
    std::string ProjectName;
    std::string ProjectFolder;
    std::string CourseName;
    std::string TeacherName;
    std::string CourseDescription;
    std::string PPTFile;
    time_t PPTFileLastModified = 0;
    bool UseVideo = true;
    bool UseAudio = true;
    bool FileAsVideoInput = false;
    bool FileAsAudioInput = false;
    std::string VideoDevice;
    std::string AudioDevice;
    std::string ProfileName = kDefaultProfileName;
    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Rating;
    std::string Description;
    std::string sOutputStreamFile;

    static constexpr const char* kDefaultProfileName = "Windows Media Video 8 for Dial-up Modems or LAN (28.8 to 100 Kbps)";
    static constexpr const char* kDefaultVideoDevice = "(默认的视频设备)";
    static constexpr const char* kDefaultAudioDevice = "(默认的音频设备)";

    // Runs the slide import's work, which touches no window, while the calling window keeps
    // painting (a status box with Cancel); what the work throws is thrown. Empty: the work runs
    // on the calling thread.
    using Job = std::function<void(const std::function<void()>& work)>;

    void SaveAs(CProjectSetting& psTarget) const { psTarget = *this; }
    // False, and nothing written, when IsValidSetting fails. Otherwise names the output stream,
    // creates the folder, writes the project file, imports the slides, copies the template and
    // writes the course scripts; a step that fails throws CRunException saying which (what was
    // done before it stays).
    bool CreateNewProject(const Job& job = {});
    bool IsValidSetting() const;
    // CourseInfo/CourseInfo.js and CourseInfo/OutputStream.js (CP936, CR LF), each replaced whole.
    void GenerateCourseHtml() const;
    void SaveToFile() const;
    // Every field from the file (defaults for what is missing); ProjectFolder is the file's folder.
    void LoadFromFile(const std::filesystem::path& sProjectFileName);
    // Applies psNew to this project: false, nothing changed, when it names another folder or
    // project. A new slide source is imported; a changed date of the same source asks
    // askReimport (no: psNew keeps the old date). Import failures throw CRunException.
    bool ModifySettings(CProjectSetting& psNew, const std::function<bool()>& askReimport, const Job& job = {});
    // Imports PPTFile into a new folder beside "ppt", rewrites its script.js with ScriptTidy and
    // only then puts it in place of the old slides (captions included). A failure throws
    // CRunException and the old slides stay.
    void ConvertPPTToHtm(const Job& job = {}) const;

    std::filesystem::path GetProjectFileName() const;
    std::string GetVideoDeviceName() const;
    std::string GetAudioDeviceName() const;
    std::filesystem::path GetPPTHtmFolder() const;
    // The pointer picture the slide script loads ("mouse.gif": names are case-sensitive here).
    std::filesystem::path GetMouseFile() const;
    std::filesystem::path GetPreviewStreamFile() const;
    std::filesystem::path GetOutputStreamFile() const;
    std::filesystem::path GetOutputHomepageFile() const;
    // A new empty temporary file; throws CRunException when none can be made.
    std::filesystem::path GetScriptFile() const;
    std::filesystem::path GetEncodedScriptFile() const;
    std::filesystem::path GetOutputOutlineJsFile() const;
    std::filesystem::path GetCustomPPTCaptionFile() const;

    // CR LF, and a lone CR or LF, become BEL; BEL becomes CR LF.
    static std::string EncodeLineBreaks(std::string_view text);
    static std::string DecodeLineBreaks(std::string_view text);
    // For a JavaScript string between double quotes: \ " and line breaks escaped.
    static std::string EscapeJsString(std::string_view text);

private:
    std::filesystem::path InFolder(std::string_view relative) const;
    void CreateProjectFolder() const;
    void CopyTemplate() const;
};

}  // namespace Tamrovel::Recorder
