#pragma once
// frmProject's logic without windows: binding a project, setting the encoder up, the recording
// states (start, pause, resume, stop) driven through IEncoder, the recording time, the script and
// marker tables fed by the panes, and the pane layout. The window implements IProjectFormView and
// does the showing and asking; tests put a fake view and a fake encoder in their places.

#include "lecturecapture/Encoder.h"
#include "lecturecapture/PreviewPaneLogic.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/ScriptTable.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CRecordingScript;

// What the project window's logic asks of the window and its panes.
class IProjectFormView {
public:
    virtual ~IProjectFormView() = default;

    // Message boxes centred over the slide pane. AskYesNo: true for Yes. AskPaused: the paused
    // question with "继续录制" (true) and "停止录制".
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual bool AskPaused(const std::string& text) = 0;
    virtual bool AskRetryWrite(const std::filesystem::path& finalStream) = 0;
    virtual void ShowMessage(const std::string& text) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    // The titles go to the slide list pane and to the slide pane's go-to menu.
    virtual void ShowSlideTitles(const std::vector<std::string>& titles) = 0;
    virtual void SetSlideCaption(int index, const std::string& caption) = 0;
    // Slide i selected in the slide list and ticked in the go-to menu.
    virtual void SelectSlide(int index) = 0;
    // The slide pane shows the page (fullscreen.htm); wait: until the browser is no longer busy.
    virtual void NavigateSlideShow(const std::filesystem::path& page, bool wait) = 0;
    // The slide frame shows the page of the slide folder.
    virtual void ShowSlidePage(const std::string& page, bool wait) = 0;
    virtual void SlideGoNext() = 0;
    virtual bool HasInternalAnimation() = 0;
    virtual void GetSlideBrowserSize(int& width, int& height) = 0;

    // "" when the video preview runs and covers the pane.
    virtual void SetPreviewText(const std::string& text) = 0;
    // The window the video preview is drawn into; 0 when there is none.
    virtual uintptr_t PreviewWindowHandle() = 0;

    // The chosen pointer: toolbar picture and browser cursor; its picture copied to target, and
    // its hot spot. A newly bound project gets BoundFeruleIndex.
    virtual void SetPointer(int feruleIndex) = 0;
    virtual int BoundFeruleIndex() { return 1; }
    virtual bool CopyPointerPicture(int feruleIndex, const std::filesystem::path& target) = 0;
    virtual void GetPointerHotSpot(int feruleIndex, int& x, int& y) = 0;

    virtual void RefreshPanes(int state, bool pointerShown, bool fullScreen) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void ShowElapsedTime(long long milliseconds) = 0;
    virtual void SetTimerRunning(bool running) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void SetMainWindowVisible(bool visible) = 0;
    // Takes the slide pane out of its box as a top-level window without caption, or puts it
    // back, and lays the panes out again.
    virtual void ApplyFullScreen(bool full) = 0;
    virtual void HideWindow() = 0;
    // The settings dialog on its input tab (frmMain.SetProjectConfig with tab 2); leaving it with
    // its result binds the project again.
    virtual void OpenInputSettings() = 0;
    virtual void ExitProgram() = 0;
    // A close of the window that arrived during a wait, carried out now that the wait returned.
    virtual void RunHeldClose() = 0;
    // Keeps the windows painted while a helper program runs.
    virtual void KeepPainting() = 0;
};

// Texts of the project window.
inline constexpr const char* kStartQuestion = "您确定要开始录制吗？";
inline constexpr const char* kPausedQuestion = "录制已暂停，请您选择下面的操作";
inline constexpr const char* kEndOfShowQuestion = "幻灯片已经结束放映，要停止录制吗？";
inline constexpr const char* kSetupFailedMessage = "对不起，无法加载输入源，请您重新检查输入源属性！";
inline constexpr const char* kStartFailedMessage = "对不起，编码器无法开始录制，请您重新检查输入源属性！";
inline constexpr const char* kRecordingDoneMessage = "录制完成，您可以点击【预览】按钮观看录制结果";
inline constexpr const char* kRecordingAbandonedMessage = "录制完成，但录制结果被放弃！";
inline constexpr const char* kEncoderFailedMessage = "对不起，编码器在录制中出错，录制已停止！";

// A steady clock in milliseconds: the project window's tick count.
long long SteadyTickMilliseconds();

class CProjectFormLogic {
public:
    // How long the stop waits for the encoder to write the stream whole.
    static constexpr int kStopTimeoutMs = 30000;

    CProjectFormLogic(IEncoder& encoder, IProjectFormView& view,
                      std::function<long long()> tick = SteadyTickMilliseconds);
    ~CProjectFormLogic();
    CProjectFormLogic(const CProjectFormLogic&) = delete;
    CProjectFormLogic& operator=(const CProjectFormLogic&) = delete;

    // Binding a project: caption, slides and titles, pointer 1, the show at slide 0, and the
    // encoder set up. False when the set-up failed (the input settings were offered).
    bool SetProjectSetting(const CProjectSetting& setting);
    const CProjectSetting& ProjectSetting() const { return m_setting; }
    bool SetupEncoder();
    bool EncoderPrepared() const { return m_bPrepared; }
    // Why the last set-up failed, or the encoder's error that stopped it, as the encoder said it.
    const std::string& SetupError() const { return m_sSetupError; }

    int EncoderStatus() const;
    bool InRecording() const;
    // The encoder's notification, on the UI thread.
    void OnStateChange(int state);
    // The encoder ended by itself (IEncoder::EndListener), on the UI thread. Inputs that ran out
    // end the recording as a stop does. An error stops the encoder, is shown, and leaves the
    // window ready with the encoder to be set up again (a start offers the input settings).
    void OnEncoderEnded(const std::string& sError);

    void StartRecord();
    void PauseRecord();
    void StopRecord();
    void CloseWindow();
    // The toolbar's preview command: it has no effect.
    void PreviewResult() {}

    // Milliseconds recorded, pauses left out.
    long long GetElapsedTime() const;
    // The status clock's timer.
    void OnTimer();

    void NavigateToSlide(int index);
    void PPTGoNext();
    bool CanGoNext();
    bool HasNextSlide() const;
    void UpdateUrlState(const std::string& url);
    void UpdateFeruleType(int feruleIndex);
    int FeruleIndex() const { return m_feruleIndex; }
    void ShowFerule(bool show, bool force);
    bool PointerShown() const { return m_bPointerShown; }
    void AddMouseMoveScript(int x, int y);
    void AddSetScaleScript(int width, int height, bool force);
    void ShowFullScreen(bool full);
    bool FullScreen() const { return m_bFullScreen; }
    void UpdatePPTCaption(int slideIndex, const std::string& caption);

    void RefreshRecordingUI();
    void UpdateNextState();
    void StartPreview();

    const std::filesystem::path& SlideFolder() const { return m_slideFolder; }
    const std::vector<std::string>& SlideList() const { return m_slides; }
    const std::vector<std::string>& SlideTitles() const { return m_titles; }
    int CurrentSlide() const;
    const CScriptTable& MainTable() const;
    const CScriptTable& PointerTable() const;
    const CMarkerTable& MarkerTable() const;
    // What the last stop wrote.
    const std::vector<std::string>& ResultProblems() const { return m_resultProblems; }

    // Runs a step in which the window waits with events (a page load, a script, a question).
    // Ending the recording ends the program and with it the window, and a close frees the
    // window, so the end of the inputs and a close that arrive meanwhile are held until the
    // outermost such step returns, and run then, the end first.
    void RunWaiting(const std::function<void()>& step);
    bool Waiting() const { return m_waitingSteps > 0; }
    // The window's close asked for while a step waits: true when it is held (RunHeldClose of the
    // view carries it out later); false when nothing waits and the close may go on now.
    bool HoldClose();

private:
    bool BindProject(const CProjectSetting& setting);
    void BeginRecording();
    void PauseRecording();
    void ResumeRecording();
    void EndRecording();
    void WriteResultsAndExit();
    // The recording is over, or its end arrived during a wait and runs when the wait returns.
    bool RecordingOver() const { return m_bEnding || m_heldEnd.has_value(); }
    void GotoSlide(int index, bool wait);
    void GoNextStep();

    IEncoder& m_encoder;
    IProjectFormView& m_view;
    std::unique_ptr<CRecordingScript> m_pScript;
    CProjectSetting m_setting;
    std::filesystem::path m_slideFolder;
    std::vector<std::string> m_slides;
    std::vector<std::string> m_titles;
    int m_feruleIndex = 1;
    bool m_bPointerShown = true;
    bool m_bFullScreen = false;
    bool m_bPrepared = false;
    bool m_bHasPreview = false;
    // The recording is being ended (stop, close or an encoder error): a late report of the
    // encoder's end, or a pause question that was open meanwhile, does nothing more.
    bool m_bEnding = false;
    int m_waitingSteps = 0;
    std::optional<std::string> m_heldEnd;
    bool m_bCloseHeld = false;
    std::string m_sSetupError;
    std::vector<std::string> m_resultProblems;
};

// One pane box of the project window: left, top, width, height in pixels.
struct PaneBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PaneBox&) const = default;
};

struct ProjectLayout {
    PaneBox preview, slideList, slideShow, toolbar, status;
    bool operator==(const ProjectLayout&) const = default;
};

// The boxes for a client area of width x height, with the status and toolbar heights, the
// system's caption height and border width and height; none when the slide area would be empty
// (the panes then stay where they are).
std::optional<ProjectLayout> ComputeProjectLayout(int width, int height, int statusHeight, int toolbarHeight,
                                                  int captionHeight, int borderWidth, int borderHeight);

// The narrowest a column of the project window gets, in pixels: the slide titles and the
// preview stay readable, and so does the slide show.
inline constexpr int kMinColumnWidth = 200;
inline constexpr int kMinSlideListHeight = 60;

// The left column's width a window of that width starts with: the formula's, but never less than
// a quarter of the window (on a screen taller than 4:3 the formula leaves the column a strip).
int DefaultLeftWidth(const ProjectLayout& formula);

// The formula's boxes with the left column leftWidth wide (kept within kMinColumnWidth of the right
// edge, and at least as wide as the formula's column and kMinColumnWidth) and a sash of sashWidth
// between the columns: the slide show takes the rest of the width at the height that keeps its
// area 4:3 (never above the formula's height), the toolbar right below it; the preview keeps its
// 4:3 area (leaving the slide list kMinSlideListHeight at least), and sash is the sash's place.
ProjectLayout ArrangeColumns(const ProjectLayout& formula, int leftWidth, int sashWidth, int captionHeight,
                             int borderWidth, int borderHeight, PaneBox& sash);

}  // namespace Tamrovel::Recorder
