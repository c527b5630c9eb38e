// The recorder as the program runs it: a Template.prj of the authoring program asks for its slides,
// a deck is imported, a lecture is recorded from the test sources with slide changes and pointer
// moves through the slide pane, and the stop writes the stamped stream and ends the program. Bad
// input (helper files missing, no pointers, no project file, a file input that does not exist)
// gives the messages of the start-up and of the encoder set-up.
// ctest-labels: office asf
#include "foundation/AsfFile.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/ControlPaneLogic.h"
#include "lecturecapture/Encoder.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/windows/ControlPane.h"
#include "lecturecapture/windows/MainForm.h"
#include "lecturecapture/windows/PPTPathSheet.h"
#include "lecturecapture/windows/ProjectForm.h"
#include "lecturecapture/windows/ProjectSettingsDlg.h"
#include "lecturecapture/windows/WebBrowserPane.h"
#include "support/RecorderFixtures.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <map>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    // As the program does at its start: the panes show GIF pictures.
    wxInitAllImageHandlers();
    return RunUiTests(argc, argv);
}

namespace {

const fs::path kBuildProgram = SUITE_PROGRAM_DIR;

// A Template.prj as the authoring program writes it: no slides yet; test sources as inputs.
fs::path WriteTemplateProject(const fs::path& folder)
{
    CProjectSetting ps;
    ps.ProjectFolder = folder.string();
    ps.ProjectName = "Template";
    ps.CourseName = "计算机网络";
    ps.TeacherName = "李明";
    ps.VideoDevice = "videotestsrc";
    ps.AudioDevice = "audiotestsrc";
    ps.sOutputStreamFile = "lecture";
    fs::create_directories(folder / "CourseInfo");
    ps.SaveToFile();
    return ps.GetProjectFileName();
}

// A program folder of the test's own: the build's helper programs, profile, pictures and
// pointers linked in, less what a case leaves out.
fs::path MakeProgramFolder(const fs::path& folder, const std::vector<std::string>& leaveOut)
{
    fs::create_directories(folder);
    for (const char* name : {"AsfStamp", "ScriptTidy", "Standard.prx", "Recording.gif", "Paused.gif", "Cursors", "Template"}) {
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
            fs::create_symlink(kBuildProgram / name, folder / name);
    }
    return folder;
}

// Answers every message box: Yes to a question, OK to the rest; dialogs go to onDialog.
struct Answers {
    explicit Answers(std::function<int(wxDialog*)> onDialog = nullptr) : hook(wxID_OK, std::move(onDialog))
    {
        hook.onMessage = [this] {
            hook.messageAnswer = (hook.messages.back().style & wxYES_NO) ? wxID_YES : wxID_OK;
        };
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CDialogHook::Message& message : hook.messages)
            texts.push_back(message.text);
        return texts;
    }
    CDialogHook hook;
};

// Watches the main window until it is gone; the exit status it leaves.
struct MainWatch {
    explicit MainWatch(frmMain* main) : window(main)
    {
        main->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window) {
                exitCode = window->ExitCode();
                window = nullptr;
            }
            event.Skip();
        });
    }
    frmMain* window;
    int exitCode = -1;
};

std::string SlideFrame(frmProject* project, const std::string& expression)
{
    CScriptValue value;
    if (!project->SlidePane()->GetBrowser().RunPageScript(
            "(() => { try { const w = window.frames['PPTSld']; return String(" + expression +
                "); } catch (e) { return 'error: ' + e; } })()",
            &value))
        return "";
    return value.text;
}

}  // namespace

TEST(LectureCapture, RecordsALectureFromATemplateProjectAndEnds)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("lecture");
    const fs::path deck = Testing::MakeDeck(folder, "lesson", {"课程简介", "第二讲 路由", "第三讲 交换"});
    ASSERT_FALSE(deck.empty());
    const fs::path projectFile = WriteTemplateProject(folder / "视频 一");

    // The first settings dialog asks for the slides; any later one (a failed set-up) is cancelled.
    std::vector<int> askedTabs;
    Answers answers([&](wxDialog* dialog) {
        auto* settings = dynamic_cast<dlgProjectSettings*>(dialog);
        if (settings)
            askedTabs.push_back(settings->tabSettings->GetSelection());
        if (!settings || askedTabs.size() > 1)
            return wxID_CANCEL;
        settings->CallAfter([settings, deck] {
            auto* sheet = static_cast<sheetPPTPath*>(settings->GetSheet(dlgProjectSettings::tabPPTPath));
            sheet->txtPPTFile->SetValue(wxString::FromUTF8(deck.string()));
            Click(settings, settings->cmdOK->GetId());
        });
        return wxID_NONE;
    });

    int startCode = -1;
    frmMain* main = StartMain("\"" + projectFile.string() + "\"", startCode);
    ASSERT_NE(main, nullptr) << startCode;
    MainWatch watch(main);
    ASSERT_TRUE(PumpUntil(
        [&] { return main->ActiveProjectWindow() && main->ActiveProjectWindow()->IsShown() && !askedTabs.empty(); },
        300s));
    EXPECT_EQ(askedTabs, (std::vector<int>{dlgProjectSettings::tabPPTPath}));
    frmProject* project = main->ActiveProjectWindow();
    ASSERT_EQ(project->Logic().SlideList().size(), 3u);
    // A wide window, as most screens are: the slide show takes the height, the left column the rest.
    main->SetSize(0, 0, 1280, 720);
    EXPECT_EQ(main->Config().RecentFiles.Slots()[0], fs::absolute(projectFile).string());
    ASSERT_TRUE(project->Logic().EncoderPrepared()) << project->Logic().SetupError();
    ASSERT_TRUE(PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 30s));

    // Start from the toolbar; the start question is answered Yes.
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
    ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esRunning; }, 30s));
    PumpEvents(1500ms);

    // Pointer moves in the slide frame, reported by the frame's script.
    for (int i = 0; i < 6; ++i) {
        SlideFrame(project, "w.document.dispatchEvent(new w.MouseEvent('mousemove', {clientX: " +
                                std::to_string(40 + 20 * i) + ", clientY: " + std::to_string(30 + 10 * i) +
                                ", bubbles: true}))");
        PumpEvents(200ms);
    }
    // The next step from the toolbar brings slide 2; the slide list chooses slide 3.
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnNext);
    ASSERT_TRUE(PumpUntil([&] { return project->Logic().CurrentSlide() == 1; }, 30s));
    PumpEvents(1000ms);
    project->NavigateToSlide(2);
    ASSERT_TRUE(PumpUntil([&] { return project->Logic().CurrentSlide() == 2; }, 30s));
    PumpEvents(1000ms);

    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "LectureCaptureRecording.png";
    ASSERT_TRUE(SaveWindowScreenshot(project, png));

    const CProjectSetting setting = project->ProjectSetting();
    EXPECT_FALSE(project->Logic().PointerTable().GetTable().empty());
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnStop);
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 120s));
    EXPECT_EQ(watch.exitCode, 0);
    const std::vector<std::string> texts = answers.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kStartQuestion), 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kRecordingDoneMessage);

    // The stamped stream: the markers of the three slides and commands whose entries in s.esf
    // are the slide changes.
    const Asf::CAsfFile stream(setting.GetOutputStreamFile());
    ASSERT_EQ(stream.GetMarkers().size(), 3u);
    EXPECT_LT(stream.GetMarkers()[0].time, stream.GetMarkers()[1].time);
    const std::string esf = File::ReadWholeFile(setting.GetEncodedScriptFile());
    ASSERT_GT(esf.size(), 2u);
    const size_t mainLength = static_cast<uint8_t>(esf[esf.size() - 2]) | (static_cast<uint8_t>(esf.back()) << 8);
    const std::vector<std::string> mainList =
        SplitString(esf.substr(esf.size() - 2 - mainLength, mainLength), ';');
    int navigations = 0, moves = 0;
    for (const Asf::ScriptCommand& command : stream.GetScriptCommands()) {
        const int index = std::stoi(command.type);
        if (index >= 0) {
            ++moves;
            continue;
        }
        ASSERT_LE(static_cast<size_t>(-index), mainList.size());
        if (mainList[static_cast<size_t>(-index - 1)].rfind("NavigateSlide(", 0) == 0)
            ++navigations;
    }
    EXPECT_EQ(navigations, 2);
    EXPECT_GT(moves, 0);
    EXPECT_FALSE(fs::exists(setting.GetPreviewStreamFile()));
}

TEST(LectureCapture, BadInputGivesItsMessage)
{
    const fs::path folder = MakeTempFolder("recorder-bad");
    const fs::path missingProject = folder / "none" / "Template.prj";
    struct Case {
        std::string name;
        std::vector<std::string> leaveOut;
        std::vector<std::string> messages;
        bool starts;  // the main window opens (and closes itself)
    };
    const Case cases[] = {
        {"no-asfstamp", {"AsfStamp"}, {"对不起，没有找到文件 AsfStamp，程序启动失败！"}, false},
        {"no-scripttidy", {"ScriptTidy"}, {"对不起，没有找到文件 ScriptTidy，程序启动失败！"}, false},
        {"no-profile", {"Standard.prx", "Paused.gif"}, {"对不起，没有找到文件 Standard.prx，程序启动失败！"}, false},
        {"no-cursors", {"Cursors"}, {kCursorLoadFailedMessage}, false},
        {"no-project", {}, {kInvalidProjectFileMessage}, true},
        {"no-pictures",
         {"Recording.gif", "Paused.gif"},
         {"警告！加载 Recording.gif时出错，程序将不能完全正常显示！", "警告！加载 Paused.gif时出错，程序将不能完全正常显示！",
          kInvalidProjectFileMessage},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecorderProgramFolder(MakeProgramFolder(folder / c.name, c.leaveOut));
        Answers answers;
        int code = -1;
        frmMain* main = StartMain(missingProject.string(), code);
        EXPECT_EQ(main != nullptr, c.starts);
        if (main) {
            MainWatch watch(main);
            ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
            code = watch.exitCode;
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(answers.Texts(), c.messages);
        for (const CDialogHook::Message& message : answers.hook.messages)
            EXPECT_EQ(message.caption, kRecorderTitle);
    }
    PumpEvents(200ms);
}

TEST(LectureCapture, AFileInputThatDoesNotExistOffersTheInputTab)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-file-input");
    CProjectSetting ps;
    ps.ProjectFolder = (folder / "video").string();
    ps.ProjectName = "Template";
    ps.CourseName = "网络";
    ps.TeacherName = "李";
    ps.sOutputStreamFile = "lecture";
    ps.FileAsVideoInput = true;
    ps.VideoDevice = (folder / "没有的录像.avi").string();
    ps.UseAudio = false;
    ps.PPTFile = Testing::MakeSavedShow(folder, "deck", {"开始", "结束"}).string();
    fs::create_directories(fs::path(ps.ProjectFolder) / "CourseInfo");
    ps.ConvertPPTToHtm();
    ps.SaveToFile();

    std::vector<int> tabs;
    Answers answers([&](wxDialog* dialog) {
        if (auto* settings = dynamic_cast<dlgProjectSettings*>(dialog))
            tabs.push_back(settings->tabSettings->GetSelection());
        return wxID_CANCEL;
    });
    int code = -1;
    frmMain* main = StartMain(ps.GetProjectFileName().string(), code);
    ASSERT_NE(main, nullptr);
    MainWatch watch(main);
    ASSERT_TRUE(PumpUntil([&] { return !tabs.empty(); }, 60s));
    EXPECT_EQ(tabs, (std::vector<int>{dlgProjectSettings::tabSourceSetting}));
    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kSetupFailedMessage}));
    ASSERT_NE(main->ActiveProjectWindow(), nullptr);
    EXPECT_FALSE(main->ActiveProjectWindow()->Logic().EncoderPrepared());

    // Start without a prepared encoder offers the inputs again instead of recording.
    main->ActiveProjectWindow()->StartRecord();
    ASSERT_TRUE(PumpUntil([&] { return tabs.size() == 2; }, 30s));
    EXPECT_EQ(main->ActiveProjectWindow()->EncoderStatus(), esStopped);

    main->Close();
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
    EXPECT_EQ(watch.exitCode, 2);
}
