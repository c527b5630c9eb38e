/*
 * Drives the project window through an IEncoder and an IProjectFormView. Binding a project loads
 * the slides and titles and sets the encoder up. StartRecord, PauseRecord and StopRecord then move
 * through the recording script's states, and a stop writes the results and exits the program.
 * Steps that wait with events run through RunWaiting, which counts nested waits and holds an end
 * of the inputs or a window close until the outermost wait returns. The script object keeps the
 * state, the elapsed time and the tables; the free functions at the end compute the pane boxes.
 */
#include "lecturecapture/ProjectFormLogic.h"

#include "foundation/Exception.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/CustomPPTCaption.h"
#include "lecturecapture/PPTLib.h"
#include "lecturecapture/RecordingResult.h"

#include "lecturecapture/RecordingScript.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

// steady_clock never runs backwards, so differences of these ticks stay valid when the wall clock
// is changed.
long long SteadyTickMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CProjectFormLogic::CProjectFormLogic(IEncoder& encoder, IProjectFormView& view, std::function<long long()> tick)
    : m_encoder(encoder),
      m_view(view),
      m_pScript(std::make_unique<CRecordingScript>(std::move(tick)))
{
}

// Defined here, where CRecordingScript is complete, because the unique_ptr member must see the
// full type to destroy it.
CProjectFormLogic::~CProjectFormLogic() = default;

bool CProjectFormLogic::SetProjectSetting(const CProjectSetting& setting)
{
    // The show's page load and the set-up's message wait with events.
    bool prepared = false;
    // A held end or close is released only after binding and set-up have both returned.
    RunWaiting([&] { prepared = BindProject(setting); });
    return prepared;
}

bool CProjectFormLogic::BindProject(const CProjectSetting& setting)
{
    setting.SaveAs(m_setting);
    m_view.SetCaption(m_setting.GetProjectFileName().string());
    m_slideFolder = m_setting.GetPPTHtmFolder();
    m_slides = PPTLib::ReadSlideList(m_slideFolder);
    m_titles = PPTLib::ReadSlideTitles(m_slideFolder);
    // Titles are cut, or padded with empty strings, to the slide count, so every slide index is
    // also a valid title index.
    m_titles.resize(m_slides.size());
    m_feruleIndex = m_view.BoundFeruleIndex();
    m_view.SetPointer(m_feruleIndex);
    m_view.ShowSlideTitles(m_titles);
    m_pScript->SetSlides(m_slides, m_titles);
    m_view.NavigateSlideShow(m_slideFolder / "fullscreen.htm", true);
    return SetupEncoder();
}

bool CProjectFormLogic::SetupEncoder()
{
    // A recording still running is stopped before the reset, so the new set-up starts from an idle
    // encoder.
    if (InRecording())
        m_encoder.Stop(kStopTimeoutMs);
    m_encoder.Reset();
    // These flags are cleared before Setup, so a failed set-up leaves them all false.
    m_bPrepared = false;
    m_bHasPreview = false;
    m_bEnding = false;
    m_view.SetPreviewText(kPreviewLoading);

    EncoderSetup setup;
    setup.bUseVideo = m_setting.UseVideo;
    setup.bUseAudio = m_setting.UseAudio;
    if (m_setting.UseVideo)
        setup.sVideoInput = m_setting.GetVideoDeviceName();
    if (m_setting.UseAudio)
        setup.sAudioInput = m_setting.GetAudioDeviceName();
    setup.outputFile = m_setting.GetPreviewStreamFile();
    setup.profileFile = GetRecorderProgramFolder() / "Standard.prx";

    m_sSetupError.clear();
    // After a failure m_bPrepared stays false, so a later start shows the input settings instead
    // of running. The message and the settings dialog wait with events.
    if (!m_encoder.Setup(setup, m_sSetupError)) {
        RunWaiting([this] {
            m_view.ShowMessage(kSetupFailedMessage);
            m_view.OpenInputSettings();
        });
        return false;
    }
    m_bPrepared = true;
    // Without video the encoder still counts as prepared, but no preview is started.
    if (!m_setting.UseVideo) {
        m_view.SetPreviewText(kPreviewNoVideo);
        return true;
    }
    m_bHasPreview = m_encoder.HasPreview();
    if (m_bHasPreview)
        StartPreview();
    else
        m_view.SetPreviewText(kPreviewUnsupported);
    return true;
}

void CProjectFormLogic::StartPreview()
{
    // Also called after a pause and after a stop. A zero window handle, or a failed start, leaves
    // the preview text as it was.
    if (!m_bHasPreview || !m_setting.UseVideo)
        return;
    const uintptr_t window = m_view.PreviewWindowHandle();
    if (window && m_encoder.StartPreview(window))
        m_view.SetPreviewText("");
}

int CProjectFormLogic::EncoderStatus() const
{
    return m_pScript->GetState();
}

bool CProjectFormLogic::InRecording() const
{
    return m_pScript->InRecording();
}

// The script takes the new state first, so the refreshed panes show it.
void CProjectFormLogic::OnStateChange(int state)
{
    m_pScript->SetState(state);
    RefreshRecordingUI();
}

void CProjectFormLogic::OnEncoderEnded(const std::string& sError)
{
    // Once the recording is ending, later end reports do nothing, so the results are never written
    // twice.
    if (m_bEnding)
        return;
    // Only the end of the inputs ends the program; an error leaves the window as it is.
    if (Waiting() && sError.empty()) {
        // The held value is the empty string, so when RunWaiting replays it, the clean-end path
        // ends the recording.
        m_heldEnd = sError;
        return;
    }
    if (!sError.empty())
        m_sSetupError = sError;
    if (!InRecording()) {
        // A prepared encoder that failed before a start (a device gone): the start offers the
        // input settings instead of starting a broken pipeline.
        if (!sError.empty()) {
            m_encoder.Reset();
            m_bPrepared = false;
            m_bHasPreview = false;
        }
        return;
    }
    if (sError.empty()) {
        EndRecording();
        return;
    }
    // m_bEnding is set before the stop, so the stop's own end report and a pause question still
    // open do nothing more.
    m_bEnding = true;
    if (m_bFullScreen)
        ShowFullScreen(false);
    m_view.SetTimerRunning(false);
    m_encoder.Stop(kStopTimeoutMs);
    m_encoder.Reset();
    m_bPrepared = false;
    m_bHasPreview = false;
    // The notifications of the stop may still be queued: the window is ready now.
    OnStateChange(esStopped);
    RunWaiting([&] { m_view.ShowMessage(std::string(kEncoderFailedMessage) + "\r\n" + sError); });
}

void CProjectFormLogic::StartRecord()
{
    // The start's questions and page load wait with events.
    if (EncoderStatus() == esStopped)
        RunWaiting([this] { BeginRecording(); });
    else if (EncoderStatus() == esPaused)
        ResumeRecording();
}

void CProjectFormLogic::PauseRecord()
{
    // Only a running recording can pause: the state table has no other way into state 3.
    if (EncoderStatus() == esRunning)
        RunWaiting([this] { PauseRecording(); });
}

void CProjectFormLogic::StopRecord()
{
    // A stop outside a recording would write empty results and end the program.
    if (InRecording())
        EndRecording();
}

void CProjectFormLogic::BeginRecording()
{
    if (!m_bPrepared) {
        // Without a prepared encoder nothing could be recorded: the input settings come first,
        // and not under the slides of a full-screen start.
        if (m_bFullScreen)
            ShowFullScreen(false);
        m_view.ShowMessage(kSetupFailedMessage);
        m_view.OpenInputSettings();
        return;
    }
    m_view.CopyPointerPicture(m_feruleIndex, m_setting.GetMouseFile());
    // In full screen the main window is hidden before the start question. Each refusal or failure
    // below brings it back through ShowFullScreen(false).
    if (m_bFullScreen)
        m_view.SetMainWindowVisible(false);
    if (!m_view.AskYesNo(kStartQuestion)) {
        if (m_bFullScreen)
            ShowFullScreen(false);
        return;
    }
    int width = 0, height = 0, hotX = 0, hotY = 0;
    m_view.GetSlideBrowserSize(width, height);
    m_view.GetPointerHotSpot(m_feruleIndex, hotX, hotY);
    // The script's recording begins before the encoder starts, with the slide area's size, the
    // pointer's visibility and its hot spot.
    m_pScript->Begin(width, height, m_bPointerShown, hotX, hotY);

    m_view.SetBusyCursor(true);
    const bool started = m_encoder.Start();
    m_view.SetBusyCursor(false);
    if (!started) {
        m_view.ShowMessage(kStartFailedMessage);
        if (m_bFullScreen)
            ShowFullScreen(false);
        return;
    }
    // The wait lets the encoder's reports in: the recording may have ended meanwhile.
    m_view.NavigateSlideShow(m_slideFolder / "fullscreen.htm", true);
    // RecordingOver also counts an end held by the enclosing wait. That end runs only after
    // BeginRecording returns, so the timer is not started for it.
    if (!RecordingOver())
        m_view.SetTimerRunning(true);
}

void CProjectFormLogic::RunWaiting(const std::function<void()>& step)
{
    {
        // The guard lowers the counter even when step throws, so an exception never leaves the
        // window marked as waiting.
        struct Leave {
            int& steps;
            ~Leave() { --steps; }
        } leave{++m_waitingSteps};
        step();
    }
    // Only the outermost wait releases what was held; a nested wait returns here.
    if (Waiting())
        return;
    // The end is cleared before it is replayed, so the nested RunWaiting inside the replay does
    // not run it again. The end runs before the held close.
    if (m_heldEnd)
        OnEncoderEnded(*std::exchange(m_heldEnd, std::nullopt));
    if (std::exchange(m_bCloseHeld, false))
        m_view.RunHeldClose();
}

bool CProjectFormLogic::HoldClose()
{
    if (!Waiting())
        return false;
    m_bCloseHeld = true;
    return true;
}

void CProjectFormLogic::PauseRecording()
{
    m_view.SetTimerRunning(false);
    m_pScript->Pause();
    m_encoder.Pause();
    StartPreview();
    // The question waits with events. An error end meanwhile sets m_bEnding, and a clean end is
    // held; either way RecordingOver skips the answer, and a held end then runs after the wait.
    const bool resume = m_view.AskPaused(kPausedQuestion);
    if (RecordingOver())
        return;
    if (resume)
        ResumeRecording();
    else
        EndRecording();
}

void CProjectFormLogic::ResumeRecording()
{
    // Resuming starts the paused encoder again; the script resumes its clock after it.
    m_encoder.Start();
    m_pScript->Resume();
    m_view.SetTimerRunning(true);
}

void CProjectFormLogic::EndRecording()
{
    // The results' questions and the last message wait with events; the program ends after them.
    RunWaiting([this] { WriteResultsAndExit(); });
}

void CProjectFormLogic::WriteResultsAndExit()
{
    // Set first, so an end report during the stop or during the result questions is ignored.
    m_bEnding = true;
    if (m_bFullScreen)
        ShowFullScreen(false);
    m_view.SetTimerRunning(false);
    // The result tells whether the stream was written whole within kStopTimeoutMs. When it was
    // not, a warning is put first among the problems.
    const bool streamWhole = m_encoder.Stop(kStopTimeoutMs);
    const RecordingResultReport report = WriteRecordingResult(
        m_setting, m_pScript->MainTable(), m_pScript->PointerTable(), m_pScript->MarkerTable(),
        [this](const fs::path& finalStream) { return m_view.AskRetryWrite(finalStream); },
        [this] { m_view.KeepPainting(); });
    m_resultProblems = report.problems;
    if (!streamWhole)
        m_resultProblems.insert(m_resultProblems.begin(), "编码器没有在规定时间内写完录制的视频，录制结果可能不完整！");
    StartPreview();

    std::error_code error;
    // The done message is used only when the output stream exists; an error from exists counts as
    // absent.
    std::string message = fs::exists(m_setting.GetOutputStreamFile(), error) ? kRecordingDoneMessage
                                                                             : kRecordingAbandonedMessage;
    for (const std::string& problem : m_resultProblems)
        message += "\r\n" + problem;
    m_view.ShowMessage(message);
    m_view.ExitProgram();
}

void CProjectFormLogic::CloseWindow()
{
    // A close writes no results: it stops a running recording, resets the encoder and hides the
    // window.
    m_bEnding = true;
    m_view.SetTimerRunning(false);
    if (InRecording())
        m_encoder.Stop(kStopTimeoutMs);
    m_encoder.Reset();
    m_bPrepared = false;
    m_bHasPreview = false;
    m_view.HideWindow();
}

long long CProjectFormLogic::GetElapsedTime() const
{
    return m_pScript->GetElapsedTime();
}

void CProjectFormLogic::OnTimer()
{
    m_view.ShowElapsedTime(GetElapsedTime());
}

void CProjectFormLogic::GotoSlide(int index, bool wait)
{
    // The page is shown only when the script accepts the index. The next-step command is refreshed
    // either way.
    if (m_pScript->GotoSlide(index))
        m_view.ShowSlidePage(m_slides[static_cast<size_t>(index)], wait);
    UpdateNextState();
}

void CProjectFormLogic::NavigateToSlide(int index)
{
    RunWaiting([&] { GotoSlide(index, true); });
}

bool CProjectFormLogic::HasNextSlide() const
{
    return m_pScript->HasNextSlide();
}

bool CProjectFormLogic::CanGoNext()
{
    // On the last slide, an animation inside the slide may still advance the show. Asking the
    // slide pane runs its script, so it needs a wait.
    if (HasNextSlide())
        return true;
    // The slide pane's script waits with events.
    bool animation = false;
    RunWaiting([&] { animation = m_view.HasInternalAnimation(); });
    return animation;
}

void CProjectFormLogic::PPTGoNext()
{
    // The slide pane runs its scripts and the end-of-show question waits with events.
    RunWaiting([this] { GoNextStep(); });
}

void CProjectFormLogic::GoNextStep()
{
    // The slide pane is asked about animation only when the script has no next slide; the && skips
    // the call otherwise.
    const bool animation = !HasNextSlide() && m_view.HasInternalAnimation();
    switch (m_pScript->PPTGoNext(animation)) {
    case CRecordingScript::NextStep::GoNext:
        m_view.SlideGoNext();
        UpdateNextState();
        break;
    case CRecordingScript::NextStep::AskStop:
        if (m_view.AskYesNo(kEndOfShowQuestion))
            StopRecord();
        break;
    case CRecordingScript::NextStep::Nothing:
        break;
    }
}

void CProjectFormLogic::UpdateUrlState(const std::string& url)
{
    // A negative index leaves the selection and the next-step command unchanged.
    const int index = m_pScript->UpdateUrlState(FileUrlToPath(url), m_slideFolder.string());
    if (index < 0)
        return;
    m_view.SelectSlide(index);
    // The next-step command follows the slide now shown.
    UpdateNextState();
}

int CProjectFormLogic::CurrentSlide() const
{
    return m_pScript->GetCurrentSlide();
}

void CProjectFormLogic::UpdateFeruleType(int feruleIndex)
{
    m_feruleIndex = feruleIndex;
    m_view.SetPointer(feruleIndex);
}

void CProjectFormLogic::ShowFerule(bool show, bool force)
{
    m_bPointerShown = show;
    m_pScript->RecordShowMouse(show, force);
    RefreshRecordingUI();
}

void CProjectFormLogic::AddMouseMoveScript(int x, int y)
{
    m_pScript->AddMouseMoveScript(x, y);
}

void CProjectFormLogic::AddSetScaleScript(int width, int height, bool force)
{
    m_pScript->AddSetScaleScript(width, height, force);
}

void CProjectFormLogic::ShowFullScreen(bool full)
{
    m_bFullScreen = full;
    m_view.ApplyFullScreen(full);
    if (!full)
        m_view.SetMainWindowVisible(true);
    RefreshRecordingUI();
}

void CProjectFormLogic::UpdatePPTCaption(int slideIndex, const std::string& caption)
{
    // An index outside the titles is ignored, and nothing is saved.
    if (slideIndex < 0 || static_cast<size_t>(slideIndex) >= m_titles.size())
        return;
    m_titles[static_cast<size_t>(slideIndex)] = caption;
    // The script keeps its own copy of the titles for the markers; giving it the new list must
    // not move the current slide, nor record anything.
    const int current = m_pScript->GetCurrentSlide();
    const int state = m_pScript->GetState();
    m_pScript->SetSlides(m_slides, m_titles);
    // Forcing esStopped around OnPageChanged keeps it from recording a page change. The saved
    // state is then restored unchanged.
    m_pScript->SetState(esStopped);
    m_pScript->OnPageChanged(current);
    m_pScript->SetState(state);

    m_view.SetSlideCaption(slideIndex, caption);
    // The caption is also kept in the custom caption file. A CRunException is shown in a wait, and
    // the change already made in memory and in the view stays.
    try {
        CCustomPPTCaption::AddCustomCaption(m_setting.GetCustomPPTCaptionFile(), slideIndex, caption);
    } catch (const CRunException& e) {
        RunWaiting([&] { m_view.ShowMessage(e.what()); });
    }
}

void CProjectFormLogic::RefreshRecordingUI()
{
    m_view.RefreshPanes(EncoderStatus(), m_bPointerShown, m_bFullScreen);
}

void CProjectFormLogic::UpdateNextState()
{
    // CanGoNext may wait on the slide pane, so refreshing the command can let events in.
    m_view.SetNextEnabled(CanGoNext());
}

const CScriptTable& CProjectFormLogic::MainTable() const
{
    return m_pScript->MainTable();
}

const CScriptTable& CProjectFormLogic::PointerTable() const
{
    return m_pScript->PointerTable();
}

const CMarkerTable& CProjectFormLogic::MarkerTable() const
{
    return m_pScript->MarkerTable();
}

// For a 1024x768 client area with status 20, toolbar 30, caption 20 and borders of 2: bh 716 and
// bw 927. That gives lw 96 and ph 93, so the preview is 96x93, the slide list 96x655 and the slide
// show 927x716 at x 96.
std::optional<ProjectLayout> ComputeProjectLayout(int width, int height, int statusHeight, int toolbarHeight,
                                                  int captionHeight, int borderWidth, int borderHeight)
{
    const auto nearest = [](double value) { return static_cast<int>(std::lround(value)); };
    // Two pixels beyond the status bar and toolbar are also left out of the slide area's height.
    const int bh = height - statusHeight - toolbarHeight - 2;
    const int m = 2 * borderWidth;
    // The slide pane's width follows from its height. The inside, less the caption and both
    // borders, is kept 4:3, and the borders are added back.
    const int bw = nearest((bh - captionHeight - m) * 4.0 / 3.0 + m);
    if (bw < 1 || bh < 1)
        return std::nullopt;
    // The left column takes the rest of the width, less one pixel.
    const int lw = width - bw - 1;
    const int ph = nearest((lw - m) * 3.0 / 4.0 + captionHeight + 2 * borderHeight);
    ProjectLayout layout;
    layout.preview = {0, 0, lw, ph};
    layout.slideList = {0, ph, lw, height - ph - statusHeight};
    layout.slideShow = {lw, 0, bw, bh};
    layout.toolbar = {lw, bh, bw, toolbarHeight};
    layout.status = {0, height - statusHeight, width, statusHeight};
    return layout;
}

int DefaultLeftWidth(const ProjectLayout& formula)
{
    // With the boxes of the 1024x768 example, this is max(96, 1024/4) = 256.
    return std::max(formula.preview.width, formula.status.width / 4);
}

ProjectLayout ArrangeColumns(const ProjectLayout& formula, int leftWidth, int sashWidth, int captionHeight,
                             int borderWidth, int borderHeight, PaneBox& sash)
{
    const int width = formula.status.width;
    const int columnsHeight = formula.status.top;
    const int least = std::min(std::max(kMinColumnWidth, formula.preview.width), width);
    // The right-edge limit is applied first and the lower bound last, so on a narrow window the
    // lower bound wins. Example: width 1024, leftWidth 256 and sash 4 give min(256, 820) = 256,
    // which is above the least of 200, so lw is 256.
    const int lw = std::max(std::min(leftWidth, width - sashWidth - kMinColumnWidth), least);
    const int right = lw + sashWidth;
    const int rw = std::max(0, width - right);
    // A pane's caption and border take their room; what is inside keeps the 4:3 of the slides and
    // of the video.
    const auto fourByThree = [&](int paneWidth) {
        return static_cast<int>(std::lround((paneWidth - 2 * borderWidth) * 3.0 / 4.0 + captionHeight + 2 * borderHeight));
    };
    // Continuing the example: fourByThree(256) = 189 + 24 = 213, below 748 - 60, so ph is 213.
    const int ph = std::max(0, std::min(fourByThree(lw), columnsHeight - kMinSlideListHeight));
    // The right column is 1024 - 260 = 764 wide, and fourByThree(764) = 594 is below the formula's
    // 716, so bh is 594.
    const int bh = std::max(0, std::min(fourByThree(rw), formula.slideShow.height));
    ProjectLayout layout = formula;
    layout.preview = {0, 0, lw, ph};
    layout.slideList = {0, ph, lw, columnsHeight - ph};
    layout.slideShow = {right, 0, rw, bh};
    layout.toolbar = {right, bh, rw, formula.toolbar.height};
    sash = {lw, 0, sashWidth, columnsHeight};
    return layout;
}

}  // namespace Tamrovel::Recorder
