// The video preview in CourseStudio's frame: a lecture recorded in the test (GStreamer test
// sources into asfmux, script commands and markers stamped by AsfStamp) put into a video section
// of the sample course, previewed from the section's tool-button view; the slide page follows the
// commands as the play position passes them, and a seek runs the commands up to the new position
// once. A lecture recorded as the recorder records one (its project with a deck LibreOffice made, the encoder
// on GStreamer's test sources, a slide change five seconds in, stamped by AsfStamp) previews with
// its slides: the slide pane turns to the second slide when the play passes its change, and the
// outline follows the markers.
// ctest-labels: asf office
#include "support/SlidePane.h"
#include "support/StudioUiKit.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/EncodedScriptWriter.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/NodeFile.h"
#include "coursestudio/MediaEngine.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "coursestudio/windows/VideoView.h"
#include "foundation/Text.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "lecturecapture/Encoder.h"
#include "lecturecapture/PPTLib.h"
#include "lecturecapture/ProjectFormLogic.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/RecordingResult.h"
#include "lecturecapture/RecordingScript.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../lecturecapture/tests/support/RecorderFixtures.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace Tamrovel::Testing::AsfFixtures;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::PumpUntil;
using namespace Tamrovel::Recorder;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

const std::vector<std::string> kMain = {"NavigateSlide('slide1.htm')", "NavigateSlide('slide2.htm')"};
const std::vector<std::string> kPointer = {"MoveMouse(10, 20)"};

// The slide page keeps a log of the commands it ran.
const char* const kSlidePage = R"(<html><head><meta charset="utf-8"><script>
var ranCommands = [];
function NavigateSlide(page) { ranCommands.push(page); document.getElementById('slide').src = page; }
function MoveMouse(x, y) { ranCommands.push('mouse ' + x + ',' + y); }
</script></head><body style="margin:0"><iframe id="slide" src="about:blank" style="width:100%;height:90%;border:0"></iframe></body></html>)";

// A recording as the recorder leaves it in a video folder: eight seconds of test pictures and a
// longer tone, the first slide at 0 s, the second at 1 s, the pointer at 2 s, markers at 0 s and 1 s.
void RecordLecture(const fs::path& folder, bool withScript)
{
    fs::create_directories(folder / "CourseInfo");
    ASSERT_TRUE(MakeRecording(folder / "raw.asf", 200));
    WriteBytes(folder / "stamp.txt", StampScriptFile({"00:00:00:000 第一页", "00:00:01:000 第二页"},
                                                     {"00:00:00:000 -1 0", "00:00:01:000 -2 0", "00:00:02:000 0 0"}));
    const ProgramResult stamped = RunProgram({AsfStampPath(), "-in", (folder / "raw.asf").string(), "-out",
                                              (folder / "Lecture.asf").string(), "-script",
                                              (folder / "stamp.txt").string()});
    ASSERT_EQ(stamped.exitCode, 0) << stamped.output;
    fs::remove(folder / "raw.asf");
    WriteBytes(folder / "Template.prj", "[OutputStream]\r\nFileName=Lecture\r\n");
    WriteBytes(folder / "CourseInfo" / "Outline.js",
               Tamrovel::ToCp936("var g_arrOutlineName = new Array();\r\n"
                                 "g_arrOutlineName[ g_arrOutlineName.length ] = \"第一页\";\r\n"
                                 "g_arrOutlineName[ g_arrOutlineName.length ] = \"第二页\";\r\n"));
    if (withScript)
        Tamrovel::CEncodedScriptWriter::Write(Tamrovel::CEncodedScriptReader::GetFilePath(folder), kMain, kPointer);
    WriteBytes(folder / "ppt.htm", kSlidePage);
    for (const char* name : {"slide1", "slide2"})
        WriteBytes(folder / (std::string(name) + ".htm"), std::string("<html><body><h1>") + name + "</h1></body></html>");
}

// Waits the time with the windows alive.
void Pump(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

// Records a lecture into the video folder as the recorder does: the project made from a deck of two
// slides, the first shown at the start, the second from about 5 s, the stop at about 7 s.
void RecordRealLecture(const fs::path& video, const fs::path& scratch)
{
    Tamrovel::Testing::UseBuildProgramFolder();
    Tamrovel::Recorder::CProjectSetting project;
    project.ProjectFolder = video.string();
    project.ProjectName = "Template";
    project.CourseName = "计算机网络";
    project.TeacherName = "李明";
    project.VideoDevice = "videotestsrc";
    project.AudioDevice = "audiotestsrc";
    const fs::path deck = Tamrovel::Testing::MakeDeck(scratch, "deck", {"网络概述", "路由与交换"});
    ASSERT_FALSE(deck.empty());
    project.PPTFile = deck.string();
    ASSERT_TRUE(project.CreateNewProject());

    std::unique_ptr<IEncoder> encoder = CreateEncoder();
    EncoderSetup setup;
    setup.sVideoInput = project.GetVideoDeviceName();
    setup.sAudioInput = project.GetAudioDeviceName();
    setup.outputFile = project.GetPreviewStreamFile();
    setup.profileFile = fs::path(SUITE_PROGRAM_DIR) / "Standard.prx";
    std::string error;
    ASSERT_TRUE(encoder->Setup(setup, error)) << error;

    CRecordingScript script(SteadyTickMilliseconds);
    const fs::path slides = project.GetPPTHtmFolder();
    script.SetSlides(PPTLib::ReadSlideList(slides), PPTLib::ReadSlideTitles(slides));
    ASSERT_EQ(script.GetSlides().size(), 2u);
    ASSERT_TRUE(encoder->Start());
    script.SetState(esRunning);
    script.Begin(640, 480, true, 0, 0);
    Pump(5200ms);
    ASSERT_TRUE(script.GotoSlide(1));
    script.OnPageChanged(1);
    Pump(2000ms);
    script.SetState(esStopping);
    ASSERT_TRUE(encoder->Stop(30000));
    script.SetState(esStopped);
    const RecordingResultReport report = WriteRecordingResult(project, script.MainTable(), script.PointerTable(),
                                                              script.MarkerTable(), nullptr);
    ASSERT_TRUE(report.streamWritten) << testing::PrintToString(report.problems);
}

class VideoViewUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
        ASSERT_TRUE(kit.App().IsCourseOpen());
        frame = kit.App().GetMainFrame();
    }

    // A video section under the teacher holding a recording; its Id.
    int AddVideoSection(const std::string& title, bool withScript)
    {
        CCourseSession& course = *kit.App().GetCourse();
        const BookNodeInfo teacher = course.GetDatabase().GetNode(CBookDatabase::TeacherRowId);
        CNodeFile node = CNodeFile(course, teacher.Id, teacher.Title, teacher.Type).AddChild(title);
        RecordLecture(node.GetFolder() / "video1", withScript);
        EXPECT_TRUE(course.GetDatabase().SetNodeContent(node.GetId(), NodeContentVideo,
                                                        "N" + std::to_string(node.GetId()) + "\\video1", 0, "", ""));
        return node.GetId();
    }

    // Selects the section in the tree as the user does and presses the tool-button view's preview.
    CVideoView* Preview(int id)
    {
        frame->FillTree();
        CBookTreeView& tree = *frame->GetBookTreeView();
        const wxTreeItemId item = tree.GetTreeItem(tree.GetLogic().FindItemById(id));
        EXPECT_TRUE(item.IsOk());
        if (!item.IsOk())
            return nullptr;
        tree.SelectItem(item);
        PumpUntil([] { return false; }, 100ms);
        auto* buttons = dynamic_cast<CHostedView<CToolBtnView>*>(frame->GetCurrentView());
        EXPECT_NE(buttons, nullptr);
        if (!buttons)
            return nullptr;
        Tamrovel::Test::Click(&buttons->Inner(), CToolBtnView::IDC_VIEW);
        auto* video = dynamic_cast<CHostedView<CVideoView>*>(frame->GetCurrentView());
        EXPECT_NE(video, nullptr);
        return video ? &video->Inner() : nullptr;
    }

    static std::vector<std::string> RanCommands(CVideoView& view)
    {
        CScriptValue value;
        std::vector<std::string> ran;
        if (view.GetSlides().RunPageScript("ranCommands", &value))
            for (const auto& item : value.items)
                ran.push_back(item.text);
        return ran;
    }
    static std::string SlideShown(CVideoView& view)
    {
        CScriptValue value;
        view.GetSlides().RunPageScript("document.getElementById('slide').getAttribute('src')", &value);
        return value.text;
    }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    CMainFrame* frame = nullptr;
};

TEST_F(VideoViewUiTest, SlidesFollowThePlayAndASeekRunsTheCommandsUpToItOnce)
{
    ASSERT_NE(frame->GetViewIndex(ViewVideoPreview), frame->GetViewIndex(ViewNothing))
        << "the player's GStreamer elements are missing";
    const int id = AddVideoSection("录像讲座", true);
    CDialogHook hook(wxID_OK);
    CVideoView* view = Preview(id);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(hook.messages.empty());
    ASSERT_EQ(view->GetOutlineList()->GetCount(), 2u);
    EXPECT_EQ(view->GetOutlineList()->GetString(1).utf8_string(), "第二页");

    // The first slide at the start, the second once the position passed 1 s, the pointer after 2 s:
    // each new command is seen with the player past its time.
    CMediaPlayer& player = *view->GetPlayer();
    std::vector<long long> seenAt;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const size_t ran = RanCommands(*view).size();
            const long long at = player.Tell();
            while (seenAt.size() < ran)
                seenAt.push_back(at);
            return ran >= 3;
        },
        30s))
        << view->GetStatusText() << " loaded " << view->IsStreamLoaded() << " state "
        << static_cast<int>(player.GetState()) << " at " << player.Tell() << " ran "
        << testing::PrintToString(RanCommands(*view));
    ASSERT_EQ(seenAt.size(), 3u);
    EXPECT_GE(seenAt[1], 1000);
    EXPECT_GE(seenAt[2], 2000);
    // The position display while it plays: " position/duration".
    EXPECT_TRUE(PumpUntil([&] { return view->GetStatusText().find("/00:00:0") != std::string::npos; }, 5s))
        << view->GetStatusText();
    EXPECT_EQ(view->GetStatusText().substr(0, 8), " 00:00:0") << view->GetStatusText();
    player.Pause();
    EXPECT_EQ(RanCommands(*view), (std::vector<std::string>{"slide1.htm", "slide2.htm", "mouse 10,20"}));
    EXPECT_EQ(SlideShown(*view), "slide2.htm");
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-video-preview.png"));

    // Back to 1.5 s while paused: the commands up to there run once, the page shows the second slide.
    view->GetSlides().RunPageScript("ranCommands = []; document.getElementById('slide').src = 'about:blank'");
    player.Seek(1500);
    ASSERT_TRUE(PumpUntil([&] { return RanCommands(*view).size() >= 2; }, 10s));
    PumpUntil([] { return false; }, 600ms);
    EXPECT_EQ(RanCommands(*view), (std::vector<std::string>{"slide1.htm", "slide2.htm"}));
    EXPECT_EQ(SlideShown(*view), "slide2.htm");

    // Choosing the first outline entry goes back to its marker and plays. Paused at once, the
    // position shows where it went however slowly the commands come after.
    view->GetSlides().RunPageScript("ranCommands = []");
    view->GetOutlineList()->SetSelection(0);
    view->OnOutlineSelected(0);
    Tamrovel::Test::Click(view, CVideoView::IDC_PAUSE);
    ASSERT_TRUE(
        PumpUntil([&] { return !RanCommands(*view).empty() && view->GetCommandsPosition() == player.Tell(); }, 10s));
    EXPECT_EQ(RanCommands(*view).front(), "slide1.htm");
    EXPECT_LT(player.Tell(), 1000);

    // Leaving the view stops the player.
    EXPECT_TRUE(frame->CanLeaveRightView(true));
    PumpUntil([&] { return player.GetState() == CMediaPlayer::State::stopped; }, 5s);
    EXPECT_EQ(player.GetState(), CMediaPlayer::State::stopped);
}

// The full-screen player starts where the view's player was paused and the view goes on from where
// the full-screen player stopped.
TEST_F(VideoViewUiTest, FullScreenPlaysOnFromThePositionAndTheViewFromWhereItClosed)
{
    const int id = AddVideoSection("全屏讲座", true);
    CDialogHook hook(wxID_OK);
    CVideoView* view = Preview(id);
    ASSERT_NE(view, nullptr);
    CMediaPlayer& player = *view->GetPlayer();
    ASSERT_TRUE(PumpUntil([&] { return player.Tell() > 1000; }, 20s)) << view->GetStatusText();
    // Read before the command: the view's player moves on a little until its pause has taken.
    const long long pausedAt = player.Tell();
    view->OnFullScreen();
    EXPECT_TRUE(PumpUntil([&] { return player.GetState() == CMediaPlayer::State::paused; }, 5s));
    wxWindow* full = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel().utf8_string() == "全屏播放")
            full = window;
    ASSERT_NE(full, nullptr);
    ASSERT_FALSE(full->GetChildren().empty());
    auto* fullPlayer = dynamic_cast<CMediaPlayer*>(full->GetChildren().front());
    ASSERT_NE(fullPlayer, nullptr);
    // It seeks before it plays: playing, it is never before the view's position.
    ASSERT_TRUE(PumpUntil([&] { return fullPlayer->GetState() == CMediaPlayer::State::playing; }, 20s));
    EXPECT_GE(fullPlayer->Tell(), pausedAt);
    ASSERT_TRUE(PumpUntil([&] { return fullPlayer->Tell() > pausedAt + 500; }, 20s)) << fullPlayer->Tell();
    full->Close();
    ASSERT_TRUE(PumpUntil([&] { return player.GetState() == CMediaPlayer::State::playing; }, 10s));
    EXPECT_GE(player.Tell(), pausedAt + 500);
    view->CanLeave(false);
}

TEST_F(VideoViewUiTest, ARecordingWithoutItsScriptStillPlays)
{
    const int id = AddVideoSection("无脚本讲座", false);
    CDialogHook hook(wxID_OK);
    CVideoView* view = Preview(id);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(hook.messages.empty());
    ASSERT_TRUE(PumpUntil([&] { return view->GetPlayer()->Tell() > 500; }, 20s)) << view->GetStatusText();
    EXPECT_EQ(view->GetStatusText().substr(0, std::string("载入脚本出错！").size()), "载入脚本出错！");
    EXPECT_TRUE(RanCommands(*view).empty());
    view->CanLeave(false);
}

TEST_F(VideoViewUiTest, ThePreviewShowsTheRecordedSlidesAndFollowsTheirChanges)
{
    ASSERT_NE(frame->GetViewIndex(ViewVideoPreview), frame->GetViewIndex(ViewNothing))
        << "the player's GStreamer elements are missing";
    CCourseSession& course = *kit.App().GetCourse();
    const BookNodeInfo teacher = course.GetDatabase().GetNode(CBookDatabase::TeacherRowId);
    CNodeFile node = CNodeFile(course, teacher.Id, teacher.Title, teacher.Type).AddChild("网络讲座");
    RecordRealLecture(node.GetFolder() / "lecture", kit.Project().parent_path() / "deck");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(course.GetDatabase().SetNodeContent(node.GetId(), NodeContentVideo,
                                                    "N" + std::to_string(node.GetId()) + "\\lecture", 0, "", ""));
    // Every page the preview opens is in the video folder.
    for (const char* page : {"ppt.htm", "ppt/fullscreen.htm", "ppt/slide0001.htm", "ppt/slide0002.htm"})
        EXPECT_TRUE(fs::is_regular_file(node.GetFolder() / "lecture" / page)) << page;

    CDialogHook hook(wxID_OK);
    CVideoView* view = Preview(node.GetId());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front().text;
    ASSERT_EQ(view->GetOutlineList()->GetCount(), 2u);
    EXPECT_TRUE(view->GetOutlineList()->GetString(1).utf8_string().ends_with("路由与交换"))
        << view->GetOutlineList()->GetString(1).utf8_string();

    // The first slide with the first outline entry a second in (held there while the slide show
    // loads); played on, the second of each once the play passed the change.
    CMediaPlayer& player = *view->GetPlayer();
    ASSERT_TRUE(HoldPreviewAt(*view, 1000, 30s))
        << ShownSlidePage(*view) << " at " << player.Tell() << " " << view->GetStatusText();
    EXPECT_EQ(ShownSlidePage(*view), "slide0001.htm");
    EXPECT_EQ(view->GetOutlineList()->GetSelection(), 0);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-lecture-preview-first.png"));
    Tamrovel::Test::Click(view, CVideoView::IDC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return ShownSlidePage(*view) == "slide0002.htm"; }, 30s))
        << ShownSlidePage(*view) << " at " << player.Tell() << " " << view->GetStatusText();
    EXPECT_GE(player.Tell(), 4500);
    EXPECT_TRUE(PumpUntil([&] { return view->GetOutlineList()->GetSelection() == 1; }, 5s));
    Pump(500ms);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "coursestudio-lecture-preview-second.png"));

    // Back to the start: the first slide and the first entry again.
    EXPECT_TRUE(HoldPreviewAt(*view, 500, 10s)) << ShownSlidePage(*view) << " at " << player.Tell();
    EXPECT_EQ(ShownSlidePage(*view), "slide0001.htm");
    EXPECT_EQ(view->GetOutlineList()->GetSelection(), 0);
    view->CanLeave(false);
}

}  // namespace
