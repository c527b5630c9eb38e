// The recorder as the program runs it: a Template.prj of the authoring program asks for its slides,
// a deck is imported, a lecture is recorded from the test sources with slide changes and pointer
// moves through the slide pane, and the stop writes the stamped stream and ends the program. Bad
// input (helper files missing, no pointers, no project file, a file input that does not exist)
// gives the messages of the start-up, above its splash, and of the encoder set-up. The toolbar's
// pointer picker, also where the program's dialogs are placed as it places them, and full-screen
// recording; an encoder error in the middle of a recording; a .pptx deck's titles in the slide
// list, the outline and the markers.
// ctest-labels: office asf
#include "foundation/AsfFile.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/ControlPaneLogic.h"
#include "lecturecapture/Encoder.h"
#include "lecturecapture/GstEncoder.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/Ferule.h"
#include "lecturecapture/windows/ChooseCursorDlg.h"
#include "lecturecapture/windows/ColumnSash.h"
#include "lecturecapture/windows/ControlPane.h"
#include "lecturecapture/windows/MainForm.h"
#include "lecturecapture/windows/PPTPathSheet.h"
#include "lecturecapture/windows/PreviewPane.h"
#include "lecturecapture/windows/ProjectForm.h"
#include "lecturecapture/windows/ProjectSettingsDlg.h"
#include "lecturecapture/windows/SlideListPane.h"
#include "lecturecapture/windows/StatusPane.h"
#include "lecturecapture/windows/WebBrowserPane.h"
#include "support/RecorderFixtures.h"
#include "support/SlideFrame.h"
#include "promptkit/tests/support/ScreenCapture.h"
#include "uikit/OpenDialogs.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
// After msgdlg.h, which declares the generic box's base.
#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <memory>
#include <utility>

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

// A project in the folder recording from the test sources, its folder made; not yet saved.
CProjectSetting TestSourcesProject(const fs::path& folder)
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
    return ps;
}

// The display information of the whole recording: a title and a description of two lines.
const std::string kDisplayTitle = "第一讲 网络概述";
const std::string kDisplayDescription = "计算机网络的组成\r\n网络的分类";

// A Template.prj as the authoring program writes it: no slides yet; test sources as inputs; the
// display information as the settings' last page gives it.
fs::path WriteTemplateProject(const fs::path& folder)
{
    CProjectSetting ps = TestSourcesProject(folder);
    ps.Title = kDisplayTitle;
    ps.Description = kDisplayDescription;
    ps.SaveToFile();
    return ps.GetProjectFileName();
}

// A project with its slides imported, recording from the test sources unless changed.
CProjectSetting SavedProject(const fs::path& folder, const std::function<void(CProjectSetting&)>& change = nullptr)
{
    CProjectSetting ps = TestSourcesProject(folder / "video");
    if (change)
        change(ps);
    ps.PPTFile = Testing::MakeSavedShow(folder, "deck", {"开始", "第二张", "结束"}).string();
    ps.ConvertPPTToHtm();
    ps.SaveToFile();
    return ps;
}

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// What the screen shows in the rectangle (as far as it lies on the screen) once the paints waiting
// now are done, as the screenshot of that name: read from the X server without raising a window
// over another (a copy of the screen through wx misses the show's top-level window).
bool SaveScreenShot(const wxRect& rect, const std::string& name)
{
    PumpEvents(300ms);
    return SaveScreenArea(rect.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize())), kShots / name);
}

// A program folder of the test's own: the build's helper programs, profile, pictures and
// pointers linked in, less what a case leaves out.
fs::path MakeProgramFolder(const fs::path& folder, const std::vector<std::string>& leaveOut)
{
    fs::create_directories(folder);
    for (const char* name :
         {"AsfStamp", "ScriptTidy", "Standard.prx", "Recording.gif", "Paused.gif", "Cursors", "Template"}) {
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
            fs::create_symlink(kBuildProgram / name, folder / name);
    }
    return folder;
}

// Answers every message box: Yes to a question, OK to the rest; dialogs go to onDialog.
struct Answers {
    explicit Answers(std::function<int(wxDialog*)> onDialog = nullptr) : hook(wxID_OK, std::move(onDialog))
    {
        hook.onMessage = [this] { hook.messageAnswer = (hook.messages.back().style & wxYES_NO) ? wxID_YES : wxID_OK; };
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

// Answers every box as Answers does; each settings dialog is cancelled and its tab noted.
struct CancelledSettings {
    std::vector<int> tabs;
    Answers answers{[this](wxDialog* dialog) {
        if (auto* settings = dynamic_cast<dlgProjectSettings*>(dialog))
            tabs.push_back(settings->tabSettings->GetSelection());
        return wxID_CANCEL;
    }};
};

// Watches the main window until it is gone; the exit status it leaves.
struct MainWatch {
    explicit MainWatch(frmMain* main) : window(main)
    {
        if (main)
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

// The program started on the saved project, once its project window shows; nullptr when not.
frmMain* StartOnProject(const CProjectSetting& ps)
{
    int code = -1;
    frmMain* main = StartMain(ps.GetProjectFileName().string(), code);
    EXPECT_NE(main, nullptr) << code;
    if (!main || !PumpUntil([&] { return main->ActiveProjectWindow() && main->ActiveProjectWindow()->IsShown(); }, 120s))
        return nullptr;
    return main;
}

// The program started on the saved project and watched until its main window goes; project: its
// project window once shown with the encoder prepared, nullptr (the test failed) when not.
struct ProgramOnProject {
    explicit ProgramOnProject(const CProjectSetting& ps) : main(StartOnProject(ps)), watch(main)
    {
        if (main && main->ActiveProjectWindow()->Logic().EncoderPrepared())
            project = main->ActiveProjectWindow();
        else if (main)
            ADD_FAILURE() << main->ActiveProjectWindow()->Logic().SetupError();
    }
    frmMain* main;
    MainWatch watch;
    frmProject* project = nullptr;
};

std::string SlideFrame(frmProject* project, const std::string& expression)
{
    return Testing::SlideFrameValue(project->SlidePane()->GetBrowser(), expression);
}

// The size the show fits the slide (4:3) to in a browser of that size.
wxSize FittedSlide(const wxSize& browser)
{
    if (browser.x * 3 > browser.y * 4)
        return {static_cast<int>(std::lround(browser.y * 4 / 3.0)), browser.y};
    return {browser.x, static_cast<int>(std::lround(browser.x * 3 / 4.0))};
}

// Whether the picture shows the slide (a gradient, dark at the bottom) painted at its full size
// in the browser's place: a slide painted smaller leaves the show's black at the bottom corners.
bool ShowsWholeSlide(const wxImage& shown, const wxRect& browser)
{
    const wxSize slide = FittedSlide(browser.GetSize());
    if (!shown.IsOk() || !wxRect(shown.GetSize()).Contains(browser) || slide.x < 16 || slide.y < 16)
        return false;
    const auto colour = [&](int x, int y) {
        const wxPoint at = browser.GetPosition() + wxPoint(x, y);
        return std::array{shown.GetRed(at.x, at.y), shown.GetGreen(at.x, at.y), shown.GetBlue(at.x, at.y)};
    };
    const auto bottom = colour(slide.x / 2, slide.y * 3 / 4);
    return colour(slide.x / 2, slide.y / 4) != bottom && bottom != std::array<unsigned char, 3>{0, 0, 0} &&
           colour(4, slide.y - 4) == bottom && colour(slide.x - 4, slide.y - 4) == bottom;
}

// Saves what the screen shows of the main window once the slide is laid out and painted over the
// whole slide browser, and tells where the window stood then. The window manager may give the
// window another size after it was shown, and the show fits the slide to a new size and paints
// it a while after the browser got it: a picture taken meanwhile shows a smaller slide. So the
// browser must fill its pane (the pane may have its new size before the browser has), the window
// and the browser must stand as they stood before the picture, and the show must have fitted the
// slide to that browser and painted it.
bool SaveSlideFillingThePane(frmMain* main, frmProject* project, const std::string& png, wxRect& window)
{
    wxWindow* browser = project->SlidePane()->GetBrowser().GetWebView();
    if (browser->GetRect() != project->SlidePane()->GetContentRect())
        return false;
    const auto place = [&] {
        return std::make_pair(main->GetScreenRect(),
                              wxRect(browser->GetScreenPosition() - main->GetScreenPosition(), browser->GetSize()));
    };
    const auto before = place();
    const wxSize slide = FittedSlide(before.second.GetSize());
    const std::string fitted = SlideFrame(project, "w.document.getElementById('SlideObj').offsetWidth + 'x' + "
                                                   "w.document.getElementById('SlideObj').offsetHeight");
    if (fitted != std::to_string(slide.x) + "x" + std::to_string(slide.y))
        return false;
    if (!SaveScreenShot(before.first, png) || place() != before)
        return false;
    window = before.first;
    return ShowsWholeSlide(wxImage(wxString((kShots / png).string()), wxBITMAP_TYPE_PNG), before.second);
}

// Whether the preview window is given new pictures of the camera now, and what the screen shows
// of the preview pane then.
bool PreviewIsLive(frmMain* main, frmProject* project, const std::string& screenshot)
{
    auto* encoder = dynamic_cast<CGstEncoder*>(&main->Encoder());
    if (!encoder)
        return false;
    const uint64_t shown = encoder->GetPreviewFrames();
    if (!PumpUntil([&] { return encoder->GetPreviewFrames() > shown + 10; }, 30s))
        return false;
    const wxRect pane = project->PreviewPane()->GetScreenRect();
    if (!SaveScreenShot(pane, screenshot))
        return false;
    // The test pictures are bars of colour: most of the pane is not black.
    wxImage image(wxString((kShots / screenshot).string()), wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return false;
    long lit = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            lit += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 120;
    return lit * 2 > static_cast<long>(image.GetWidth()) * image.GetHeight();
}

// This process's standard error goes into a file while it is held: what GTK prints.
class CCapturedStderr {
public:
    explicit CCapturedStderr(fs::path file) : m_file(std::move(file))
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CCapturedStderr() { Stop(); }
    CCapturedStderr(const CCapturedStderr&) = delete;
    CCapturedStderr& operator=(const CCapturedStderr&) = delete;

    // Standard error back where it was; what was written meanwhile.
    std::string Stop()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
        return File::ReadWholeFile(m_file);
    }

private:
    fs::path m_file;
    int m_saved = -1;
};

// Once the settings dialog shows, its slides page takes the deck and the dialog is confirmed.
void TakeSlides(dlgProjectSettings* settings, const fs::path& deck)
{
    settings->CallAfter([settings, deck] {
        auto* sheet = static_cast<sheetPPTPath*>(settings->GetSheet(dlgProjectSettings::tabPPTPath));
        sheet->txtPPTFile->SetValue(wxString::FromUTF8(deck.string()));
        Click(settings, settings->cmdOK->GetId());
    });
}

wxListCtrl* SlideList(frmProject* project)
{
    for (wxWindow* child : project->SlideListPane()->GetChildren())
        if (auto* list = dynamic_cast<wxListCtrl*>(child))
            return list;
    return nullptr;
}

// The camera shows in the preview before the recording starts. The preview follows its window's
// size while the camera runs: a new size reaches the scaler while pictures of the old one are
// still on their way, and the camera goes on.
void ExpectThePreviewLiveAsItsWindowResizes(frmMain* main, frmProject* project)
{
    EXPECT_TRUE(PreviewIsLive(main, project, "LectureCapturePreviewBeforeRecording.png"));
    auto* encoder = dynamic_cast<CGstEncoder*>(&main->Encoder());
    ASSERT_NE(encoder, nullptr);
    const uintptr_t previewWindow = project->PreviewPane()->GetPreviewWindowId();
    for (int i = 0; i < 500 && project->Logic().EncoderPrepared(); ++i) {
        encoder->SetPreviewSize(100 + i * 37 % 300, 80 + i * 53 % 200);
        EXPECT_TRUE(encoder->StartPreview(previewWindow));
        PumpEvents(5ms);
    }
    ASSERT_TRUE(project->Logic().EncoderPrepared()) << project->Logic().SetupError();
    project->Logic().StartPreview();
    EXPECT_TRUE(PreviewIsLive(main, project, "LectureCapturePreviewResized.png"));
}

// The recording started from the toolbar (the start question answered Yes), with pointer moves
// in the slide frame, a pause, and slides 2 and 3 chosen by the toolbar and by the slide list.
void RecordPointerMovesAPauseAndSlideChanges(Answers& answers, frmMain* main, frmProject* project)
{
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
    ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esRunning; }, 30s));
    PumpEvents(1500ms);

    // Pointer moves in the slide frame, reported by the frame's script.
    for (int i = 0; i < 6; ++i) {
        SlideFrame(project,
                   "w.document.dispatchEvent(new w.MouseEvent('mousemove', {clientX: " + std::to_string(40 + 20 * i) +
                       ", clientY: " + std::to_string(30 + 10 * i) + ", bubbles: true}))");
        PumpEvents(200ms);
    }
    // A pause: while its question is open the camera still shows; the recording goes on. The
    // answers stay with the test's later boxes, so they hold nothing of this step's own.
    const auto pausedLive = std::make_shared<bool>(false);
    answers.hook.onMessage = [&answers, main, project, pausedLive] {
        const bool paused = answers.hook.messages.back().text == kPausedQuestion;
        if (paused)
            *pausedLive = PreviewIsLive(main, project, "LectureCapturePreviewPaused.png");
        answers.hook.messageAnswer = (answers.hook.messages.back().style & wxYES_NO) ? wxID_YES : wxID_OK;
    };
    project->PauseRecord();
    EXPECT_TRUE(*pausedLive);
    ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esRunning; }, 30s));
    // The next step from the toolbar brings slide 2; the slide list chooses slide 3.
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnNext);
    ASSERT_TRUE(PumpUntil([&] { return project->Logic().CurrentSlide() == 1; }, 30s));
    PumpEvents(1000ms);
    project->NavigateToSlide(2);
    ASSERT_TRUE(PumpUntil([&] { return project->Logic().CurrentSlide() == 2; }, 30s));
    PumpEvents(1000ms);
}

// The stamped stream: the markers of the three slides and commands whose entries in s.esf are
// the slide changes; the raw stream gone; the stream whole and with the display information.
void ExpectTheStampedStream(const CProjectSetting& setting)
{
    const Asf::CAsfFile stream(setting.GetOutputStreamFile());
    ASSERT_EQ(stream.GetMarkers().size(), 3u);
    EXPECT_LT(stream.GetMarkers()[0].time, stream.GetMarkers()[1].time);
    const std::string esf = File::ReadWholeFile(setting.GetEncodedScriptFile());
    ASSERT_GT(esf.size(), 2u);
    const size_t mainLength = static_cast<uint8_t>(esf[esf.size() - 2]) | (static_cast<uint8_t>(esf.back()) << 8);
    const std::vector<std::string> mainList = SplitString(esf.substr(esf.size() - 2 - mainLength, mainLength), ';');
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
    // Every packet of the final stream, the last one too, is one another demuxer reads.
    EXPECT_EQ(Testing::AsfFixtures::FfmpegErrors(setting.GetOutputStreamFile()), "");
    // The display information is in the stream as players read it.
    const std::string tags = Testing::AsfFixtures::ProbeTags(setting.GetOutputStreamFile());
    EXPECT_NE(tags.find("\"" + kDisplayTitle + "\""), std::string::npos) << tags;
    EXPECT_NE(tags.find("计算机网络的组成\\r\\n网络的分类"), std::string::npos) << tags;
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
        TakeSlides(settings, deck);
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
    ASSERT_NO_FATAL_FAILURE(ExpectThePreviewLiveAsItsWindowResizes(main, project));
    ASSERT_NO_FATAL_FAILURE(RecordPointerMovesAPauseAndSlideChanges(answers, main, project));

    const fs::path png = kShots / "LectureCaptureRecording.png";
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

    ASSERT_NO_FATAL_FAILURE(ExpectTheStampedStream(setting));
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
         {"警告！加载 Recording.gif时出错，程序将不能完全正常显示！",
          "警告！加载 Paused.gif时出错，程序将不能完全正常显示！", kInvalidProjectFileMessage},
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
    const CProjectSetting ps = SavedProject(folder, [&](CProjectSetting& p) {
        p.FileAsVideoInput = true;
        p.VideoDevice = (folder / "没有的录像.avi").string();
        p.UseAudio = false;
    });

    CancelledSettings cancelled;
    std::vector<int>& tabs = cancelled.tabs;
    Answers& answers = cancelled.answers;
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

// A template project whose settings dialog is cancelled leaves the main window empty: painted in
// the application-workspace colour, not the white of a window's inside (the screenshot).
TEST(LectureCapture, ACancelledProjectLeavesTheWorkspaceInItsColour)
{
    Testing::UseBuildProgramFolder();
    const fs::path projectFile = WriteTemplateProject(MakeTempFolder("recorder-workspace") / "视频");
    CancelledSettings cancelled;
    int code = -1;
    frmMain* main = StartMain("\"" + projectFile.string() + "\"", code);
    ASSERT_NE(main, nullptr) << code;
    MainWatch watch(main);
    ASSERT_TRUE(PumpUntil([&] { return !cancelled.tabs.empty(); }, 60s));
    ASSERT_TRUE(PumpUntil([&] { return main->IsShownOnScreen(); }, 10s));
    PumpEvents(500ms);
    EXPECT_TRUE(main->ActiveProjectWindow() == nullptr || !main->ActiveProjectWindow()->IsShown());

    const wxColour workspace = main->GetBackgroundColour();
    EXPECT_NE(workspace, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    const wxRect area = main->GetScreenRect();
    ASSERT_TRUE(SaveScreenShot(area, "LectureCaptureEmptyWorkspace.png"));
    const wxImage shown(wxString((kShots / "LectureCaptureEmptyWorkspace.png").string()), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shown.IsOk());
    const wxPoint middle(shown.GetWidth() / 2, shown.GetHeight() / 2);
    EXPECT_EQ(wxColour(shown.GetRed(middle.x, middle.y), shown.GetGreen(middle.x, middle.y),
                       shown.GetBlue(middle.x, middle.y)),
              workspace);

    main->Close();
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
}

TEST(LectureCapture, AProjectOpenedAtTheStartShowsItsSlidesAndEachLoadEndsTheWait)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-start-slides");
    const CProjectSetting ps = SavedProject(folder);
    Answers answers;

    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    frmProject* project = program.project;
    Control::MFC::CWebBrowser2Ex& browser = project->SlidePane()->GetBrowser();
    // The show's page ended its wait by loading, and the browser counts no load still running.
    EXPECT_EQ(browser.GetWaitExpired(), "");
    EXPECT_EQ(browser.GetReadyState(), CWebBrowser2::READYSTATE_COMPLETE);
    EXPECT_EQ(SlideFrame(project, "w.location.pathname.split('/').pop()"), "slide0001.htm");
    EXPECT_EQ(SlideFrame(project, "w.document.readyState"), "complete");
    EXPECT_EQ(SlideFrame(project, "w.document.querySelector('img[src=\"slide0001.png\"]').naturalWidth"), "8");

    // A slide chosen from the list is in the frame when the wait for it returns.
    project->NavigateToSlide(1);
    EXPECT_EQ(SlideFrame(project, "w.location.pathname.split('/').pop()"), "slide0002.htm");
    project->NavigateToSlide(0);
    EXPECT_EQ(SlideFrame(project, "w.location.pathname.split('/').pop()"), "slide0001.htm");
    EXPECT_EQ(browser.GetWaitExpired(), "");
    EXPECT_TRUE(SaveScreenShot(project->SlidePane()->GetScreenRect(), "LectureCaptureStartSlides.png"));

    program.main->Close();
    ASSERT_TRUE(PumpUntil([&] { return program.watch.window == nullptr; }, 30s));
}

namespace {

// Once the picker shows above the toolbar at the pointer button (the window manager places it in
// its own time), where it stands and what the screen shows; its third pointer is chosen with the
// list's own activation.
void PickTheThirdPointer(dlgChooseCursor* picker, frmProject* project, wxRect& pickerRect)
{
    wControl* toolbar = project->ToolbarPane();
    PumpUntil(
        [&] {
            pickerRect = picker->GetScreenRect();
            return pickerRect.x == toolbar->GetButton(CControlPaneLogic::btnFerule)->GetScreenPosition().x &&
                   pickerRect.GetBottom() + 1 == toolbar->GetScreenPosition().y;
        },
        10s);
    EXPECT_EQ(picker->lvCursors->GetItemCount(), static_cast<int>(FeruleLib::GetFerules().size()));
    EXPECT_TRUE(
        SaveScreenShot(wxGetTopLevelParent(picker->GetParent())->GetScreenRect(), "LectureCapturePointerPicker.png"));
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, picker->lvCursors->GetId());
    activate.m_itemIndex = 2;
    picker->lvCursors->GetEventHandler()->ProcessEvent(activate);
}

// The picker opens above the toolbar at the pointer button (pickerRect: where it stood); the
// choice is the pointer, and where the picker stood the window shows again what it showed before.
void PickAPointerAboveTheToolbar(frmMain* main, frmProject* project, const wxRect& pickerRect)
{
    wControl* toolbar = project->ToolbarPane();
    // The slide painted over the whole slide pane, the layout settled, before the picker opens over it.
    wxRect window;
    ASSERT_TRUE(PumpUntil(
        [&] { return SaveSlideFillingThePane(main, project, "LectureCaptureBeforePicker.png", window); }, 60s));
    toolbar->RunButton(CControlPaneLogic::btnFerule);
    const auto pickerArea = [&](const char* png) {
        const wxImage image(wxString((kShots / png).string()), wxBITMAP_TYPE_PNG);
        const wxRect inWindow = wxRect(pickerRect.GetPosition() - window.GetPosition(), pickerRect.GetSize());
        return image.IsOk() ? image.GetSubImage(inWindow.Intersect(wxRect(image.GetSize()))) : wxImage();
    };
    const wxImage before = pickerArea("LectureCaptureBeforePicker.png");
    ASSERT_TRUE(before.IsOk());
    EXPECT_TRUE(PumpUntil(
        [&] {
            const wxImage after = SaveScreenShot(window, "LectureCaptureAfterPicker.png")
                                      ? pickerArea("LectureCaptureAfterPicker.png")
                                      : wxImage();
            return after.IsOk() && after.GetSize() == before.GetSize() &&
                   std::equal(after.GetData(), after.GetData() + after.GetWidth() * after.GetHeight() * 3,
                              before.GetData());
        },
        20s))
        << "the picker's place was not painted again";
    EXPECT_EQ(pickerRect.x, toolbar->GetButton(CControlPaneLogic::btnFerule)->GetScreenPosition().x);
    EXPECT_EQ(pickerRect.GetBottom() + 1, toolbar->GetScreenPosition().y);
    EXPECT_EQ(project->Logic().FeruleIndex(), 2);
    EXPECT_EQ(toolbar->GetLogic().GetFeruleIndex(), 2);
}

// After No to full screen's start question the slides are back in the main window, nothing
// records, and the window system shows the window again before the teacher's next click.
void ExpectTheWindowBackAfterFullScreenWasRefused(frmMain* main, frmProject* project)
{
    EXPECT_FALSE(project->Logic().FullScreen());
    EXPECT_TRUE(main->IsShown());
    EXPECT_EQ(wxGetTopLevelParent(project->SlidePane()), main);
    EXPECT_EQ(project->EncoderStatus(), esStopped);
    ASSERT_TRUE(PumpUntil([&] { return main->IsShownOnScreen() && project->SlidePane()->IsShownOnScreen(); }, 60s));
    PumpEvents(300ms);
}

// Full screen with Yes to the start question records with the slides alone over the whole screen.
void RecordInFullScreen(frmMain* main, frmProject* project, const wxRect& screen)
{
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnFullScreen);
    ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esRunning; }, 30s));
    ASSERT_TRUE(PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 30s));
    wxWindow* slides = wxGetTopLevelParent(project->SlidePane());
    // The window system places the full-screen window in its own time on a busy machine.
    ASSERT_TRUE(PumpUntil(
        [&] {
            slides = wxGetTopLevelParent(project->SlidePane());
            return !main->IsShown() && slides != main && slides->GetScreenRect() == screen &&
                   project->SlidePane()->GetScreenRect() == screen;
        },
        60s));
    EXPECT_TRUE(project->Logic().FullScreen());
    EXPECT_FALSE(main->IsShown());
    EXPECT_NE(slides, main);
    EXPECT_EQ(slides->GetScreenRect(), screen);
    EXPECT_EQ(project->SlidePane()->GetScreenRect(), screen);
    EXPECT_TRUE(SaveScreenShot(screen, "LectureCaptureFullScreen.png"));
}

}  // namespace

TEST(LectureCapture, TheToolbarPicksAPointerAndRecordsInFullScreen)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-full-screen");
    const CProjectSetting ps = SavedProject(folder);

    frmMain* main = nullptr;
    frmProject* project = nullptr;
    // The picker is shown and its third pointer chosen with the list's own activation.
    wxRect pickerRect;
    Answers answers([&](wxDialog* dialog) {
        auto* picker = dynamic_cast<dlgChooseCursor*>(dialog);
        if (!picker)
            return wxID_CANCEL;
        picker->CallAfter([&, picker] { PickTheThirdPointer(picker, project, pickerRect); });
        return wxID_NONE;
    });
    // The start question is answered No first, then Yes; what the screen held when it was asked.
    bool startYes = false;
    std::vector<bool> mainShownAtQuestion;
    std::vector<wxRect> slidesAtQuestion;
    answers.hook.onMessage = [&] {
        const bool question = answers.hook.messages.back().style & wxYES_NO;
        answers.hook.messageAnswer = question ? (startYes ? wxID_YES : wxID_NO) : wxID_OK;
        if (question && answers.hook.messages.back().text == kStartQuestion) {
            mainShownAtQuestion.push_back(main->IsShown());
            slidesAtQuestion.push_back(wxGetTopLevelParent(project->SlidePane())->GetScreenRect());
        }
    };

    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    main = program.main;
    project = program.project;
    MainWatch& watch = program.watch;
    main->SetSize(0, 0, 1280, 720);
    ASSERT_GE(FeruleLib::GetFerules().size(), 3u);
    ASSERT_TRUE(PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 30s));

    ASSERT_NO_FATAL_FAILURE(PickAPointerAboveTheToolbar(main, project, pickerRect));

    // Full screen with No to the start question: the slides were alone on the screen, and the
    // window is back as it was.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnFullScreen);
    ASSERT_EQ(slidesAtQuestion.size(), 1u);
    EXPECT_EQ(slidesAtQuestion[0], screen);
    EXPECT_FALSE(mainShownAtQuestion[0]);
    ASSERT_NO_FATAL_FAILURE(ExpectTheWindowBackAfterFullScreenWasRefused(main, project));

    // Full screen with Yes records over the whole screen.
    startYes = true;
    ASSERT_NO_FATAL_FAILURE(RecordInFullScreen(main, project, screen));

    const CProjectSetting setting = project->ProjectSetting();
    project->StopRecord();
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 120s));
    EXPECT_EQ(watch.exitCode, 0);
    EXPECT_EQ(answers.Texts().back(), kRecordingDoneMessage);
    // The chosen pointer's picture is the one the player pages show.
    EXPECT_EQ(File::ReadWholeFile(setting.GetMouseFile()), File::ReadWholeFile(FeruleLib::GetFerules()[2].MouseFile));
}

TEST(LectureCapture, AnEncoderErrorWhileRecordingIsShownAndTheWindowIsReadyAgain)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-encoder-error");
    const CProjectSetting ps = SavedProject(folder);
    // Every write of the stream fails as on a full disk.
    fs::create_symlink("/dev/full", ps.GetPreviewStreamFile());

    CancelledSettings cancelled;
    std::vector<int>& tabs = cancelled.tabs;
    Answers& answers = cancelled.answers;
    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    auto& [main, watch, project] = program;
    main->SetSize(0, 0, 1280, 720);

    project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
    const auto failed = [&] {
        for (const std::string& text : answers.Texts())
            if (text.rfind(kEncoderFailedMessage, 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(failed, 60s));
    ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esStopped; }, 30s));
    PumpEvents(500ms);
    EXPECT_EQ(project->EncoderStatus(), esStopped);
    EXPECT_EQ(project->StatusPane()->GetStatusText().utf8_string(), "准备录制");
    wControl* toolbar = project->ToolbarPane();
    EXPECT_TRUE(toolbar->GetButton(CControlPaneLogic::btnRecord)->IsShown());
    EXPECT_FALSE(toolbar->GetButton(CControlPaneLogic::btnPause)->IsShown());
    EXPECT_FALSE(toolbar->GetButton(CControlPaneLogic::btnStop)->IsEnabled());
    EXPECT_TRUE(toolbar->GetButton(CControlPaneLogic::btnProperties)->IsEnabled());
    const std::string time = project->StatusPane()->GetTimeText().utf8_string();
    PumpEvents(1500ms);
    EXPECT_EQ(project->StatusPane()->GetTimeText().utf8_string(), time) << "the clock stands";
    EXPECT_FALSE(fs::exists(ps.GetOutputOutlineJsFile()));
    EXPECT_NE(watch.window, nullptr) << "the program goes on";
    EXPECT_TRUE(SaveScreenShot(main->GetScreenRect(), "LectureCaptureEncoderError.png"));

    // A new start offers the input settings first.
    project->StartRecord();
    ASSERT_TRUE(PumpUntil([&] { return !tabs.empty(); }, 30s));
    EXPECT_EQ(tabs, (std::vector<int>{dlgProjectSettings::tabSourceSetting}));
    EXPECT_EQ(answers.Texts().back(), kSetupFailedMessage);

    main->Close();
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
}

TEST(LectureCapture, FileInputsThatRunOutEndTheRecordingAndTheProgram)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-file-end");
    fs::create_directories(folder);
    std::string error;
    const fs::path clip = Testing::MakeClip(folder, error);
    ASSERT_FALSE(clip.empty()) << error;
    const CProjectSetting ps = SavedProject(folder, [&](CProjectSetting& p) {
        p.FileAsVideoInput = true;
        p.FileAsAudioInput = true;
        p.VideoDevice = clip.string();
        p.AudioDevice = clip.string();
    });

    Answers answers;
    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    auto& [main, watch, project] = program;

    // No stop: the end of the inputs ends the recording, writes the results and ends the program.
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 120s));
    EXPECT_EQ(watch.exitCode, 0);
    const std::vector<std::string> texts = answers.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kRecordingDoneMessage);
    const Asf::CAsfFile stream(ps.GetOutputStreamFile());
    EXPECT_GE(stream.GetMarkers().size(), 1u);
    // What the encoder's threads may still report after the window is gone runs into nothing.
    PumpEvents(500ms);
}

TEST(LectureCapture, TheWindowClosedDuringTheStartsWaitClosesWhenTheWaitReturns)
{
    Testing::UseBuildProgramFolder();
    const CProjectSetting ps = SavedProject(MakeTempFolder("recorder-close-in-wait"));
    Answers answers;
    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    auto& [main, watch, project] = program;
    bool goneInAWait = false;
    project->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == project)
            goneInAWait = project->Logic().Waiting();
        event.Skip();
    });
    bool closeAskedInAWait = false;
    main->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        closeAskedInAWait = closeAskedInAWait || project->Logic().Waiting();
        event.Skip();
    });

    // The window manager's close button, pressed as the start question is answered: its request
    // arrives while the start waits for the encoder and the show's page.
    answers.hook.onMessage = [&, answer = answers.hook.onMessage] {
        answer();
        if (answers.hook.messages.back().text == kStartQuestion)
            gtk_window_close(GTK_WINDOW(main->GetHandle()));
    };
    project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
    ASSERT_NE(watch.window, nullptr) << "gone under the start's wait";
    EXPECT_TRUE(closeAskedInAWait);
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 60s));
    EXPECT_FALSE(goneInAWait);
    // The close took its usual steps: the recording's question, nothing written, status 2.
    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kStartQuestion, ConfirmDiscardText("退出程序")}));
    EXPECT_EQ(watch.exitCode, 2);
    EXPECT_FALSE(fs::exists(ps.GetOutputStreamFile()));
}

namespace {

// The slide list's hint stands below its rows, where it covers none, and no tool tip stands over
// them; the slide show's area is 4:3, the toolbar right below it.
void ExpectTheHintBelowTheRowsAndA4By3SlideShow(frmProject* project, wxListCtrl* list)
{
    wxWindow* hint = project->SlideListPane()->GetHint();
    EXPECT_TRUE(hint->IsShownOnScreen());
    EXPECT_EQ(hint->GetLabel().utf8_string(), kSlideListHint);
    EXPECT_FALSE(hint->GetScreenRect().Intersects(list->GetScreenRect()));
    EXPECT_TRUE(project->SlideListPane()->GetScreenRect().Contains(hint->GetScreenRect()));
    EXPECT_GE(hint->GetSize().x, hint->GetTextExtent(hint->GetLabel()).x);
    EXPECT_EQ(list->GetToolTip(), nullptr);
    const wxSize area = project->SlidePane()->GetContentRect().GetSize();
    EXPECT_NEAR(area.x * 3.0 / 4.0, area.y, 1.0) << area.x << "x" << area.y;
    EXPECT_EQ(project->ToolbarPane()->GetScreenPosition().y, project->SlidePane()->GetScreenRect().GetBottom() + 1);
}

// Whether every title is whole in the list.
bool TitlesFit(wxListCtrl* list)
{
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetTextExtent(list->GetItemText(i)).x + 8 > std::min(list->GetColumnWidth(0), list->GetClientSize().x))
            return false;
    return true;
}

// Every title is whole in the list, and the preview's picture area is a usable 4:3; the hint
// below the rows; the slide fills the slide show's area.
void ExpectWholeTitlesAUsablePreviewAndTheSlideFillingItsArea(frmMain* main, frmProject* project, wxListCtrl* list)
{
    EXPECT_TRUE(TitlesFit(list));
    const wxSize preview = project->PreviewPane()->GetPreviewWindow()->GetSize();
    EXPECT_GE(preview.x, 300);
    EXPECT_NEAR(preview.x * 3.0 / 4.0, preview.y, 2.0) << preview.x << "x" << preview.y;
    EXPECT_TRUE(PreviewIsLive(main, project, "LectureCaptureColumnsPreview.png"));
    ExpectTheHintBelowTheRowsAndA4By3SlideShow(project, list);
    wxRect window;
    EXPECT_TRUE(
        PumpUntil([&] { return SaveSlideFillingThePane(main, project, "LectureCaptureColumns.png", window); }, 60s));
}

// The bar between the columns, dragged with the pointer, widens the left column and leaves the
// slide chosen as it was.
void DragTheSashToWidenTheLeftColumn(frmMain* main, frmProject* project, wxListCtrl* list)
{
    const int selected = project->SlideListPane()->GetSelectedSlide();
    const int left = project->PreviewPane()->GetSize().x;
    const wxRect sash = project->Sash()->GetScreenRect();
    ASSERT_GE(sash.width, 4);
    EXPECT_EQ(project->SlidePane()->GetScreenPosition().x, sash.GetRight() + 1);
    wxUIActionSimulator pointer;
    const wxPoint grab(sash.x + sash.width / 2, sash.y + sash.height / 2);
    pointer.MouseMove(grab);
    PumpEvents(200ms);
    pointer.MouseDown();
    PumpEvents(200ms);
    for (int step = 1; step <= 4; ++step) {
        pointer.MouseMove(grab + wxPoint(40 * step, 0));
        PumpEvents(100ms);
    }
    pointer.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return project->PreviewPane()->GetSize().x == left + 160; }, 10s))
        << project->PreviewPane()->GetSize().x << " after " << left;
    EXPECT_EQ(project->SlideListPane()->GetSize().x, left + 160);
    EXPECT_EQ(project->Sash()->GetScreenRect().x, sash.x + 160);
    EXPECT_EQ(project->SlidePane()->GetScreenPosition().x, sash.GetRight() + 1 + 160);
    EXPECT_EQ(project->SlidePane()->GetSize().x + project->SlidePane()->GetScreenPosition().x,
              project->GetScreenRect().GetRight() + 1);
    const wxSize wider = project->PreviewPane()->GetPreviewWindow()->GetSize();
    EXPECT_NEAR(wider.x * 3.0 / 4.0, wider.y, 2.0) << wider.x << "x" << wider.y;
    ExpectTheHintBelowTheRowsAndA4By3SlideShow(project, list);
    EXPECT_EQ(project->SlideListPane()->GetSelectedSlide(), selected);
    EXPECT_TRUE(TitlesFit(list));
    wxRect window;
    EXPECT_TRUE(PumpUntil(
        [&] { return SaveSlideFillingThePane(main, project, "LectureCaptureColumnsWidened.png", window); }, 60s));
}

}  // namespace

// On a screen of 1280 x 1024 (taller than 4:3, where the slide show's height leaves the left
// column a strip) the left column shows the whole slide titles of a long deck, the hint below them
// over none, and a preview of a usable size; the slide show keeps its area 4:3, filled by the
// slide; the bar between the columns moves them, and GTK has nothing to complain of at the start.
TEST(LectureCapture, TheLeftColumnShowsTitlesAndPreviewAndItsSashMoves)
{
    Testing::UseBuildProgramFolder();
    const fs::path folder = MakeTempFolder("recorder-columns");
    CProjectSetting ps = TestSourcesProject(folder / "video");
    std::vector<std::string> titles = {"第一讲 计算机网络概述", "第二讲 物理层与数据链路层", "第三讲 网络层"};
    for (int i = 4; i <= 30; ++i)
        titles.push_back("第" + std::to_string(i) + "节 习题");
    ps.PPTFile = Testing::MakeSavedShow(folder, "deck", titles).string();
    ps.ConvertPPTToHtm();
    ps.SaveToFile();
    Answers answers;

    CCapturedStderr captured(folder / "stderr.txt");
    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    auto& [main, watch, project] = program;
    if (wxDisplay(0u).GetGeometry().GetSize() != wxSize(1280, 1024)) {
        main->Maximize(false);
        main->SetSize(0, 0, 1280, 1024);
    }
    ASSERT_TRUE(PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 60s));
    // The window manager gives the maximised window its size in its own time.
    wxSize settled;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const wxSize now = project->GetClientSize();
            const bool same = now == settled && now.x >= 1200;
            settled = now;
            PumpEvents(300ms);
            return same;
        },
        30s));
    PumpEvents(1s);
    const std::string printed = captured.Stop();
    for (const char* complaint : {"Gtk-CRITICAL", "Gtk-WARNING"})
        EXPECT_EQ(printed.find(complaint), std::string::npos) << printed;

    wxListCtrl* list = SlideList(project);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 30);
    ExpectWholeTitlesAUsablePreviewAndTheSlideFillingItsArea(main, project, list);
    ASSERT_NO_FATAL_FAILURE(DragTheSashToWidenTheLeftColumn(main, project, list));

    main->Close();
    ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
}

namespace {

// The X windows of the display's top-level windows, lowest first, as the window manager stacks them.
std::vector<unsigned long> WindowStack()
{
    std::vector<unsigned long> stack;
    GList* windows = gdk_screen_get_window_stack(gdk_screen_get_default());
    for (GList* item = windows; item; item = item->next) {
        stack.push_back(GDK_WINDOW_XID(static_cast<GdkWindow*>(item->data)));
        g_object_unref(item->data);
    }
    g_list_free(windows);
    return stack;
}

unsigned long XWindowOf(wxWindow* window)
{
    GdkWindow* own = window ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    return own ? GDK_WINDOW_XID(own) : 0;
}

// Lets each message box of the start show as it does for the teacher. A box owned by the splash
// is photographed with the splash once the window manager has stacked them both, and whether it
// stands above the splash is noted; every box is then answered OK.
class CStartMessages : public wxModalDialogHook {
public:
    explicit CStartMessages(std::string png) : m_png(std::move(png)) { Register(); }
    ~CStartMessages() override { Unregister(); }

    std::vector<std::string> texts;
    // For each box owned by the splash: it stood above it.
    std::vector<bool> aboveSplash;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxGenericMessageDialog*>(dialog);
        if (!box)
            return wxID_CANCEL;
        // The generic box passes the hook twice as it shows: once as a message box, once as a dialog.
        if (std::exchange(m_current, box) == box)
            return wxID_NONE;
        texts.push_back(box->GetMessage().utf8_string());
        wxWindow* owner = box->GetParent();
        const bool fromSplash = owner && !dynamic_cast<frmMain*>(owner);
        box->CallAfter([this, box, owner, fromSplash] {
            if (fromSplash) {
                const auto index = [](unsigned long window) {
                    const std::vector<unsigned long> stack = WindowStack();
                    return std::find(stack.begin(), stack.end(), window) - stack.begin();
                };
                const auto stacked = [&] {
                    const std::vector<unsigned long> stack = WindowStack();
                    return box->IsShownOnScreen() && index(XWindowOf(box)) < static_cast<long>(stack.size()) &&
                           index(XWindowOf(owner)) < static_cast<long>(stack.size());
                };
                EXPECT_TRUE(PumpUntilShownOnScreen(box, box->GetSize()));
                EXPECT_TRUE(PumpUntil(stacked, 20s));
                aboveSplash.push_back(index(XWindowOf(box)) > index(XWindowOf(owner)));
                EXPECT_TRUE(SaveScreenShot(owner->GetScreenRect().Union(box->GetScreenRect()).Inflate(20),
                                           m_png + std::to_string(aboveSplash.size()) + ".png"));
            }
            box->EndModal(wxID_OK);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_current = nullptr; }

private:
    std::string m_png;
    // The box shown now.
    wxDialog* m_current = nullptr;
};

}  // namespace

// The start's messages (a helper file missing, a picture missing) stand above the splash that
// owns them, where the teacher reads them before answering.
TEST(LectureCapture, TheStartsMessagesStandAboveItsSplash)
{
    const fs::path folder = MakeTempFolder("recorder-start-messages");
    struct Case {
        std::string name;
        std::vector<std::string> leaveOut;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no-asfstamp", {"AsfStamp"}, {"对不起，没有找到文件 AsfStamp，程序启动失败！"}},
        {"no-recording-gif",
         {"Recording.gif"},
         {"警告！加载 Recording.gif时出错，程序将不能完全正常显示！", kInvalidProjectFileMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecorderProgramFolder(MakeProgramFolder(folder / c.name, c.leaveOut));
        CStartMessages messages("LectureCaptureStartMessage-" + c.name + "-");
        int code = -1;
        frmMain* main = StartMain((folder / "none" / "Template.prj").string(), code);
        if (main) {
            MainWatch watch(main);
            ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 30s));
        }
        EXPECT_EQ(messages.texts, c.messages);
        EXPECT_EQ(messages.aboveSplash, std::vector<bool>{true});
    }
    PumpEvents(200ms);
}

namespace {

// The titles the player page students open reads from the recording's outline script: the page is
// loaded in a browser pane, its script runs the outline script, and the pane shows the outline
// (the screenshot).
std::vector<std::string> OutlineInThePlayer(const CProjectSetting& setting, const std::string& png)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("播放"), wxPoint(0, 0), wxSize(900, 420));
    frame->Show();
    Control::MFC::CWebBrowser2Ex pane;
    std::vector<std::string> titles;
    if (pane.Create("", 0, wxRect(wxPoint(0, 0), frame->GetClientSize()), frame, 1042) &&
        pane.NavigateAndWait(PathToFileUrl(setting.GetOutputHomepageFile().string()))) {
        CScriptValue value;
        if (pane.RunPageScript("g_arrOutlineName", &value))
            for (const CScriptValue& item : value.items)
                titles.push_back(item.text);
        PumpUntilShownOnScreen(frame, frame->GetSize());
        EXPECT_TRUE(SaveScreenShot(frame->GetScreenRect(), png));
    }
    frame->Destroy();
    PumpEvents(200ms);
    return titles;
}

// Takes the deck in the first settings dialog; a later one (a failed set-up) is cancelled.
std::function<int(wxDialog*)> TakeTheDeck(const fs::path& deck)
{
    return [deck, shown = 0](wxDialog* dialog) mutable {
        auto* settings = dynamic_cast<dlgProjectSettings*>(dialog);
        if (!settings || ++shown > 1)
            return wxID_CANCEL;
        TakeSlides(settings, deck);
        return wxID_NONE;
    };
}

// The program started on a Template.prj, its settings answered as the caller's hook answers them,
// once its slide show is ready; nullptr when not (the test failed).
frmMain* StartOnADeck(const fs::path& projectFile)
{
    int startCode = -1;
    frmMain* main = StartMain(projectFile.string(), startCode);
    EXPECT_NE(main, nullptr) << startCode;
    if (!main || !PumpUntil([&] { return main->ActiveProjectWindow() && main->ActiveProjectWindow()->IsShown(); }, 300s))
        return nullptr;
    main->SetSize(0, 0, 1280, 720);
    frmProject* project = main->ActiveProjectWindow();
    EXPECT_TRUE(project->Logic().EncoderPrepared()) << project->Logic().SetupError();
    if (!project->Logic().EncoderPrepared() ||
        !PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 30s))
        return nullptr;
    return main;
}

}  // namespace

// The decks LibreOffice writes (.pptx and .ppt), with a hidden slide and a title holding a character
// CP936 cannot hold, imported for a new lecture: the slide list names the slides of the show by
// their titles, every character of them, and so do the recording's outline, as the player page
// reads it, and its markers.
TEST(LectureCapture, ADecksTitlesNameItsSlidesOutlineAndMarkers)
{
    Testing::UseBuildProgramFolder();
    std::vector<std::string> titles;
    for (size_t i = 0; i < Testing::kLectureTitles.size(); ++i)
        titles.push_back(std::to_string(i + 1) + " " + Testing::kLectureTitles[i]);
    for (const std::string kind : {"pptx", "ppt"}) {
        SCOPED_TRACE(kind);
        const fs::path folder = MakeTempFolder("recorder-" + kind);
        const fs::path deck = folder / ("课件." + kind);
        fs::copy_file(Testing::LectureDeck(kind), deck);
        Answers answers(TakeTheDeck(deck));
        frmMain* main = StartOnADeck(WriteTemplateProject(folder / "视频"));
        ASSERT_NE(main, nullptr);
        MainWatch watch(main);
        frmProject* project = main->ActiveProjectWindow();

        wxListCtrl* list = SlideList(project);
        ASSERT_NE(list, nullptr);
        std::vector<std::string> listed;
        for (long row = 0; row < list->GetItemCount(); ++row)
            listed.push_back(list->GetItemText(row).utf8_string());
        EXPECT_EQ(listed, titles);
        // The picture once the slide pane has its new size and the show has fitted the slide to it.
        wxWindow* browser = project->SlidePane()->GetBrowser().GetWebView();
        PumpUntil([&] { return browser->GetRect() == project->SlidePane()->GetContentRect(); }, 10s);
        PumpEvents(1000ms);
        EXPECT_TRUE(SaveScreenShot(main->GetScreenRect(), "LectureCaptureDeckSlides-" + kind + ".png"));

        // A lecture over the three slides; the start question is answered Yes.
        project->ToolbarPane()->RunButton(CControlPaneLogic::btnRecord);
        ASSERT_TRUE(PumpUntil([&] { return project->EncoderStatus() == esRunning; }, 30s));
        for (int slide = 1; slide < 3; ++slide) {
            PumpEvents(1000ms);
            project->NavigateToSlide(slide);
            ASSERT_TRUE(PumpUntil([&] { return project->Logic().CurrentSlide() == slide; }, 30s));
        }
        PumpEvents(1000ms);
        const CProjectSetting setting = project->ProjectSetting();
        project->ToolbarPane()->RunButton(CControlPaneLogic::btnStop);
        ASSERT_TRUE(PumpUntil([&] { return watch.window == nullptr; }, 120s));
        EXPECT_EQ(watch.exitCode, 0);

        EXPECT_EQ(OutlineInThePlayer(setting, "LectureCaptureDeckOutline-" + kind + ".png"), titles);
        const Asf::CAsfFile stream(setting.GetOutputStreamFile());
        std::vector<std::string> markers;
        for (const Asf::Marker& marker : stream.GetMarkers())
            markers.push_back(marker.name);
        EXPECT_EQ(markers, titles);
    }
}

// As the program runs: its dialogs are measured and centred as they show, and the main window fills
// the screen. The pointer picker still opens with its bottom edge at the toolbar's top and its left
// edge at the pointer button, over neither the toolbar nor its buttons; near the screen's edge it is
// kept on the screen.
TEST(LectureCapture, ThePointerPickerOpensAboveTheToolbarAtThePointerButton)
{
    Testing::UseBuildProgramFolder();
    Ui::COpenDialogs::Get();
    const fs::path folder = MakeTempFolder("recorder-picker");
    const CProjectSetting ps = SavedProject(folder);

    frmProject* project = nullptr;
    // Where the picker is asked to stand: once the window manager shows it there (or after the
    // wait, wherever it is), its place is noted and a picture taken.
    std::function<bool(const wxRect&)> inPlace;
    std::vector<wxRect> shown;
    Answers answers([&](wxDialog* dialog) {
        auto* picker = dynamic_cast<dlgChooseCursor*>(dialog);
        if (!picker)
            return wxID_CANCEL;
        picker->CallAfter([&, picker] {
            wxRect rect;
            PumpUntil(
                [&] {
                    rect = picker->GetScreenRect();
                    return picker->IsShownOnScreen() && inPlace(rect);
                },
                10s);
            shown.push_back(rect);
            EXPECT_TRUE(SaveScreenShot(wxGetTopLevelParent(project)->GetScreenRect(),
                                       "LectureCapturePointerPickerPlaced" + std::to_string(shown.size()) + ".png"));
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            picker->GetEventHandler()->ProcessEvent(escape);
        });
        return wxID_NONE;
    });
    ProgramOnProject program(ps);
    ASSERT_NE(program.project, nullptr);
    project = program.project;
    frmMain* main = program.main;
    ASSERT_TRUE(PumpUntil([&] { return SlideFrame(project, "!!w.document.getElementById('mouseDiv')") == "true"; }, 30s));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ASSERT_TRUE(PumpUntil([&] { return main->IsShownOnScreen() && project->ToolbarPane()->IsShownOnScreen(); }, 30s));

    wControl* toolbar = project->ToolbarPane();
    const wxRect button = toolbar->GetButton(CControlPaneLogic::btnFerule)->GetScreenRect();
    const int top = toolbar->GetScreenPosition().y;
    inPlace = [&](const wxRect& rect) { return rect.x == button.x && rect.GetBottom() + 1 == top; };
    toolbar->RunButton(CControlPaneLogic::btnFerule);
    ASSERT_EQ(shown.size(), 1u);
    const wxRect picker = shown[0];
    EXPECT_EQ(picker.x, button.x);
    EXPECT_EQ(picker.GetBottom() + 1, top);
    EXPECT_FALSE(picker.Intersects(toolbar->GetScreenRect()));
    EXPECT_TRUE(screen.Contains(picker)) << picker.x << "," << picker.y << " " << picker.width << "x" << picker.height;

    // Asked for at the screen's right edge and above its top, a picker is kept on the screen.
    auto* edge = new dlgChooseCursor(toolbar);
    edge->AddItem("Pen", -1);
    inPlace = [&](const wxRect& rect) { return rect.GetRight() == screen.GetRight() && rect.y == screen.y; };
    EXPECT_EQ(edge->ShowInPosition(toolbar, screen.GetRight() - 10, 20), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].GetRight(), screen.GetRight());
    EXPECT_EQ(shown[1].y, screen.y);
    EXPECT_GT(shown[1].height, 20);
    edge->Destroy();

    main->Close();
    ASSERT_TRUE(PumpUntil([&] { return program.watch.window == nullptr; }, 30s));
}
