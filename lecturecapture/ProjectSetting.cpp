/*
 * Builds, loads, saves and updates a lecture project whose files all sit under ProjectFolder, with
 * paths made by InFolder. CreateNewProject runs the whole sequence for a new project, while
 * ModifySettings redoes only the parts whose inputs changed and then copies the new settings into
 * this object. SaveToFile and LoadFromFile read and write the same INI sections and keys, with
 * multi-line texts carried on one line by EncodeLineBreaks. The slide import goes into a temporary
 * folder and replaces "ppt" only after it fully succeeds.
 */
#include "lecturecapture/ProjectSetting.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "lecturecapture/FileLib.h"
#include "lecturecapture/IniOperation.h"
#include "lecturecapture/MD5.h"
#include "lecturecapture/PPTLib.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

using IniOperation::ReadIniString;
using IniOperation::WriteIniString;

namespace {

// Any fixed text serves: it only keeps the stream name apart from a digest of the name alone.
constexpr const char* kStreamNameSalt = "TamroLecture1";

bool ReadIniBool(const fs::path& file, std::string_view section, std::string_view key, const char* defaultValue)
{
    // The stored text, or the default when the key is missing, is read as a leading integer, and
    // any nonzero value means true.
    return LeadingLong(ReadIniString(file, section, key, defaultValue)) != 0;
}

void MovePreparedSlides(const fs::path& prepared, const fs::path& slides)
{
    const fs::path old = slides.parent_path() / "ppt.old";
    std::error_code ec;
    // Clears any "ppt.old" left from an earlier run, since the rename below needs its name free.
    fs::remove_all(old, ec);
    // The error code is reused here; a failed status query counts as having no slides.
    const bool hadSlides = fs::exists(fs::symlink_status(slides, ec));
    if (hadSlides) {
        fs::rename(slides, old, ec);
        if (ec)
            throw CRunException("无法替换幻灯片文件夹 " + slides.string() + " ！(" + ec.message() + ")");
    }
    // The swap is two renames, so "ppt" is briefly absent between them.
    fs::rename(prepared, slides, ec);
    if (ec) {
        std::error_code back;
        // The rollback's own error is ignored so that the first error is the one reported.
        if (hadSlides)
            fs::rename(old, slides, back);
        throw CRunException("无法替换幻灯片文件夹 " + slides.string() + " ！(" + ec.message() + ")");
    }
    fs::remove_all(old, ec);
}

}  // namespace

bool CProjectSetting::CreateNewProject(const Job& job)
{
    if (!IsValidSetting())
        return false;
    // The digest covers the course name, the salt and the current time, so the same course created
    // again gets a new stream name.
    sOutputStreamFile = CMD5().MD5(CourseName + kStreamNameSalt + FormatDateTime(time(nullptr)));
    // The folder must exist before the project file, the slides and the template are written into
    // it.
    CreateProjectFolder();
    SaveToFile();
    ConvertPPTToHtm(job);
    CopyTemplate();
    // Runs last because the stream name set above goes into OutputStream.js.
    GenerateCourseHtml();
    return true;
}

bool CProjectSetting::IsValidSetting() const
{
    // At least one input must be on, and a device name is required only for an input that is on.
    return !ProjectFolder.empty() && !ProjectName.empty() && !CourseName.empty() && !TeacherName.empty() &&
           !PPTFile.empty() && !ProfileName.empty() && (UseVideo || UseAudio) && (!VideoDevice.empty() || !UseVideo) &&
           (!AudioDevice.empty() || !UseAudio);
}

void CProjectSetting::GenerateCourseHtml() const
{
    const fs::path folder = InFolder("CourseInfo");
    FileLib::CreateFolderTree(folder);
    const std::string info = "var g_sCourseName = \"" + EscapeJsString(CourseName) + "\";\r\n" +
                             "var g_sTeacherName = \"" + EscapeJsString(TeacherName) + "\";\r\n" +
                             "var g_sCourseDescription = \"" + EscapeJsString(CourseDescription) + "\";\r\n";
    // The ".asf" suffix matches the file GetOutputStreamFile names.
    const std::string stream = "var g_sOutputStreamName = \"" + EscapeJsString(sOutputStreamFile) + ".asf\";\r\n";
    File::WriteWholeFile(folder / "CourseInfo.js", ToCp936(info));
    File::WriteWholeFile(folder / "OutputStream.js", ToCp936(stream));
}

void CProjectSetting::SaveToFile() const
{
    const fs::path file = GetProjectFileName();
    WriteIniString(file, "Project", "Name", ProjectName);
    WriteIniString(file, "Course", "Name", CourseName);
    WriteIniString(file, "Course", "TeacherName", TeacherName);
    // INI values hold one line, so line breaks are encoded before writing and decoded by
    // LoadFromFile.
    WriteIniString(file, "Course", "Description", EncodeLineBreaks(CourseDescription));
    WriteIniString(file, "PPT", "File", PPTFile);
    WriteIniString(file, "PPT", "LastModified", FormatDateTime(PPTFileLastModified));
    WriteIniString(file, "Input", "UseVideo", BoolToText(UseVideo));
    WriteIniString(file, "Input", "UseAudio", BoolToText(UseAudio));
    WriteIniString(file, "Input", "FileAsVideoInput", BoolToText(FileAsVideoInput));
    WriteIniString(file, "Input", "FileAsAudioInput", BoolToText(FileAsAudioInput));
    WriteIniString(file, "Input", "VideoDevice", VideoDevice);
    WriteIniString(file, "Input", "AudioDevice", AudioDevice);
    WriteIniString(file, "Output", "ProfileName", ProfileName);
    WriteIniString(file, "Information", "Title", Title);
    WriteIniString(file, "Information", "Author", Author);
    WriteIniString(file, "Information", "Copyright", Copyright);
    WriteIniString(file, "Information", "Rating", Rating);
    WriteIniString(file, "Information", "Description", EncodeLineBreaks(Description));
    WriteIniString(file, "OutputStream", "FileName", sOutputStreamFile);
}

void CProjectSetting::LoadFromFile(const fs::path& sProjectFileName)
{
    const fs::path& file = sProjectFileName;
    // The folder comes from where the file lies, not from the file's content, so a moved project
    // still finds its own files.
    ProjectFolder = FileLib::RemoveBackslash(fs::absolute(file).parent_path().string());
    ProjectName = ReadIniString(file, "Project", "Name", "");
    CourseName = ReadIniString(file, "Course", "Name", "");
    TeacherName = ReadIniString(file, "Course", "TeacherName", "");
    CourseDescription = DecodeLineBreaks(ReadIniString(file, "Course", "Description", ""));
    PPTFile = ReadIniString(file, "PPT", "File", "");
    // An unreadable date falls back to the same 1900-01-01 used when the key is missing.
    if (!ParseDateTime(ReadIniString(file, "PPT", "LastModified", "1900-01-01"), PPTFileLastModified))
        ParseDateTime("1900-01-01", PPTFileLastModified);
    UseVideo = ReadIniBool(file, "Input", "UseVideo", "1");
    UseAudio = ReadIniBool(file, "Input", "UseAudio", "1");
    FileAsVideoInput = ReadIniBool(file, "Input", "FileAsVideoInput", "0");
    FileAsAudioInput = ReadIniBool(file, "Input", "FileAsAudioInput", "0");
    VideoDevice = ReadIniString(file, "Input", "VideoDevice", "");
    AudioDevice = ReadIniString(file, "Input", "AudioDevice", "");
    ProfileName = ReadIniString(file, "Output", "ProfileName", kDefaultProfileName);
    Title = ReadIniString(file, "Information", "Title", "");
    Author = ReadIniString(file, "Information", "Author", "");
    Copyright = ReadIniString(file, "Information", "Copyright", "");
    Rating = ReadIniString(file, "Information", "Rating", "");
    Description = DecodeLineBreaks(ReadIniString(file, "Information", "Description", ""));
    sOutputStreamFile = ReadIniString(file, "OutputStream", "FileName", "");
}

bool CProjectSetting::ModifySettings(CProjectSetting& psNew, const std::function<bool()>& askReimport, const Job& job)
{
    if (psNew.ProjectFolder != ProjectFolder || psNew.ProjectName != ProjectName)
        return false;
    // ASCII case is ignored in the comparison, so "A.PPT" and "a.ppt" count as the same source.
    if (ToLowerAscii(psNew.PPTFile) != ToLowerAscii(PPTFile)) {
        psNew.ConvertPPTToHtm(job);
    } else if (psNew.PPTFileLastModified != PPTFileLastModified) {
        // An empty askReimport counts as no; psNew then keeps the old date, which is what gets
        // saved.
        if (askReimport && askReimport())
            psNew.ConvertPPTToHtm(job);
        else
            psNew.PPTFileLastModified = PPTFileLastModified;
    }
    // sOutputStreamFile is not compared, so only course name, teacher or description changes
    // rewrite the scripts.
    if (psNew.CourseName != CourseName || psNew.TeacherName != TeacherName || psNew.CourseDescription != CourseDescription)
        psNew.GenerateCourseHtml();
    // Every field of psNew replaces this object's before the file is written.
    psNew.SaveAs(*this);
    SaveToFile();
    return true;
}

void CProjectSetting::ConvertPPTToHtm(const Job& job) const
{
    const auto work = [this] {
        const fs::path page = InFolder("temp.htm");
        const fs::path prepared = PPTLib::GetFilesFolder(page);
        std::error_code ec;
        // Removes leftovers of an earlier failed import so they cannot mix with the new output.
        fs::remove(page, ec);
        fs::remove_all(prepared, ec);
        std::string error;
        const bool saved = PPTLib::SavePresentationAsHtml(PPTFile, page, &error);
        // Only the files folder is kept; the page itself is not needed.
        fs::remove(page, ec);
        try {
            if (!saved)
                throw CRunException("导入幻灯片文件 " + PPTFile + " 失败！" + error);
            PPTLib::CheckSlideFolder(prepared);
            const ShellResult tidy = PPTLib::StartScriptRewriter(prepared);
            if (!tidy.Succeeded())
                throw CRunException("幻灯片脚本改写失败：" + tidy.Describe("ScriptTidy"));
            MovePreparedSlides(prepared, GetPPTHtmFolder());
        } catch (...) {
            // On any failure the half-made folder is removed and the exception passes on, leaving
            // "ppt" untouched.
            fs::remove_all(prepared, ec);
            throw;
        }
    };
    if (job)
        job(work);
    else
        work();
}

fs::path CProjectSetting::InFolder(std::string_view relative) const
{
    // AddBackslash gives the folder a separator whether or not ProjectFolder ends in one.
    return fs::path(FileLib::AddBackslash(ProjectFolder)) / fs::path(relative);
}

fs::path CProjectSetting::GetProjectFileName() const
{
    return InFolder(ProjectName + ".prj");
}

std::string CProjectSetting::GetVideoDeviceName() const
{
    if (FileAsVideoInput)
        return VideoDevice;
    return std::string("Device://") + (VideoDevice == kDefaultVideoDevice ? "Default_Video_Device" : VideoDevice);
}

std::string CProjectSetting::GetAudioDeviceName() const
{
    if (FileAsAudioInput)
        return AudioDevice;
    return std::string("Device://") + (AudioDevice == kDefaultAudioDevice ? "Default_Audio_Device" : AudioDevice);
}

fs::path CProjectSetting::GetPPTHtmFolder() const
{
    return InFolder("ppt");
}

fs::path CProjectSetting::GetMouseFile() const
{
    return InFolder("ppt/mouse.gif");
}

fs::path CProjectSetting::GetPreviewStreamFile() const
{
    return InFolder("Original.asf");
}

fs::path CProjectSetting::GetOutputStreamFile() const
{
    return InFolder(sOutputStreamFile + ".asf");
}

fs::path CProjectSetting::GetOutputHomepageFile() const
{
    return InFolder("Index.htm");
}

fs::path CProjectSetting::GetScriptFile() const
{
    fs::path file = FileLib::GetTempFile();
    if (file.empty())
        throw CRunException("无法创建临时文件！(" + GetLastErrorText() + ")");
    return file;
}

fs::path CProjectSetting::GetEncodedScriptFile() const
{
    return InFolder("CourseInfo/s.esf");
}

fs::path CProjectSetting::GetOutputOutlineJsFile() const
{
    return InFolder("CourseInfo/Outline.js");
}

fs::path CProjectSetting::GetCustomPPTCaptionFile() const
{
    return InFolder("ppt/TamroCustomPPTCaption.pcl");
}

std::string CProjectSetting::EncodeLineBreaks(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        // Each break, however written, becomes one BEL: "a\r\nb\nc" becomes "a", BEL, "b", BEL,
        // "c".
        out += (text[i] == '\r' || text[i] == '\n') ? '\a' : text[i];
    }
    return out;
}

std::string CProjectSetting::DecodeLineBreaks(std::string_view text)
{
    // Every BEL becomes CR LF, so a lone LF that was encoded comes back as CR LF.
    return ReplaceAll(text, "\a", "\r\n");
}

std::string CProjectSetting::EscapeJsString(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            // A CR LF pair becomes a single \n: the text 'say "hi"' followed by CR LF becomes say
            // \"hi\"\n.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

void CProjectSetting::CreateProjectFolder() const
{
    // CreateFolderTree also makes any missing parent folders.
    FileLib::CreateFolderTree(ProjectFolder);
}

void CProjectSetting::CopyTemplate() const
{
    const fs::path source = GetRecorderProgramFolder() / "Template";
    if (!File::IsFolder(source))
        throw CRunException("找不到录制模板文件夹 " + source.string() + " ！");
    // The template's contents go straight into the project folder, beside the files already
    // written.
    File::CopyFolder(source, FileLib::RemoveBackslash(ProjectFolder), true);
}

}  // namespace Tamrovel::Recorder
