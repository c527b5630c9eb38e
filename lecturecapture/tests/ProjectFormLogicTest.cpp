// The project window's logic with a fake encoder and a fake window: the recording states, the
// time without pauses, the questions, the set-up and its failure, the stop that writes the
// results and ends the program, and the pane layout.
// ctest-labels: asf
#include "foundation/AsfFile.h"
#include "foundation/StringUtil.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CustomPPTCaption.h"
#include "lecturecapture/ProjectFormLogic.h"
#include "support/RecorderFixtures.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Reports each state the moment it is asked for, as the window's queue later delivers it.
class FakeEncoder : public IEncoder {
public:
    // Report calls these listeners at once, so the logic hears of each state change inside Start,
    // Pause and Stop.
    void SetStateListener(StateListener listener) override { m_listener = std::move(listener); }
    void SetEndListener(EndListener listener) override { m_endListener = std::move(listener); }
    // The stream ends by itself: inputs run out (empty) or an error.
    void End(const std::string& error)
    {
        // With no end listener the end is dropped.
        if (m_endListener)
            m_endListener(error);
    }
    // Forces the stopped state without reporting it, so no listener call follows a Reset.
    void Reset() override
    {
        calls.push_back("Reset");
        m_state = esStopped;
    }
    // Keeps the set-up so tests can check its inputs and output file; with setupSucceeds false it
    // fails with an error text.
    bool Setup(const EncoderSetup& s, std::string& error) override
    {
        calls.push_back("Setup");
        setup = s;
        if (!setupSucceeds)
            error = "no such device";
        return setupSucceeds;
    }
    // From stopped it reports starting and then running; from paused it reports running only, so a
    // resume shows no starting state.
    bool Start() override
    {
        calls.push_back("Start");
        if (m_state == esStopped)
            Report(esStarting);
        Report(esRunning);
        return true;
    }
    bool Pause() override
    {
        calls.push_back("Pause");
        Report(esPaused);
        return true;
    }
    // Reports stopping, writes a fixture recording to the set-up's output file when writesStream
    // is set, then reports stopped, so the logic's stamping after the stop finds a stream, or
    // none.
    bool Stop(int) override
    {
        calls.push_back("Stop");
        Report(esStopping);
        if (writesStream)
            Testing::AsfFixtures::MakeRecording(setup.outputFile, 25);
        Report(esStopped);
        return true;
    }
    int GetState() const override { return m_state; }
    // Always 0, so the elapsed times the tests check cannot come from the encoder.
    int64_t GetRunningTimeMs() const override { return 0; }
    bool HasPreview() const override { return hasPreview; }
    bool StartPreview(uintptr_t window) override
    {
        calls.push_back("StartPreview " + std::to_string(window));
        return true;
    }

    std::vector<std::string> calls;
    EncoderSetup setup;
    bool setupSucceeds = true;
    bool writesStream = true;
    bool hasPreview = true;

private:
    // The state is set before the listener runs, so GetState called from the listener already
    // returns the new state.
    void Report(int state)
    {
        m_state = state;
        if (m_listener)
            m_listener(state);
    }
    StateListener m_listener;
    EndListener m_endListener;
    int m_state = esStopped;
};

class FakeView : public IProjectFormView {
public:
    // Records the question, runs the wait hook as a modal box would, then gives the next scripted
    // answer.
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        Wait();
        return NextAnswer();
    }
    // duringPause runs while the question stands, when the recording is expected to be paused.
    bool AskPaused(const std::string& text) override
    {
        questions.push_back(text);
        if (duringPause)
            duringPause();
        Wait();
        return NextAnswer();
    }
    // Always declines the retry, and records it as "retry" and the file's name.
    bool AskRetryWrite(const fs::path& path) override
    {
        questions.push_back("retry " + path.filename().string());
        return false;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowSlideTitles(const std::vector<std::string>& list) override { titles = list; }
    // The index must lie within the list last given to ShowSlideTitles.
    void SetSlideCaption(int index, const std::string& text) override { titles[static_cast<size_t>(index)] = text; }
    void SelectSlide(int index) override { selected = index; }
    // Logged as "show" and the file name, with " wait" added when the call waits for the page.
    void NavigateSlideShow(const fs::path& page, bool wait) override
    {
        log.push_back("show " + page.filename().string() + (wait ? " wait" : ""));
        if (wait)
            Wait();
    }
    void ShowSlidePage(const std::string& page, bool wait) override
    {
        log.push_back("page " + page);
        if (wait)
            Wait();
    }
    void SlideGoNext() override { log.push_back("GoNext"); }
    bool HasInternalAnimation() override { return animation; }
    // These fixed sizes appear in the recorded SetScale(640, 480,0) entry.
    void GetSlideBrowserSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
    }
    void SetPreviewText(const std::string& text) override { preview = text; }
    // The handle the preview is expected to start on, "StartPreview 77".
    uintptr_t PreviewWindowHandle() override { return 77; }
    void SetPointer(int index) override { pointer = index; }
    bool CopyPointerPicture(int, const fs::path& target) override
    {
        log.push_back("pointer picture " + target.filename().string());
        return true;
    }
    // This hot spot appears in the recorded SetMouseHotSpot(3, 4,50) entry.
    void GetPointerHotSpot(int, int& x, int& y) override
    {
        x = 3;
        y = 4;
    }
    // Each state is appended, so tests can compare the whole sequence the window showed.
    void RefreshPanes(int state, bool, bool full) override
    {
        states.push_back(state);
        fullScreen = full;
    }
    void SetNextEnabled(bool enabled) override { nextEnabled = enabled; }
    void ShowElapsedTime(long long ms) override { clock.push_back(ms); }
    void SetTimerRunning(bool running) override { timer = running; }
    void SetBusyCursor(bool) override {}
    void SetMainWindowVisible(bool visible) override { mainVisible = visible; }
    void ApplyFullScreen(bool) override {}
    void HideWindow() override { log.push_back("hide"); }
    void OpenInputSettings() override { log.push_back("input settings"); }
    void ExitProgram() override { exited = true; }
    // Runs the hook that stands in for a close held back until the wait ended.
    void RunHeldClose() override
    {
        if (onHeldClose)
            onHeldClose();
    }
    void KeepPainting() override {}

    // A wait with events: what the encoder reports meanwhile comes in, and the window must
    // still be there when it returns.
    void Wait()
    {
        if (duringWait)
            duringWait();
        // Latches true if the program exited during the hook, that is, while the window was still
        // waiting.
        exitedInAWait = exitedInAWait || exited;
    }
    bool NextAnswer()
    {
        // With no scripted answer left, every question is answered Yes.
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<bool> answers;
    std::function<void()> duringPause;
    std::function<void()> duringWait;
    std::function<void()> onHeldClose;
    std::vector<std::string> questions, messages, log, titles;
    std::vector<int> states;
    std::vector<long long> clock;
    std::string caption, preview;
    int selected = -1;
    int pointer = -1;
    // The main window starts visible; only a full-screen start hides it.
    bool animation = false, nextEnabled = false, timer = false, mainVisible = true, fullScreen = false;
    bool exited = false;
    bool exitedInAWait = false;
};

// A logic of its own with its fake encoder and window, the encoder's reports wired as the window
// wires them, for a case of a table.
struct FreshWindow {
    // Wires the reports as the fixture does; encoder and view are declared before logic, so both
    // exist when logic is built with them.
    FreshWindow()
    {
        encoder.SetStateListener([this](int state) { logic.OnStateChange(state); });
        encoder.SetEndListener([this](const std::string& error) { logic.OnEncoderEnded(error); });
    }
    FakeEncoder encoder;
    FakeView view;
    // The clock stays at 0, so no case depends on time.
    CProjectFormLogic logic{encoder, view, [] { return 0LL; }};
};

std::vector<std::string> Lines(const std::string& table)
{
    // Entries end in "\r\n", so the split leaves an empty last element; dropping it leaves one
    // element per entry.
    std::vector<std::string> lines = SplitLines(table);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class ProjectForm : public testing::Test {
protected:
    void SetUp() override
    {
        Testing::UseBuildProgramFolder();
        // Project "Template" in the folder "课程"; the stream name "lecture" later shows up as
        // lecture.asf in the retry question.
        m_setting.ProjectFolder = (m_temp / "课程").string();
        m_setting.ProjectName = "Template";
        m_setting.sOutputStreamFile = "lecture";
        m_setting.VideoDevice = "videotestsrc";
        m_setting.AudioDevice = "audiotestsrc";
        // Three slides are saved and converted before binding, so the logic finds slide pages and
        // titles.
        m_setting.PPTFile = Testing::MakeSavedShow(m_temp.Path(), "deck", {"开始", "第二张", "结束"}).string();
        fs::create_directories(fs::path(m_setting.ProjectFolder) / "CourseInfo");
        m_setting.ConvertPPTToHtm();
        m_encoder.SetStateListener([this](int state) { m_logic.OnStateChange(state); });
        m_encoder.SetEndListener([this](const std::string& error) { m_logic.OnEncoderEnded(error); });
    }

    // Binds the project and starts a recording at tick 1000 (start question answered Yes).
    void BindAndStart()
    {
        ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
        // Every recorded time counts from this tick; the first entries are stamped 00:00:00:000.
        m_now = 1000;
        m_logic.StartRecord();
        ASSERT_EQ(m_logic.EncoderStatus(), esRunning);
    }
    std::string SlideUrl(int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/slide%04d.htm", number);
        return "file://" + m_logic.SlideFolder().string() + name;
    }

    Testing::CTempFolder m_temp;
    CProjectSetting m_setting;
    FakeEncoder m_encoder;
    FakeView m_view;
    long long m_now = 0;
    // Declared last, so the encoder, the view and m_now exist when the logic is built; its clock
    // reads m_now.
    CProjectFormLogic m_logic{m_encoder, m_view, [this] { return m_now; }};
};

}  // namespace

TEST_F(ProjectForm, BindingReadsTheSlidesAndSetsTheEncoderUp)
{
    // Binding shows the project file in the caption, lists the three slides, sets the pointer to
    // 1, waits for the full-screen page, then resets and sets up the encoder and starts its
    // preview.
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    EXPECT_EQ(m_view.caption, m_setting.GetProjectFileName().string());
    ASSERT_EQ(m_logic.SlideList().size(), 3u);
    EXPECT_EQ(m_view.titles, m_logic.SlideTitles());
    EXPECT_EQ(m_view.pointer, 1);
    EXPECT_EQ(m_view.log.front(), "show fullscreen.htm wait");

    EXPECT_EQ(m_encoder.calls, (std::vector<std::string>{"Reset", "Setup", "StartPreview 77"}));
    EXPECT_EQ(m_encoder.setup.sVideoInput, "Device://videotestsrc");
    EXPECT_EQ(m_encoder.setup.sAudioInput, "Device://audiotestsrc");
    EXPECT_EQ(m_encoder.setup.outputFile, m_setting.GetPreviewStreamFile());
    EXPECT_EQ(m_encoder.setup.profileFile.filename(), "Standard.prx");
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_FALSE(m_logic.InRecording());
}

TEST_F(ProjectForm, PreviewTextsWithoutVideoOrWithoutPreview)
{
    m_setting.UseVideo = false;
    // Without video the preview shows its no-video text, the set-up has no video input, and no
    // preview is started.
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    EXPECT_EQ(m_view.preview, kPreviewNoVideo);
    EXPECT_FALSE(m_encoder.setup.bUseVideo);
    EXPECT_TRUE(m_encoder.setup.sVideoInput.empty());
    EXPECT_EQ(m_encoder.calls, (std::vector<std::string>{"Reset", "Setup"}));

    // Sound and slides are still recorded.
    m_logic.StartRecord();
    EXPECT_EQ(m_logic.EncoderStatus(), esRunning);
    // The four start entries are still recorded.
    EXPECT_EQ(Lines(m_logic.MainTable().GetTable()).size(), 4u);

    FakeView view;
    FakeEncoder encoder;
    encoder.hasPreview = false;
    // Built without a clock and with its own encoder, whose reports are not wired to it; only the
    // preview text is checked.
    CProjectFormLogic logic(encoder, view);
    m_setting.UseVideo = true;
    ASSERT_TRUE(logic.SetProjectSetting(m_setting));
    EXPECT_EQ(view.preview, kPreviewUnsupported);
}

TEST_F(ProjectForm, AFailedSetUpOffersTheInputSettings)
{
    m_encoder.setupSucceeds = false;
    // A failed set-up shows the failure, opens the input settings, leaves the preview text at
    // loading and the encoder unprepared.
    EXPECT_FALSE(m_logic.SetProjectSetting(m_setting));
    EXPECT_EQ(m_view.messages, (std::vector<std::string>{kSetupFailedMessage}));
    EXPECT_EQ(m_view.log.back(), "input settings");
    EXPECT_EQ(m_view.preview, kPreviewLoading);
    EXPECT_FALSE(m_logic.EncoderPrepared());

    // Start without a prepared encoder asks nothing and starts nothing; a full-screen start
    // puts the slides back first, so the settings are not hidden under them.
    m_logic.ShowFullScreen(true);
    m_logic.StartRecord();
    EXPECT_FALSE(m_view.fullScreen);
    EXPECT_TRUE(m_view.questions.empty());
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start"), 0);
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
}

TEST_F(ProjectForm, StartRecordsTheStartEntriesInOrderAndRunsTheClock)
{
    BindAndStart();
    // One start question; the states starting then running reach the view, and the timer runs.
    EXPECT_EQ(m_view.questions, (std::vector<std::string>{kStartQuestion}));
    EXPECT_EQ(m_view.states, (std::vector<int>{esStarting, esRunning}));
    EXPECT_TRUE(m_view.timer);
    // The pointer picture is copied before the full-screen page is loaded with a wait.
    EXPECT_EQ(m_view.log[m_view.log.size() - 2], "pointer picture mouse.gif");
    EXPECT_EQ(m_view.log.back(), "show fullscreen.htm wait");

    const std::string title0 = m_logic.SlideTitles()[0];
    // The marker table opens with the first slide's title at zero.
    EXPECT_EQ(m_logic.MarkerTable().GetTable(), "00:00:00:000 " + title0 + "\r\n");
    // The last number in each entry equals the millisecond part of its time: 30 for 00:00:00:030,
    // 50 for 00:00:00:050.
    EXPECT_EQ(Lines(m_logic.MainTable().GetTable()),
              (std::vector<std::string>{"00:00:00:000 Script SetScale(640, 480,0)", "00:00:00:000 Script ShowMouse(true,0)",
                                        "00:00:00:030 Script ChangePage(\"ppt/fullscreen.htm\",30)",
                                        "00:00:00:050 Script SetMouseHotSpot(3, 4,50)"}));

    // Pause after 20 s; the question stands 10 s; 30 s more: 50 s recorded of 60 s.
    m_now += 20000;
    // The first clock reading, 20000 ms after the start.
    m_logic.OnTimer();
    // While the question stands the timer is off and the encoder paused; the 10 s passed here are
    // left out of the recorded time.
    m_view.duringPause = [this] {
        EXPECT_FALSE(m_view.timer);
        EXPECT_EQ(m_logic.EncoderStatus(), esPaused);
        m_now += 10000;
    };
    // The default Yes resumes: the encoder runs again and the timer restarts.
    m_logic.PauseRecord();
    EXPECT_EQ(m_view.questions.back(), kPausedQuestion);
    EXPECT_EQ(m_logic.EncoderStatus(), esRunning);
    EXPECT_TRUE(m_view.timer);
    m_now += 30000;
    // 20000 + 30000 = 50000 ms shown, though 60 s passed since the start.
    m_logic.OnTimer();
    EXPECT_EQ(m_view.clock, (std::vector<long long>{20000, 50000}));

    // A slide chosen directly is shown as a page without waiting and recorded at the paused-free
    // time, 50 s.
    m_logic.NavigateToSlide(1);
    EXPECT_EQ(m_view.log.back(), "page " + m_logic.SlideList()[1]);
    EXPECT_EQ(Lines(m_logic.MainTable().GetTable()).back(),
              "00:00:50:000 Script NavigateSlide('" + m_logic.SlideList()[1] + "',0)");
}

TEST_F(ProjectForm, StartWhilePausedResumesAndKeepsTheTables)
{
    BindAndStart();
    m_now += 5000;
    // A fifth entry, recorded while running.
    m_logic.AddSetScaleScript(800, 600, false);
    const std::string before = m_logic.MainTable().GetTable();
    ASSERT_EQ(Lines(before).size(), 5u);

    // Pausing the encoder directly asks no question.
    m_encoder.Pause();
    m_now += 3000;
    ASSERT_EQ(m_logic.EncoderStatus(), esPaused);
    // Commands of a paused recording are not recorded.
    m_logic.AddSetScaleScript(1024, 768, false);
    // Start while paused resumes without the start question and leaves both tables as they were.
    m_logic.StartRecord();
    EXPECT_EQ(m_view.questions.size(), 1u);  // only the first start asked
    EXPECT_EQ(m_logic.EncoderStatus(), esRunning);
    EXPECT_EQ(m_logic.MainTable().GetTable(), before);
    EXPECT_EQ(m_logic.MarkerTable().GetTable().empty(), false);

    // Start while running does nothing.
    const size_t starts = std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start");
    // A second start while running calls nothing on the encoder.
    m_logic.StartRecord();
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start"), starts);
}

TEST_F(ProjectForm, NoToTheStartQuestionRecordsNothingAndLeavesFullScreen)
{
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    m_logic.ShowFullScreen(true);
    EXPECT_TRUE(m_view.fullScreen);
    // The start question is answered No.
    m_view.answers = {false};
    m_logic.StartRecord();
    // After No the slides leave full screen and the main window shows again; nothing starts,
    // nothing is recorded, and the timer stays off.
    EXPECT_EQ(m_view.questions, (std::vector<std::string>{kStartQuestion}));
    EXPECT_FALSE(m_logic.FullScreen());
    EXPECT_FALSE(m_view.fullScreen);
    EXPECT_TRUE(m_view.mainVisible);
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start"), 0);
    EXPECT_TRUE(m_logic.MainTable().GetTable().empty());
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_FALSE(m_view.timer);
}

TEST_F(ProjectForm, StopWritesTheStampedStreamAndEndsTheProgram)
{
    BindAndStart();
    const std::string page2 = m_logic.SlideList()[1];

    // A next step that brings slide 2 is stored as a NavigateSlide at the click's time.
    m_now += 1200;
    // At 1200 ms the show is told to go on; the slide appears 300 ms later, when the browser
    // reports slide 2's URL.
    m_logic.PPTGoNext();
    EXPECT_EQ(m_view.log.back(), "GoNext");
    m_now += 300;
    m_logic.UpdateUrlState(SlideUrl(2));
    EXPECT_EQ(m_logic.CurrentSlide(), 1);
    EXPECT_EQ(m_view.selected, 1);
    // The entry is stamped at the click's time, 00:00:01:200, and ends in 200, its millisecond
    // part.
    EXPECT_EQ(Lines(m_logic.MainTable().GetTable()).back(), "00:00:01:200 Script NavigateSlide('" + page2 + "',200)");
    m_now += 500;
    // A pointer move at 2000 ms, then the last slide; with no slide after it, Next is disabled.
    m_logic.AddMouseMoveScript(120, 88);
    m_logic.NavigateToSlide(2);
    m_logic.UpdateUrlState(SlideUrl(3));
    EXPECT_FALSE(m_logic.HasNextSlide());
    EXPECT_FALSE(m_view.nextEnabled);

    // The end of the show asks once; No keeps recording.
    m_view.answers = {false};
    // Two steps past the last slide; the first question is answered No and the second step asks
    // nothing.
    m_logic.PPTGoNext();
    m_logic.PPTGoNext();
    EXPECT_EQ(std::count(m_view.questions.begin(), m_view.questions.end(), kEndOfShowQuestion), 1);
    EXPECT_TRUE(m_logic.InRecording());

    // Stop writes the results, shows the done message and ends the program.
    m_logic.StopRecord();
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_FALSE(m_view.timer);
    ASSERT_EQ(m_view.messages, (std::vector<std::string>{kRecordingDoneMessage})) << m_view.messages.back();
    EXPECT_TRUE(m_view.exited);

    // The preview file is gone; the encoded script and the stamped output stream are written.
    EXPECT_FALSE(fs::exists(m_setting.GetPreviewStreamFile()));
    EXPECT_TRUE(fs::exists(m_setting.GetEncodedScriptFile()));
    const Asf::CAsfFile stream(m_setting.GetOutputStreamFile());
    ASSERT_EQ(stream.GetMarkers().size(), 3u);
    EXPECT_EQ(stream.GetMarkers()[1].name, m_logic.SlideTitles()[1]);
    // ASF times count 100 ns units: 1.2 s is 12000000.
    EXPECT_EQ(stream.GetMarkers()[1].time, 12000000u);
    // Four start entries and two slide changes (indexes -1 to -6), one pointer move (index 0).
    ASSERT_EQ(stream.GetScriptCommands().size(), 7u);
    EXPECT_EQ(stream.GetScriptCommands()[4].type, "-5");
    EXPECT_EQ(stream.GetScriptCommands()[4].command, "200");
}

TEST_F(ProjectForm, AnAbandonedStampingStillEndsTheProgram)
{
    m_encoder.writesStream = false;
    BindAndStart();
    m_now += 2000;
    // The paused question's "停止录制" stops.
    m_view.answers = {false};
    m_logic.PauseRecord();
    EXPECT_EQ(m_view.questions.back(), "retry lecture.asf");
    ASSERT_FALSE(m_view.messages.empty());
    // rfind at position 0 only matches at the start, so this checks that the message begins with
    // the abandoned text.
    EXPECT_EQ(m_view.messages.back().rfind(kRecordingAbandonedMessage, 0), 0u) << m_view.messages.back();
    EXPECT_TRUE(m_view.exited);
    // With no stream written the retry is declined: the program still ends, with no output stream
    // but with the outline script.
    EXPECT_FALSE(fs::exists(m_setting.GetOutputStreamFile()));
    EXPECT_TRUE(fs::exists(m_setting.GetOutputOutlineJsFile()));
}

TEST_F(ProjectForm, StopAndPauseOutsideTheirStatesDoNothing)
{
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    // Neither pause nor stop applies before a recording: no question, no exit, no Stop call.
    m_logic.PauseRecord();
    m_logic.StopRecord();
    EXPECT_TRUE(m_view.questions.empty());
    EXPECT_FALSE(m_view.exited);
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Stop"), 0);
}

TEST_F(ProjectForm, ClosingStopsTheEncoderWithoutResults)
{
    BindAndStart();
    // Closing stops and then resets the encoder, hides the window, keeps the program running and
    // writes no results.
    m_logic.CloseWindow();
    EXPECT_EQ(m_encoder.calls.back(), "Reset");
    EXPECT_EQ(m_encoder.calls[m_encoder.calls.size() - 2], "Stop");
    EXPECT_EQ(m_view.log.back(), "hide");
    EXPECT_FALSE(m_view.exited);
    EXPECT_FALSE(fs::exists(m_setting.GetOutputOutlineJsFile()));
}

TEST_F(ProjectForm, InputsThatRunOutEndTheRecordingAsAStopDoes)
{
    BindAndStart();
    m_now += 3000;
    // An empty error means the inputs ran out, which ends the recording as Stop does: done
    // message, exit, stream written.
    m_encoder.End("");
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_FALSE(m_view.timer);
    EXPECT_EQ(m_view.messages, (std::vector<std::string>{kRecordingDoneMessage}));
    EXPECT_TRUE(m_view.exited);
    EXPECT_TRUE(fs::exists(m_setting.GetOutputStreamFile()));
    // A report that comes late, after the stop, changes nothing.
    m_encoder.End("late");
    EXPECT_EQ(m_view.messages.size(), 1u);
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Stop"), 1);
}

TEST_F(ProjectForm, AnEncoderErrorStopsTheRecordingShowsTheErrorAndLeavesTheWindowReady)
{
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    m_logic.ShowFullScreen(true);
    m_logic.StartRecord();
    ASSERT_EQ(m_logic.EncoderStatus(), esRunning);
    ASSERT_FALSE(m_view.mainVisible);

    // An encoder error is shown after the failure text on a new line; the recording stops without
    // results, the slides leave full screen and the program keeps running.
    m_encoder.End("out: No space left on device");
    EXPECT_EQ(m_view.messages,
              (std::vector<std::string>{std::string(kEncoderFailedMessage) + "\r\nout: No space left on device"}));
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_EQ(m_view.states.back(), esStopped);
    EXPECT_FALSE(m_view.timer);
    EXPECT_FALSE(m_logic.FullScreen());
    EXPECT_TRUE(m_view.mainVisible);
    EXPECT_FALSE(m_view.exited);
    EXPECT_EQ(m_encoder.calls[m_encoder.calls.size() - 2], "Stop");
    EXPECT_EQ(m_encoder.calls.back(), "Reset");
    EXPECT_FALSE(fs::exists(m_setting.GetOutputOutlineJsFile()));

    // The next start offers the input settings; leaving them with a result sets the encoder up again.
    m_logic.StartRecord();
    EXPECT_EQ(m_view.messages.back(), kSetupFailedMessage);
    EXPECT_EQ(m_view.log.back(), "input settings");
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start"), 1);
    // Binding again sets the encoder up, and the next start runs.
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    m_logic.StartRecord();
    EXPECT_EQ(m_logic.EncoderStatus(), esRunning);
}

TEST_F(ProjectForm, AnErrorWhileThePauseQuestionIsOpenIsNotResumed)
{
    BindAndStart();
    // The encoder fails while the pause question stands; the Yes that follows must not resume it.
    m_view.duringPause = [this] { m_encoder.End("camera: device gone"); };
    m_view.answers = {true};
    m_logic.PauseRecord();
    EXPECT_EQ(m_logic.EncoderStatus(), esStopped);
    EXPECT_FALSE(m_view.timer);
    EXPECT_EQ(std::count(m_encoder.calls.begin(), m_encoder.calls.end(), "Start"), 1);
    EXPECT_FALSE(m_view.exited);
}

TEST_F(ProjectForm, AnEndWhileTheWindowWaitsRunsWhenTheWaitReturns)
{
    // Ending the recording ends the program: never under a page load or question still open.
    struct Case {
        const char* what;
        void (*step)(CProjectFormLogic&);
    } cases[] = {
        {"start's page load", [](CProjectFormLogic& logic) { logic.StartRecord(); }},
        {"slide change", [](CProjectFormLogic& logic) { logic.NavigateToSlide(1); }},
        {"pause question", [](CProjectFormLogic& logic) { logic.PauseRecord(); }},
    };
    // Each case gets a window of its own, so calls and records from an earlier case do not carry
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshWindow window;
        auto& [encoder, view, logic] = window;
        ASSERT_TRUE(logic.SetProjectSetting(m_setting));
        // Except for the start case, the recording runs before the step.
        if (std::string_view(c.what) != "start's page load") {
            logic.StartRecord();
            ASSERT_EQ(logic.EncoderStatus(), esRunning);
        }
        // Every wait ends the encoder; the exit is expected after the wait returns, never inside
        // it.
        view.duringWait = [&] { encoder.End(""); };
        c.step(logic);
        EXPECT_FALSE(view.exitedInAWait);
        EXPECT_TRUE(view.exited);
        EXPECT_EQ(view.messages, (std::vector<std::string>{kRecordingDoneMessage}));
        EXPECT_EQ(logic.EncoderStatus(), esStopped);
        EXPECT_FALSE(view.timer);
        // The pause question's default Yes must not start the stopped encoder again.
        EXPECT_EQ(std::count(encoder.calls.begin(), encoder.calls.end(), "Start"), 1) << "never resumed";
        EXPECT_EQ(std::count(encoder.calls.begin(), encoder.calls.end(), "Stop"), 1);
    }
}

TEST_F(ProjectForm, ACloseWhileTheWindowWaitsRunsWhenTheWaitReturns)
{
    // Closing the window frees it: never under a question, page load or script still open.
    struct Case {
        const char* what;
        int slide;  // the recording runs at this slide first; -1: not started
        void (*step)(CProjectFormLogic&);
        bool answer;  // to the step's question: start, no stop at the end of the show, resume
    } cases[] = {
        {"start's question and page load", -1, [](CProjectFormLogic& logic) { logic.StartRecord(); }, true},
        {"slide change", 0, [](CProjectFormLogic& logic) { logic.NavigateToSlide(1); }, true},
        {"end-of-show question", 2, [](CProjectFormLogic& logic) { logic.PPTGoNext(); }, false},
        {"pause question", 0, [](CProjectFormLogic& logic) { logic.PauseRecord(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshWindow window;
        auto& [encoder, view, logic] = window;
        ASSERT_TRUE(logic.SetProjectSetting(m_setting));
        // Starts, moves to the case's slide and reports its page URL, so the current slide matches
        // before the step.
        if (c.slide >= 0) {
            logic.StartRecord();
            logic.NavigateToSlide(c.slide);
            logic.UpdateUrlState("file://" + (logic.SlideFolder() / logic.SlideList()[c.slide]).string());
            ASSERT_EQ(logic.CurrentSlide(), c.slide);
            ASSERT_EQ(logic.EncoderStatus(), esRunning);
        }
        // The main window's close asks the logic first, as frmMain's does; the held one closes.
        int closes = 0;
        bool closedInAWait = false;
        // While anything waits, HoldClose must hold the close back; a false from it marks a close
        // inside a wait.
        view.duringWait = [&] { closedInAWait = closedInAWait || !logic.HoldClose(); };
        // The held close must run after the wait, when nothing waits any more.
        view.onHeldClose = [&] {
            ++closes;
            closedInAWait = closedInAWait || logic.Waiting();
            logic.CloseWindow();
        };
        view.answers = {c.answer};
        c.step(logic);
        // Exactly one held close ran, outside every wait, and it stopped the encoder once without
        // ending the program.
        EXPECT_FALSE(closedInAWait);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(logic.HoldClose()) << "nothing waits now";
        EXPECT_EQ(view.log.back(), "hide");
        EXPECT_FALSE(view.exited);
        EXPECT_FALSE(view.timer);
        EXPECT_EQ(logic.EncoderStatus(), esStopped);
        EXPECT_EQ(std::count(encoder.calls.begin(), encoder.calls.end(), "Stop"), 1);
    }
}

TEST_F(ProjectForm, AnErrorBeforeTheStartUnpreparesTheEncoderQuietly)
{
    ASSERT_TRUE(m_logic.SetProjectSetting(m_setting));
    // An error before any start shows nothing but leaves the encoder unprepared, so the next start
    // offers the input settings.
    m_encoder.End("camera: device gone");
    EXPECT_TRUE(m_view.messages.empty());
    EXPECT_FALSE(m_logic.EncoderPrepared());
    m_logic.StartRecord();
    EXPECT_EQ(m_view.messages, (std::vector<std::string>{kSetupFailedMessage}));
    EXPECT_EQ(m_view.log.back(), "input settings");
}

TEST_F(ProjectForm, AnEditedCaptionIsStoredAndNamesLaterMarkers)
{
    BindAndStart();
    // Caption 1 is shown and stored in the caption file; index 7 lies past the three slides and is
    // ignored; the current slide stays 0.
    m_logic.UpdatePPTCaption(1, "新的标题");
    m_logic.UpdatePPTCaption(7, "ignored");
    EXPECT_EQ(m_view.titles[1], "新的标题");
    EXPECT_EQ(m_logic.CurrentSlide(), 0);
    std::vector<std::string> fromFile = {"a", "b", "c"};
    // Reading the caption file over a list replaces item 1 with the stored caption.
    CCustomPPTCaption::UpdateList(m_setting.GetCustomPPTCaptionFile(), fromFile);
    EXPECT_EQ(fromFile[1], "新的标题");

    m_now += 4000;
    m_logic.NavigateToSlide(1);
    // The marker for the slide, 4 s later, carries the edited caption.
    EXPECT_EQ(Lines(m_logic.MarkerTable().GetTable()).back(), "00:00:04:000 新的标题");
}

TEST(ProjectFormLayout, FormulaTable)
{
    struct Case {
        // Window width and height, status bar, toolbar, caption and border sizes, and the layout
        // expected, or none.
        int w, h, hs, hc, cy, bx, by;
        std::optional<ProjectLayout> expected;
    };
    // 1024 x 740, status 24, toolbar 40, caption 20, borders 2: bh 674, bw (674-20-4)*4/3+4 = 870.67
    // -> 871, lw 152, ph (152-4)*3/4+20+4 = 135.
    const ProjectLayout big{
        {0, 0, 152, 135}, {0, 135, 152, 581}, {152, 0, 871, 674}, {152, 674, 871, 40}, {0, 716, 1024, 24}};
    // bh 10, bw (10-20-4)*4/3+4 = -14.67: nothing is moved.
    const Case cases[] = {
        {1024, 740, 24, 40, 20, 2, 2, big},
        {800, 76, 24, 40, 20, 2, 2, std::nullopt},
        {800, 66, 24, 40, 20, 2, 2, std::nullopt},
        // bh 1, caption 0, borders 0: bw round(4/3) = 1.
        {300, 67, 24, 40, 0, 0, 0,
         ProjectLayout{{0, 0, 298, 224}, {0, 224, 298, -181}, {298, 0, 1, 1}, {298, 1, 1, 40}, {0, 43, 300, 24}}},
    };
    for (const Case& c : cases) {
        // An empty expected layout means ComputeProjectLayout declines and nothing is moved.
        EXPECT_EQ(ComputeProjectLayout(c.w, c.h, c.hs, c.hc, c.cy, c.bx, c.by), c.expected) << c.w << "x" << c.h;
    }
}

TEST(ProjectFormLayout, TheLeftColumnStartsAtAQuarterAtLeastAndFollowsTheSash)
{
    // 1280 x 998 (a maximised window on a 1280 x 1024 screen), status 26, toolbar 36, caption 22,
    // borders 2: bh 934, bw (934-22-4)*4/3+4 = 1214.67 -> 1215, lw 64: a strip.
    const std::optional<ProjectLayout> tall = ComputeProjectLayout(1280, 998, 26, 36, 22, 2, 2);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->preview.width, 64);
    // A quarter of 1280 is 320, wider than the formula's 64.
    EXPECT_EQ(DefaultLeftWidth(*tall), 320);
    // 1280 x 720: the formula's column (lw 435) is wider than a quarter and stays.
    const std::optional<ProjectLayout> wide = ComputeProjectLayout(1280, 720, 26, 36, 22, 2, 2);
    ASSERT_TRUE(wide);
    EXPECT_EQ(DefaultLeftWidth(*wide), wide->preview.width);

    struct Case {
        // Held by reference: tall and wide outlive the case array.
        const ProjectLayout& formula;
        int leftWidth;
        ProjectLayout expected;
        PaneBox sash;
    };
    // Preview height (lw-4)*3/4+22+4; the right column from the sash's right edge to the window's,
    // the slide show (rw-4)*3/4+22+4 high (its area 4:3) and the toolbar right below it.
    const Case cases[] = {
        {*tall,
         320,
         {{0, 0, 320, 263}, {0, 263, 320, 709}, {325, 0, 955, 739}, {325, 739, 955, 36}, {0, 972, 1280, 26}},
         {320, 0, 5, 972}},
        // Dragged past the right edge: the slide show keeps kMinColumnWidth.
        {*tall,
         5000,
         {{0, 0, 1075, 829}, {0, 829, 1075, 143}, {1080, 0, 200, 173}, {1080, 173, 200, 36}, {0, 972, 1280, 26}},
         {1075, 0, 5, 972}},
        // Dragged past the left edge: the column keeps kMinColumnWidth.
        {*tall,
         -30,
         {{0, 0, 200, 173}, {0, 173, 200, 799}, {205, 0, 1075, 829}, {205, 829, 1075, 36}, {0, 972, 1280, 26}},
         {200, 0, 5, 972}},
        // A wide column in a low window: the preview leaves the slide list its least height.
        {*wide,
         1000,
         {{0, 0, 1000, 634}, {0, 634, 1000, 60}, {1005, 0, 275, 229}, {1005, 229, 275, 36}, {0, 694, 1280, 26}},
         {1000, 0, 5, 694}},
        // In a wide window the column keeps the formula's width: a wider slide show would be higher
        // than the window has room for.
        {*wide,
         -30,
         {{0, 0, 435, 349}, {0, 349, 435, 345}, {440, 0, 840, 653}, {440, 653, 840, 36}, {0, 694, 1280, 26}},
         {435, 0, 5, 694}},
    };
    for (const Case& c : cases) {
        PaneBox sash;
        // Sash 5 wide, caption 22, borders 2. First case: preview (320 - 4) * 3 / 4 + 26 = 263;
        // right column at 325, 955 wide; slide show (955 - 4) * 3 / 4 + 26 = 739.25, so 739;
        // status at 998 - 26 = 972.
        EXPECT_EQ(ArrangeColumns(c.formula, c.leftWidth, 5, 22, 2, 2, sash), c.expected) << c.leftWidth;
        EXPECT_EQ(sash, c.sash) << c.leftWidth;
    }
}
