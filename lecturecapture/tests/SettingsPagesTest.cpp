// The five settings pages without windows: what each shows, checks, asks and writes back.
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/CourseInfoSheetLogic.h"
#include "lecturecapture/InformationSheetLogic.h"
#include "lecturecapture/PPTPathSheetLogic.h"
#include "lecturecapture/ProjectPathSheetLogic.h"
#include "lecturecapture/SourceSettingSheetLogic.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Records each UpdateNextStatus value in order, so a test reads the latest through reports.back().
// It also records each AskOkCancel prompt and answers with the preset answer, which is true unless
// the test sets it.
struct FakeHost : ISettingsHost {
    void UpdateNextStatus(bool bCanNext) override { reports.push_back(bCanNext); }
    bool AskOkCancel(const std::string& prompt) override
    {
        questions.push_back(prompt);
        return answer;
    }
    std::vector<bool> reports;
    std::vector<std::string> questions;
    bool answer = true;
};

// Builds a project setting in which only ProjectFolder is filled, which is all that the project
// path page reads in these tests.
CProjectSetting InFolder(const std::string& folder)
{
    CProjectSetting ps;
    ps.ProjectFolder = folder;
    return ps;
}

}  // namespace

// Each case types a name into a fresh page and checks three things: the cleaned name, the folder
// rebuilt from the start folder's part up to its last "/" plus that name, and that Next is
// reported only for a non-empty name.
TEST(ProjectPathPage, TypingTheNameOrTheFolderDerivesTheOther)
{
    struct Case {
        const char* folder;
        const char* typed;
        const char* name;
        const char* resultFolder;
    };
    // Traced cases: "a\\b/c" loses both slashes and gives "abc", and "a.b" is cut at the dot to
    // "a". An empty name leaves "/L/". The 41-character name keeps only its first 40 characters.
    const Case cases[] = {
        {"/L/", "Physics", "Physics", "/L/Physics"},
        {"/L/Physics", "Physics2", "Physics2", "/L/Physics2"},
        {"/L/x", "a\\b/c", "abc", "/L/abc"},
        {"/L/x", "a.b", "a", "/L/a"},
        {"/L/x", "", "", "/L/"},
        {"/L/x", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
         "/L/一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
    };
    // Page and host are new for each case, so reports.back() holds the report caused by this case
    // alone.
    for (const Case& c : cases) {
        CProjectPathSheetLogic page;
        FakeHost host;
        page.SetSetting(&host, InFolder(c.folder));
        EXPECT_EQ(page.OnNameChanged(c.typed), c.name) << c.typed;
        EXPECT_EQ(page.GetFolder(), c.resultFolder) << c.typed;
        EXPECT_EQ(host.reports.back(), !std::string(c.name).empty()) << c.typed;
    }

    // With a null host the page still derives names and folders. The Next status is not checked
    // here.
    CProjectPathSheetLogic page;
    page.SetSetting(nullptr, InFolder("/L/old"));
    // A changed folder gives the name from its last part with the extension cut, and the returned
    // folder drops the extension too: "/M/Lecture.x" becomes folder "/M/Lecture" and name
    // "Lecture".
    EXPECT_EQ(page.OnFolderChanged("/M/Lecture.x"), "/M/Lecture");
    EXPECT_EQ(page.GetName(), "Lecture");
    // A folder ending in "/" has an empty last part, so the name becomes empty.
    page.OnFolderChanged("/M/");
    EXPECT_EQ(page.GetName(), "");
    // A folder chosen in the dialog is taken as the parent and gets "/" appended. The empty name
    // leaves "/Lectures/", and typing "Physics" then gives "/Lectures/Physics".
    page.OnFolderChosen("/Lectures");
    EXPECT_EQ(page.GetFolder(), "/Lectures/");
    page.OnNameChanged("Physics");
    EXPECT_EQ(page.GetFolder(), "/Lectures/Physics");
    CProjectSetting ps;
    page.GetSetting(ps);
    EXPECT_EQ(ps.ProjectName, "Physics");
    EXPECT_EQ(ps.ProjectFolder, "/Lectures/Physics");
}

TEST(ProjectPathPage, ValidatesTheName)
{
    // The root is a fresh temp folder ending in "/". No typed name exists under it, so only the
    // rules on the name itself can fail.
    Testing::CTempFolder temp;
    const std::string root = temp.Path().string() + "/";
    const std::pair<const char*, const char*> cases[] = {
        {"", "对不起，请您输入工程名称！"},
        {"   ", "对不起，请您输入工程名称！"},
        {" a ", ""},
        {"a*b", "对不起，工程名中不能包含\\/:*?\"<>|\r\n请您输入有效的工程名称！"},
        {"a|b", "对不起，工程名中不能包含\\/:*?\"<>|\r\n请您输入有效的工程名称！"},
    };
    // Blanks alone count as no name, but " a " passes. A name containing '*' or '|' gets the
    // forbidden-characters message.
    for (const auto& [name, message] : cases) {
        CProjectPathSheetLogic page;
        page.SetSetting(nullptr, InFolder(root));
        page.OnNameChanged(name);
        EXPECT_EQ(page.GetValidationError(), message) << name;
    }
    // The name is judged with its blanks ignored but is written back untouched, so ProjectName
    // stays " a ".
    CProjectPathSheetLogic page;
    page.SetSetting(nullptr, InFolder(root));
    page.OnNameChanged(" a ");
    CProjectSetting ps;
    page.GetSetting(ps);
    EXPECT_EQ(ps.ProjectName, " a ");
}

// Only an empty folder or a recorder project of the same name may be cleared, and only after the
// teacher said OK on moving on; any other folder is refused and stays whole.
TEST(ProjectPathPage, ClearsOnlyAnEmptyOrProjectFolderAndOnlyWhenConfirmed)
{
    // Home holds unrelated files, one of them hidden. Lec1 holds Lec1.prj naming project Lec1 plus
    // a recording. Other holds a .prj whose name differs from its folder. AFile is a plain file,
    // and Empty is an empty folder.
    Testing::CTempFolder temp;
    temp.Write("Home/Documents/letter.txt", "x");
    temp.Write("Home/.profile", "x");
    temp.Write("Lec1/Lec1.prj", "[Project]\r\nName=Lec1\r\n");
    temp.Write("Lec1/Original.asf", "x");
    temp.Write("Other/Other2.prj", "x");
    temp.Write("AFile", "x");
    fs::create_directories(temp / "Empty");

    struct Case {
        const char* name;
        bool clearable;
    };
    for (const Case& c :
         {Case{"Home", false}, Case{"Other", false}, Case{"AFile", false}, Case{"Lec1", true}, Case{"Empty", true}}) {
        // Each folder is tried with Cancel first, so it still exists for the OK run that follows.
        for (bool answer : {false, true}) {
            const fs::path folder = temp / c.name;
            if (!fs::exists(folder))
                continue;
            FakeHost host;
            host.answer = answer;
            CProjectPathSheetLogic page;
            // The parent is the temp root with a trailing "/", so the typed name resolves to
            // temp/<name>.
            page.SetSetting(&host, InFolder(temp.Path().string() + "/"));
            // The partial names "L" and "Le" are checked on the way too. No typing may ask the
            // host anything, because the question belongs to ConfirmStep.
            for (const char* typed : {"L", "Le", c.name})
                page.OnNameChanged(typed);
            const std::string refused = "对不起，目录 " + folder.string() + " 已经存在！\r\n请您重新输入工程名称！";
            // While typing, a clearable folder shows no error, and a refused one already shows the
            // refusal that ConfirmStep will return.
            EXPECT_EQ(page.GetValidationError(), c.clearable ? "" : refused) << c.name;
            EXPECT_TRUE(host.questions.empty()) << "typing asks nothing: " << c.name;

            // For a refused folder, ConfirmStep returns the refusal without asking and leaves the
            // folder as it is. For a clearable one it asks once. On OK it returns "" and the
            // folder itself is gone; on Cancel it returns the refusal and the folder stays.
            const std::string confirmed = page.ConfirmStep();
            if (!c.clearable) {
                EXPECT_EQ(confirmed, refused);
                EXPECT_TRUE(host.questions.empty()) << c.name;
                EXPECT_TRUE(fs::exists(folder)) << c.name;
                continue;
            }
            ASSERT_EQ(host.questions.size(), 1u);
            EXPECT_EQ(host.questions[0], "目录 " + folder.string() + " 已经存在，要清空该目录吗？");
            EXPECT_EQ(confirmed, answer ? "" : refused);
            EXPECT_EQ(fs::exists(folder), !answer) << c.name;
        }
    }
    // The unrelated files in Home survive every attempt.
    EXPECT_TRUE(fs::exists(temp / "Home/Documents/letter.txt"));
}

// The course name is checked before the teacher name, so with both empty only the course message
// appears. A single blank counts as given, unlike the project name. The description is not edited
// on this page and passes through with its CRLF and markup intact.
TEST(CourseInfoPage, ChecksBothNamesAndKeepsTheHiddenDescription)
{
    const struct {
        const char* course;
        const char* teacher;
        const char* message;
    } cases[] = {
        {"", "", "对不起，请您输入课程名！"},
        {"", "王", "对不起，请您输入课程名！"},
        {"网络", "", "对不起，请您输入教师名！"},
        {"网络", "王", ""},
        {" ", " ", ""},
    };
    for (const auto& c : cases) {
        CProjectSetting ps;
        ps.CourseDescription = "一\r\n<b>二</b>";
        FakeHost host;
        CCourseInfoSheetLogic page;
        page.SetSetting(&host, ps);
        page.SetCourseName(c.course);
        page.SetTeacherName(c.teacher);
        EXPECT_EQ(page.GetValidationError(), c.message);
        EXPECT_EQ(host.reports.back(), std::string(c.message).empty());
        CProjectSetting out;
        page.GetSetting(out);
        EXPECT_EQ(out.CourseName, c.course);
        EXPECT_EQ(out.TeacherName, c.teacher);
        EXPECT_EQ(out.CourseDescription, "一\r\n<b>二</b>");
    }
}

TEST(PPTPathPage, ChecksThePathAndWarnsWhenTheFileIsGone)
{
    Testing::CTempFolder temp;
    const std::string deck = temp.Write("deck.ppt", "ppt").string();
    const std::string notes = temp.Write("notes.txt", "x").string();
    const std::string gone = (temp / "gone.ppt").string();

    // The stored path is accepted as loaded even though the file is missing: this gives no error,
    // only a warning.
    CProjectSetting ps;
    ps.PPTFile = gone;
    FakeHost host;
    CPPTPathSheetLogic page;
    page.SetSetting(&host, ps);
    EXPECT_EQ(page.GetValidationError(), "") << "the path the project was filled with";
    EXPECT_EQ(page.GetWarning(), "警告！您指定的幻灯片文件不存在，可能已经被删除！");

    // An empty path is an error, reports Next as false, and clears the warning.
    page.SetPath("");
    EXPECT_EQ(page.GetValidationError(), "对不起，请您选择幻灯片文件！");
    EXPECT_FALSE(host.reports.back());
    EXPECT_EQ(page.GetWarning(), "");
    const std::string other = (temp / "other.ppt").string();
    page.SetPath(other);
    EXPECT_EQ(page.GetValidationError(), "对不起，文件 " + other + " 不存在！\r\n请您重新选择幻灯片文件！");

    // A dialog choice must also be a valid slide file. notes.txt is refused and the path stays at
    // the earlier typed one. deck.ppt is taken and clears both the error and the warning.
    EXPECT_EQ(page.OnFileChosen(notes), "对不起，文件 " + notes + " 不是有效的幻灯片文件！\r\n请您重新选择幻灯片文件！");
    EXPECT_EQ(page.GetPath(), other);
    EXPECT_EQ(page.OnFileChosen(deck), "");
    EXPECT_EQ(page.GetPath(), deck);
    EXPECT_EQ(page.GetValidationError(), "");
    EXPECT_EQ(page.GetWarning(), "");

    page.SetPath(notes);
    EXPECT_EQ(page.GetValidationError(), "") << "a typed path only has to exist";
    CProjectSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.PPTFile, notes);
    // GetSetting also stores the file's modified time. For a missing file it falls back to
    // 1900-1-1 0:00:00.
    EXPECT_EQ(FormatDateTime(out.PPTFileLastModified), GetFileModifiedDate(notes));
    page.SetPath(gone);
    page.GetSetting(out);
    EXPECT_EQ(FormatDateTime(out.PPTFileLastModified), "1900-1-1 0:00:00");
}

TEST(SourceSettingPage, RestoresTheDeviceByItsName)
{
    // DeviceEntries puts the kind's default entry first, before the named devices.
    const auto video = CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Video, {"Cam A", "Cam B"});
    const auto audio = CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Audio, {"Mic"});
    ASSERT_EQ(video.front(), "(默认的视频设备)");
    ASSERT_EQ(audio.front(), "(默认的音频设备)");

    const struct {
        const char* stored;
        const char* selected;
        int index;
        const char* warnings;
    } cases[] = {
        {"", "(默认的视频设备)", 0, ""},
        {"(默认的视频设备)", "(默认的视频设备)", 0, ""},
        {"cam b", "Cam B", 2, ""},
        {"Cam C", "Cam C", 3, "警告：您指定的视频设备无效！\r\n"},
    };
    // The stored name is matched against the list without regard to case, and the list's spelling
    // is written back: "cam b" selects index 2 and saves "Cam B". An unknown "Cam C" is inserted
    // before the last entry at index 3 and kept, with a warning but no error.
    for (const auto& c : cases) {
        CSourceSettingSheetLogic page;
        page.LoadDevices(video, audio);
        CProjectSetting ps;
        ps.VideoDevice = c.stored;
        ps.AudioDevice = "(默认的音频设备)";
        FakeHost host;
        page.SetSetting(&host, ps);
        const auto& source = page.GetSource(CaptureKind::Video);
        EXPECT_EQ(source.selected, c.index) << c.stored;
        EXPECT_EQ(source.entries.back(), "查找文件...");
        // Device entries show no button. The button appears only for a chosen file, as the next
        // test shows.
        EXPECT_FALSE(source.IsButtonVisible());
        EXPECT_EQ(page.GetWarnings(), c.warnings) << c.stored;
        EXPECT_EQ(page.GetValidationError(), "");
        CProjectSetting out;
        page.GetSetting(out);
        EXPECT_EQ(out.VideoDevice, c.selected);
        EXPECT_FALSE(out.FileAsVideoInput);
        EXPECT_EQ(out.AudioDevice, "(默认的音频设备)");
    }
}

TEST(SourceSettingPage, WithoutDevicesAsksForAFile)
{
    Testing::CTempFolder temp;
    const std::string movie = temp.Write("in.avi", "x").string();
    CSourceSettingSheetLogic page;
    // With no video devices, the list is a blank entry plus the find-file entry. The blank is
    // selected, which gives both a warning and an error and reports Next as false.
    page.LoadDevices({}, CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Audio, {}));
    FakeHost host;
    page.SetSetting(&host, CProjectSetting{});
    // video is a reference into the page, so later reads see what OnSelect and OnFileChosen
    // change.
    const auto& video = page.GetSource(CaptureKind::Video);
    EXPECT_EQ(video.entries, (std::vector<std::string>{"", "查找文件..."}));
    EXPECT_EQ(video.selected, 0);
    EXPECT_EQ(page.GetWarnings(), "警告：您指定的视频设备无效！\r\n");
    EXPECT_EQ(page.GetValidationError(), "对不起，请您选择有效的视频输入源！");
    EXPECT_FALSE(host.reports.back());

    // OnSelect returns true for the last entry, telling the caller to open the file dialog.
    EXPECT_TRUE(page.OnSelect(CaptureKind::Video, 1)) << "the last entry opens the file dialog";
    // An empty path means the dialog was cancelled, and the earlier selection comes back.
    page.OnFileChosen(CaptureKind::Video, "");
    EXPECT_EQ(video.selected, 0) << "nothing chosen: the entry selected before comes back";
    EXPECT_TRUE(page.OnSelect(CaptureKind::Video, 1));
    // The chosen file is inserted before the find-file entry and selected. This shows the button,
    // clears the messages and reports Next as true.
    page.OnFileChosen(CaptureKind::Video, movie);
    EXPECT_EQ(video.entries, (std::vector<std::string>{"", movie, "查找文件..."}));
    EXPECT_EQ(video.selected, 1);
    EXPECT_TRUE(video.IsButtonVisible());
    EXPECT_EQ(page.GetWarnings(), "");
    EXPECT_EQ(page.GetValidationError(), "");
    EXPECT_TRUE(host.reports.back());

    CProjectSetting out;
    page.GetSetting(out);
    // GetSetting marks file input and stores the path in VideoDevice.
    EXPECT_TRUE(out.FileAsVideoInput);
    EXPECT_EQ(out.VideoDevice, movie);
    EXPECT_EQ(out.GetVideoDeviceName(), movie);
}

TEST(SourceSettingPage, FileInputsBoxesAndMessages)
{
    Testing::CTempFolder temp;
    const std::string sound = temp.Write("talk.wav", "x").string();
    const std::string gone = (temp / "gone.avi").string();
    CSourceSettingSheetLogic page;
    page.LoadDevices(CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Video, {"Cam"}),
                     CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Audio, {"Mic"}));
    CProjectSetting ps;
    ps.FileAsVideoInput = true;
    ps.VideoDevice = gone;
    ps.FileAsAudioInput = true;
    ps.AudioDevice = sound;
    page.SetSetting(nullptr, ps);
    // The missing video file is inserted after "Cam" at index 2 and warned about. The existing
    // audio file gives no warning.
    EXPECT_EQ(page.GetSource(CaptureKind::Video).entries,
              (std::vector<std::string>{"(默认的视频设备)", "Cam", gone, "查找文件..."}));
    EXPECT_EQ(page.GetSource(CaptureKind::Video).selected, 2);
    EXPECT_EQ(page.GetWarnings(), "警告：您指定的视频输入文件不存在，可能已经被删除！\r\n");

    // Unticking a source drops its warnings. With both unticked, the page requires at least one
    // source.
    page.SetChecked(CaptureKind::Video, false);
    EXPECT_EQ(page.GetWarnings(), "") << "an unticked source is not checked";
    page.SetChecked(CaptureKind::Audio, false);
    EXPECT_EQ(page.GetValidationError(), "对不起，请您至少选择一个输入源！");
    page.SetChecked(CaptureKind::Audio, true);
    EXPECT_EQ(page.GetValidationError(), "");
    CProjectSetting out;
    page.GetSetting(out);
    EXPECT_FALSE(out.UseVideo);
    EXPECT_TRUE(out.UseAudio);
    EXPECT_TRUE(out.FileAsAudioInput);
    EXPECT_EQ(out.AudioDevice, sound);

    // Selecting index 1, the "Mic" device, turns file input off and stores the device name.
    page.OnSelect(CaptureKind::Audio, 1);
    page.GetSetting(out);
    EXPECT_FALSE(out.FileAsAudioInput);
    EXPECT_EQ(out.AudioDevice, "Mic");

    // A project shown afterwards starts from the devices again.
    page.SetSetting(nullptr, CProjectSetting{});
    // The earlier file entry is gone: default, Cam and the find-file entry make 3.
    EXPECT_EQ(page.GetSource(CaptureKind::Video).entries.size(), 3u);
}

// None of the five fields is required. An emptied Author still validates and reports Next as true,
// and each field is written back as it stands.
TEST(InformationPage, CopiesItsFiveFields)
{
    CProjectSetting ps;
    ps.Title = "标题";
    ps.Author = "作者";
    ps.Copyright = "(c)";
    ps.Rating = "A";
    ps.Description = "一\r\n二";
    FakeHost host;
    CInformationSheetLogic page;
    page.SetSetting(&host, ps);
    page.SetField(CInformationSheetLogic::Author, "");
    EXPECT_EQ(page.GetValidationError(), "");
    EXPECT_TRUE(host.reports.back());
    CProjectSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.Title, "标题");
    EXPECT_EQ(out.Author, "");
    EXPECT_EQ(out.Copyright, "(c)");
    EXPECT_EQ(out.Rating, "A");
    EXPECT_EQ(out.Description, "一\r\n二");
}
