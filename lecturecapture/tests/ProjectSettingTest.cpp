/*
 * Tests for CProjectSetting: saving and loading its sectioned project file, the defaults used for
 * missing keys or files, the validity rules, the generated course scripts and path getters, and
 * creating and modifying a project with a slide import. Each test works in its own temporary
 * folder. The project tests call UseBuildProgramFolder and build a project with CreateNewProject
 * before testing ModifySettings or a failed import. SampleProject and kSampleProjectFile pair a
 * filled setting with the exact text its save should produce.
 */
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/PPTLib.h"
#include "lecturecapture/ProjectSetting.h"
#include "support/RecorderFixtures.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Builds a filled setting whose values exercise quotes, mixed line endings, markup and non-ASCII
// text. The expected file below must match it key for key.
CProjectSetting SampleProject(const fs::path& folder)
{
    CProjectSetting ps;
    ps.ProjectName = "第一讲";
    ps.ProjectFolder = folder.string();
    ps.CourseName = "计算机\"网络\"";
    ps.TeacherName = "王老师";
    // CRLF, a bare LF and a bare CR all appear. The save must fold each into one \a separator, and
    // the load turns every one back into CRLF.
    ps.CourseDescription = "第一行\r\n第二行\n第三行\r<b>x</b>";
    ps.PPTFile = "/home/t/lesson.ppt";
    // The unpadded form is what the saved file is expected to hold back verbatim under
    // LastModified.
    ParseDateTime("2024-3-5 7:08:09", ps.PPTFileLastModified);
    ps.UseAudio = false;
    ps.FileAsVideoInput = true;
    ps.VideoDevice = "/home/t/in.avi";
    ps.AudioDevice = CProjectSetting::kDefaultAudioDevice;
    ps.Title = "标题";
    ps.Author = "作者";
    ps.Copyright = "(c)";
    ps.Rating = "A";
    ps.Description = "说明\r\n两行";
    // 32 lowercase hex digits, the same shape CreateNewProject gives a new project's stream name.
    ps.sOutputStreamFile = "0123456789abcdef0123456789abcdef";
    return ps;
}

// The text the save should write before the ToCp936 conversion. Sections are split by a blank
// line, every key ends in CRLF, and multi-line values are joined with \a. UseVideo,
// FileAsAudioInput and ProfileName are never set by SampleProject, so they show the defaults.
const char* const kSampleProjectFile =
    "[Project]\r\nName=第一讲\r\n\r\n"
    "[Course]\r\nName=计算机\"网络\"\r\nTeacherName=王老师\r\nDescription=第一行\a第二行\a第三行\a<b>x</b>\r\n"
    "\r\n[PPT]\r\nFile=/home/t/lesson.ppt\r\nLastModified=2024-3-5 7:08:09\r\n"
    "\r\n[Input]\r\nUseVideo=1\r\nUseAudio=0\r\nFileAsVideoInput=1\r\nFileAsAudioInput=0\r\nVideoDevice=/home/t/in.avi\r\n"
    "AudioDevice=(默认的音频设备)\r\n"
    "\r\n[Output]\r\nProfileName=Windows Media Video 8 for Dial-up Modems or LAN (28.8 to 100 Kbps)\r\n"
    "\r\n[Information]\r\nTitle=标题\r\nAuthor=作者\r\nCopyright=(c)\r\nRating=A\r\nDescription=说明\a两行\r\n"
    "\r\n[OutputStream]\r\nFileName=0123456789abcdef0123456789abcdef\r\n";

}  // namespace

// The file is named after ProjectName inside ProjectFolder. It stores no folder key, so the load
// must take ProjectFolder from the file's own location.
TEST(RecorderProject, SavesTheProjectFileByteForByteAndLoadsItBack)
{
    Testing::CTempFolder temp;
    const CProjectSetting ps = SampleProject(temp.Path());
    ps.SaveToFile();
    EXPECT_EQ(File::ReadWholeFile(temp / "第一讲.prj"), ToCp936(kSampleProjectFile));

    CProjectSetting back;
    back.LoadFromFile(temp / "第一讲.prj");
    EXPECT_EQ(back.ProjectFolder, temp.Path().string());
    // The LF-only and CR-only breaks come back as CRLF, so a round trip normalises line endings
    // rather than keeping them.
    EXPECT_EQ(back.CourseDescription, "第一行\r\n第二行\r\n第三行\r\n<b>x</b>");
    EXPECT_EQ(back.Description, "说明\r\n两行");
    EXPECT_EQ(back.PPTFileLastModified, ps.PPTFileLastModified);
    EXPECT_FALSE(back.UseAudio);
    EXPECT_TRUE(back.FileAsVideoInput);
    EXPECT_EQ(back.AudioDevice, ps.AudioDevice);
    EXPECT_EQ(back.sOutputStreamFile, ps.sOutputStreamFile);
}

// A template holds only the Project and Course sections. Every other key falls back to its
// default: video and audio on, no file inputs, an empty device, the default profile, and a date
// that formats as 1900-1-1 0:00:00.
TEST(RecorderProject, TemplateProjectReadsWithDefaults)
{
    Testing::CTempFolder temp;
    temp.Write("Template.prj", ToCp936("[Project]\r\nName=Template\r\n[Course]\r\nName=网络\r\nTeacherName=李\r\n"));
    CProjectSetting ps;
    ps.LoadFromFile(temp / "Template.prj");
    EXPECT_EQ(ps.ProjectName, "Template");
    EXPECT_TRUE(ps.UseVideo && ps.UseAudio);
    EXPECT_FALSE(ps.FileAsVideoInput || ps.FileAsAudioInput);
    EXPECT_EQ(ps.VideoDevice, "");
    EXPECT_EQ(ps.ProfileName, CProjectSetting::kDefaultProfileName);
    EXPECT_EQ(FormatDateTime(ps.PPTFileLastModified), "1900-1-1 0:00:00");
    EXPECT_TRUE(ps.PPTFile.empty());
    // Loading a file that does not exist does not throw and still leaves the default profile.
    CProjectSetting missing;
    missing.LoadFromFile(temp / "none.prj");
    EXPECT_EQ(missing.ProfileName, CProjectSetting::kDefaultProfileName);
}

// Each breaker breaks one rule on a copy of a valid sample, and that copy must fail
// IsValidSetting. The index is streamed so a failure names the breaker.
TEST(RecorderProject, ValidityTable)
{
    Testing::CTempFolder temp;
    CProjectSetting ok = SampleProject(temp.Path());
    EXPECT_TRUE(ok.IsValidSetting());
    // The sample keeps UseAudio false, so the last breaker turns audio on before clearing its
    // device. Turning both inputs off is invalid on its own.
    const std::vector<std::function<void(CProjectSetting&)>> breakers = {
        [](CProjectSetting& p) { p.ProjectFolder.clear(); },
        [](CProjectSetting& p) { p.ProjectName.clear(); },
        [](CProjectSetting& p) { p.CourseName.clear(); },
        [](CProjectSetting& p) { p.TeacherName.clear(); },
        [](CProjectSetting& p) { p.PPTFile.clear(); },
        [](CProjectSetting& p) { p.ProfileName.clear(); },
        [](CProjectSetting& p) { p.UseVideo = p.UseAudio = false; },
        [](CProjectSetting& p) { p.VideoDevice.clear(); },
        [](CProjectSetting& p) { p.UseAudio = true, p.AudioDevice.clear(); },
    };
    for (size_t i = 0; i < breakers.size(); ++i) {
        CProjectSetting p = ok;
        breakers[i](p);
        EXPECT_FALSE(p.IsValidSetting()) << i;
    }
    // The converse of the VideoDevice breaker: with video off, an empty VideoDevice is accepted as
    // long as audio is on.
    CProjectSetting noVideo = ok;
    noVideo.UseVideo = false;
    noVideo.UseAudio = true;
    noVideo.VideoDevice.clear();
    EXPECT_TRUE(noVideo.IsValidSetting());
    // A default-constructed setting has no folder or names, so CreateNewProject returns false
    // instead of throwing.
    EXPECT_FALSE(CProjectSetting().CreateNewProject());
}

// The course strings are escaped for a JavaScript string literal. A backslash is doubled, a quote
// gets a backslash, and each line break becomes \n. So a\b "c" is written as "a\\b \"c\"", and a
// value ending in a backslash cannot escape the closing quote.
TEST(RecorderProject, WritesTheCourseScriptsByteForByte)
{
    Testing::CTempFolder temp;
    CProjectSetting ps = SampleProject(temp.Path());
    ps.CourseName = "a\\b \"c\"";
    ps.TeacherName = "末尾\\";
    ps.GenerateCourseHtml();
    EXPECT_EQ(File::ReadWholeFile(temp / "CourseInfo/CourseInfo.js"),
              ToCp936("var g_sCourseName = \"a\\\\b \\\"c\\\"\";\r\n"
                      "var g_sTeacherName = \"末尾\\\\\";\r\n"
                      "var g_sCourseDescription = \"第一行\\n第二行\\n第三行\\n<b>x</b>\";\r\n"));
    // The stream name is plain ASCII, so no conversion is needed, and .asf is appended to it.
    EXPECT_EQ(File::ReadWholeFile(temp / "CourseInfo/OutputStream.js"),
              "var g_sOutputStreamName = \"0123456789abcdef0123456789abcdef.asf\";\r\n");
}

// A ProjectFolder ending in a slash still yields single separators: "/v/lesson/" with "p" gives
// "/v/lesson/p.prj".
TEST(RecorderProject, PathGetters)
{
    CProjectSetting ps;
    ps.ProjectFolder = "/v/lesson/";
    ps.ProjectName = "p";
    ps.sOutputStreamFile = "abc";
    EXPECT_EQ(ps.GetProjectFileName(), "/v/lesson/p.prj");
    EXPECT_EQ(ps.GetPPTHtmFolder(), "/v/lesson/ppt");
    EXPECT_EQ(ps.GetMouseFile(), "/v/lesson/ppt/mouse.gif");
    EXPECT_EQ(ps.GetPreviewStreamFile(), "/v/lesson/Original.asf");
    EXPECT_EQ(ps.GetOutputStreamFile(), "/v/lesson/abc.asf");
    EXPECT_EQ(ps.GetOutputHomepageFile(), "/v/lesson/Index.htm");
    EXPECT_EQ(ps.GetEncodedScriptFile(), "/v/lesson/CourseInfo/s.esf");
    EXPECT_EQ(ps.GetOutputOutlineJsFile(), "/v/lesson/CourseInfo/Outline.js");
    EXPECT_EQ(ps.GetCustomPPTCaptionFile(), "/v/lesson/ppt/TamroCustomPPTCaption.pcl");
    ps.VideoDevice = CProjectSetting::kDefaultVideoDevice;
    ps.AudioDevice = "USB Mic";
    EXPECT_EQ(ps.GetVideoDeviceName(), "Device://Default_Video_Device");
    EXPECT_EQ(ps.GetAudioDeviceName(), "Device://USB Mic");
    // With FileAsAudioInput set, AudioDevice is used as it stands, without the prefix.
    ps.FileAsAudioInput = true;
    EXPECT_EQ(ps.GetAudioDeviceName(), "USB Mic");
    // GetScriptFile leaves a regular file on disk, so the test removes it afterwards.
    const fs::path script = ps.GetScriptFile();
    EXPECT_TRUE(fs::is_regular_file(script));
    fs::remove(script);
}

// CreateNewProject completes a loaded template. It picks a fresh stream name, saves into the
// template's own file, writes the homepage and course scripts, imports the slides, and clears away
// temp.htm and temp.files.
TEST(RecorderProject, CreateNewProjectCompletesATemplateProject)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const fs::path video = temp / "N12/video";
    fs::create_directories(video);
    File::SaveTextFile(video / "Template.prj",
                       ToCp936("[Project]\r\nName=Template\r\n[Course]\r\nName=网络\r\nTeacherName=李\r\n"));
    CProjectSetting ps;
    ps.LoadFromFile(video / "Template.prj");
    // The third slide has an empty title, which reads back as a generated title carrying its
    // number.
    ps.PPTFile = Testing::MakeSavedShow(temp.Path(), "show", {"开始", "第二张", ""}).string();
    ps.VideoDevice = CProjectSetting::kDefaultVideoDevice;
    ps.AudioDevice = CProjectSetting::kDefaultAudioDevice;
    // The slide import is the one job the window runs under its status box.
    int jobs = 0;
    // The callback receives long-running work and must call work() itself, or nothing is imported.
    // Counting its calls shows exactly one job goes through it.
    ASSERT_TRUE(ps.CreateNewProject([&](const std::function<void()>& work) {
        ++jobs;
        work();
    }));
    EXPECT_EQ(jobs, 1);

    EXPECT_EQ(ps.sOutputStreamFile.size(), 32u);
    EXPECT_EQ(ps.sOutputStreamFile.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Reloading the template file shows the settings were written back into it rather than into a
    // new file.
    CProjectSetting back;
    back.LoadFromFile(video / "Template.prj");
    EXPECT_EQ(back.sOutputStreamFile, ps.sOutputStreamFile);
    EXPECT_EQ(back.PPTFile, ps.PPTFile);
    EXPECT_EQ(back.VideoDevice, CProjectSetting::kDefaultVideoDevice);
    EXPECT_TRUE(fs::is_regular_file(video / "Index.htm"));
    EXPECT_TRUE(fs::is_regular_file(video / "CourseInfo/CourseInfo.js"));
    EXPECT_TRUE(fs::is_regular_file(video / "CourseInfo/OutputStream.js"));
    EXPECT_FALSE(fs::exists(video / "temp.htm"));
    EXPECT_FALSE(fs::exists(video / "temp.files"));
    // The script was rewritten before the slides were put in place.
    EXPECT_NE(File::ReadWholeFile(video / "ppt/script.js").find("function GoNext()"), std::string::npos);
    const std::vector<std::string> titles = PPTLib::ReadSlideTitles(video / "ppt");
    EXPECT_EQ(titles, (std::vector<std::string>{"1 开始", "2 第二张", "3 幻灯片3"}));
}

TEST(RecorderProject, ModifySettingsRules)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    CProjectSetting ps = SampleProject(temp / "p");
    ps.PPTFile = Testing::MakeSavedShow(temp.Path(), "Show", {"一"}).string();
    ASSERT_TRUE(ps.CreateNewProject());
    const std::string prj = File::ReadWholeFile(ps.GetProjectFileName());

    // A rename is refused: ModifySettings returns false and the project file is left byte for
    // byte.
    CProjectSetting renamed = ps;
    renamed.ProjectName = "other";
    EXPECT_FALSE(ps.ModifySettings(renamed, [] { return true; }));
    EXPECT_EQ(File::ReadWholeFile(ps.GetProjectFileName()), prj);

    // Only the letter case of the source changed: no import, no question.
    fs::remove_all(ps.GetPPTHtmFolder());
    CProjectSetting recased = ps;
    recased.PPTFile = (temp / "show.htm").string();
    bool asked = false;
    EXPECT_TRUE(ps.ModifySettings(recased, [&] { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(fs::exists(ps.GetPPTHtmFolder()));

    // A changed date asks; No keeps the old date so the question comes again.
    CProjectSetting dated = ps;
    // The date moves by 60 and the answer is No. ModifySettings still returns true and saves the
    // new CourseName, but writes the old date back into dated.
    dated.PPTFileLastModified += 60;
    dated.CourseName = "新课程";
    EXPECT_TRUE(ps.ModifySettings(dated, [&] { return !(asked = true); }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(dated.PPTFileLastModified, ps.PPTFileLastModified);
    EXPECT_FALSE(fs::exists(ps.GetPPTHtmFolder()));
    EXPECT_NE(File::ReadWholeFile(temp / "p/CourseInfo/CourseInfo.js").find(ToCp936("新课程")), std::string::npos);
    CProjectSetting back;
    back.LoadFromFile(ps.GetProjectFileName());
    EXPECT_EQ(back.CourseName, "新课程");

    // Yes imports the slides again (the source named as it is on disk).
    dated.PPTFile = (temp / "Show.htm").string();
    // The date is moved again, so it again differs from the kept one. This time the answer is Yes,
    // and the slides are imported into a fresh ppt folder.
    dated.PPTFileLastModified += 60;
    EXPECT_TRUE(ps.ModifySettings(dated, [] { return true; }));
    EXPECT_TRUE(fs::is_regular_file(ps.GetPPTHtmFolder() / "pres.xml"));
}

// Each failed import must throw CRunException, leave the slide titles and custom captions as they
// were, and remove temp.files.
TEST(RecorderProject, AFailedImportKeepsTheOldSlidesAndCaptions)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    CProjectSetting ps = SampleProject(temp / "p");
    ps.PPTFile = Testing::MakeSavedShow(temp.Path(), "good", {"甲", "乙"}).string();
    ASSERT_TRUE(ps.CreateNewProject());
    // The caption file written here changes the second title, as the expected list shows, so
    // losing it on a failed import would be visible.
    File::SaveTextFile(ps.GetCustomPPTCaptionFile(), ToCp936(" 1 \a2 自定义\n"));
    const auto before = PPTLib::ReadSlideTitles(ps.GetPPTHtmFolder());
    EXPECT_EQ(before, (std::vector<std::string>{"1 甲", "2 自定义"}));

    const auto failing = [&](const std::string& source) {
        CProjectSetting next = ps;
        next.PPTFile = source;
        EXPECT_THROW(ps.ModifySettings(next, [] { return true; }), CRunException) << source;
        EXPECT_EQ(PPTLib::ReadSlideTitles(ps.GetPPTHtmFolder()), before) << source;
        EXPECT_FALSE(fs::exists(temp / "p/temp.files")) << source;
    };
    // A source path that does not exist.
    failing((temp / "missing.ppt").string());
    // A saved show whose list names no slide, and one whose page name would break the commands.
    const fs::path empty = Testing::MakeSavedShow(temp.Path(), "empty", {});
    failing(empty.string());
    const fs::path quoted = Testing::MakeSavedShow(temp.Path(), "quoted", {"x"});
    const fs::path list = temp / "quoted.files/pres.xml";
    // The slide's page name gains an apostrophe while the list stays otherwise valid.
    File::SaveTextFile(list, ReplaceAll(File::ReadWholeFile(list), "slide0001.htm", "it's.htm"));
    failing(quoted.string());
    // A script the rewriter cannot read.
    const fs::path broken = Testing::MakeSavedShow(temp.Path(), "broken", {"x"});
    fs::remove(temp / "broken.files/script.js");
    // A directory named script.js replaces the file, so reading the script fails.
    fs::create_directory(temp / "broken.files/script.js");
    failing(broken.string());
}
