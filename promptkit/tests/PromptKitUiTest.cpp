/*
 * Window tests of the prompt library on a live display. PromptWindow gives each fixture test a
 * shown, painted main window set as the application's top window, so boxes that disable their
 * owner have one to disable. Work that has to happen while a blocking Run or DoModal is in
 * progress is queued with CallAfter beforehand, because those calls return only once their box
 * closes. CRecordingStatusDlg and WaitShown make the worker wait until the UI thread has shown
 * each status, so the recorded values follow the worker's order. CDialogHook, as used here,
 * records the messages shown and answers them; ChosenFolder scripts the folder browser.
 */
#include "foundation/ThreadTask.h"
#include "promptkit/QueryYesNoAllDlg.h"
#include "promptkit/ReusePropertyPage.h"
#include "promptkit/ReusePropertySheet.h"
#include "promptkit/SelectDir.h"
#include "promptkit/SelectFolderDlg.h"
#include "promptkit/ShowStatusDlg.h"
#include "promptkit/ThreadStatusDlg.h"
#include "promptkit/UiChannel.h"

#include "support/DialogDriver.h"
#include "support/ScreenCapture.h"
#include "uikit/OpenDialogs.h"
#include "uikit/UiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Tamrovel;
using namespace Tamrovel::Dialog::MFC;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// A main window for the boxes that disable it.
class PromptWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("主窗口"), wxDefaultPosition, wxSize(600, 400));
        // A box given a null owner disables the application's main window, so the frame must be
        // that window.
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        // Mapped late by a busy window manager, the main window would come over the boxes shown
        // after it: a teacher's main window is on the screen before its work shows a box.
        ASSERT_TRUE(Ui::PaintOnScreen(m_frame, 10s));
    }
    void TearDown() override
    {
        // The top window is unset before Destroy, and Destroy on a top-level window is deferred;
        // pumping with a condition that never holds lets the deletion happen before the next test.
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        PumpUntil([] { return false; }, 20ms);
    }
    wxFrame* m_frame = nullptr;
};

// A status box that records what it showed, with the value its controls held at that moment.
class CRecordingStatusDlg : public CThreadStatusDlg {
public:
    using CThreadStatusDlg::CThreadStatusDlg;
    // Atomic because it is written on the UI thread and polled by the worker in WaitShown.
    std::atomic<int> shown{0};
    // labels and gaugeValues are filled on the UI thread and read only after Run returns.
    std::vector<std::string> labels;
    std::vector<int> gaugeValues;
    bool gaugeVisible = false;

protected:
    void OnStatusShown(const std::string& text, int position) override
    {
        // Reads the control rather than the text argument, so the test sees what the box displays;
        // an empty report should leave the previous label here.
        labels.push_back(static_cast<wxStaticText*>(GetWindow()->FindWindow(IDC_STATUS))->GetLabel().utf8_string());
        auto* gauge = static_cast<wxGauge*>(GetWindow()->FindWindow(IDC_PROGRESS));
        gaugeValues.push_back(gauge->GetValue());
        // Only the last shown status's visibility is kept.
        gaugeVisible = gauge->IsShown();
        // Counted after recording, so a count of n means n entries already exist.
        ++shown;
    }
};

// Waits on the worker side, with a limit, for the box to have shown n statuses.
bool WaitShown(const std::atomic<int>& shown, int n)
{
    // The limit turns a box that never shows a status into a failed job instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (shown < n && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // On timeout the job lambdas return false, so the task does not end done and the state check
    // fails.
    return shown >= n;
}

}  // namespace

TEST(PromptKitTestKit, LibraryMessagesNeverWaitForAUser)
{
    // With a GUI log target, flushing a warning would open a box that waits for a click; the test
    // expects a non-GUI target.
    ASSERT_EQ(dynamic_cast<wxLogGui*>(wxLog::GetActiveTarget()), nullptr);
    wxLogWarning("a library warning during a window test");
    wxLog::FlushActive();
}

TEST_F(PromptWindow, ShowStatusBoxShowsItsTextOverTheParent)
{
    {
        CShowStatusDlg box;
        // The colour read back from the screen, 212, 208, 200, is "#D4D0C8" in HTML syntax.
        EXPECT_TRUE(box.Initialize(m_frame, RGB(212, 208, 200)));
        ASSERT_TRUE(box.IsWindow());
        // On the screen already, before the caller's work would start. Where the box lies is asked
        // of the X server: the window manager may still be telling wx where it put the frame.
        EXPECT_EQ(ScreenColour(box.GetWindow()->ClientToScreen(wxPoint(3, 3))).GetAsString(wxC2S_HTML_SYNTAX), "#D4D0C8");
        EXPECT_TRUE(box.GetWindow()->IsShown());
        EXPECT_EQ(box.GetWindow()->GetBackgroundColour(), wxColour(212, 208, 200));
        box.ShowStatus("正在打开课程……");
        EXPECT_EQ(box.GetStatusText(), "正在打开课程……");
        // A report that only moves the position keeps the text: this box has no bar to move.
        box.OnStatus("", 40);
        EXPECT_EQ(box.GetStatusText(), "正在打开课程……");
        // Closing the box and Esc on it reach the window it stands over, as if that had the focus;
        // only the work ends the box.
        auto closed = std::make_shared<int>(0), escaped = std::make_shared<int>(0);
        m_frame->Bind(wxEVT_CLOSE_WINDOW, [closed](wxCloseEvent& event) {
            ++*closed;
            // Veto keeps the main window open, so only the counter records the close.
            event.Veto();
        });
        m_frame->Bind(wxEVT_CHAR_HOOK, [escaped](wxKeyEvent& event) {
            *escaped += event.GetKeyCode() == WXK_ESCAPE ? 1 : 0;
            // Skip lets the Escape continue through normal handling after it is counted.
            event.Skip();
        });
        box.GetWindow()->Close();
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        box.GetWindow()->GetEventHandler()->ProcessEvent(esc);
        // The streamed counts show which of the two events failed to arrive.
        EXPECT_TRUE(PumpUntil([&] { return *closed == 1 && *escaped == 1; }, 5s)) << *closed << " " << *escaped;
        EXPECT_TRUE(box.GetWindow()->IsShown());
        // ShowWindow hides and shows the same window without destroying it.
        box.ShowWindow(false);
        EXPECT_FALSE(box.GetWindow()->IsShown());
        box.ShowWindow(true);
        EXPECT_TRUE(box.GetWindow()->IsShown());
    }
    // The object took its window with it.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.size() == 1; }, 5s));

    // A box whose window was destroyed: IsWindow turns false, and ShowStatus afterwards is
    // expected to return without a window to write to.
    CShowStatusDlg closed;
    closed.Initialize(nullptr, RGB(212, 208, 200));
    closed.DestroyWindow();
    EXPECT_FALSE(closed.IsWindow());
    closed.ShowStatus("no window");
}

TEST_F(PromptWindow, StatusBoxThatDoesNotWaitShowsOnceTheDisplayDoes)
{
    CShowStatusDlg box;
    // No event goes through: the caller's work goes on while the window manager maps the box.
    EXPECT_TRUE(box.Initialize(m_frame, RGB(212, 208, 200), CShowStatusDlg::ScreenWait::None));
    ASSERT_TRUE(box.IsWindow());
    EXPECT_TRUE(box.GetWindow()->IsShown());
    box.ShowStatus("正在验证课程信息...");
    EXPECT_EQ(box.GetStatusText(), "正在验证课程信息...");
    // Once the display shows it, the box paints as any other.
    EXPECT_TRUE(PumpUntil(
        [&] {
            // Polled because with ScreenWait::None the box may not yet be mapped when Initialize
            // returns.
            return ScreenColour(box.GetWindow()->ClientToScreen(wxPoint(3, 3))).GetAsString(wxC2S_HTML_SYNTAX) ==
                   "#D4D0C8";
        },
        10s));
    // Once the box is destroyed, only the frame should remain as a top-level window.
    box.DestroyWindow();
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.size() == 1; }, 5s));
}

TEST_F(PromptWindow, ThreadStatusBoxShowsTheWorkersProgress)
{
    // A null owner makes the box disable the main window; true shows the progress bar.
    CRecordingStatusDlg box(nullptr, true);
    box.SetTitle("导入文件夹");
    CThreadTask task;
    bool ownerDisabledDuringRun = false, titled = false;
    // Runs on the UI thread while Run keeps events flowing for the worker, so it sees the box up
    // and the owner disabled.
    wxTheApp->CallAfter([&] {
        ownerDisabledDuringRun = !m_frame->IsEnabled();
        titled = box.GetWindow() && box.GetWindow()->GetTitle() == wxString::FromUTF8("导入文件夹");
    });
    // Blocks the test's UI thread until the worker returns, with the box shown from start to end.
    task.Run(
        [&box](CThreadTask& t) {
            // Each wait holds the next report back until the box has shown this one, so all three
            // are recorded in order.
            t.ShowStatus("第一步", 10);
            if (!WaitShown(box.shown, 1))
                return false;
            t.ShowStatus("第二步", 60);
            if (!WaitShown(box.shown, 2))
                return false;
            // A report without a text moves the bar and keeps the text.
            t.ShowStatus("", 90);
            return WaitShown(box.shown, 3);
        },
        &box);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    // The third label repeats 第二步 because the empty report keeps the text, while its 90 still
    // reaches the bar.
    EXPECT_EQ(box.labels, (std::vector<std::string>{"第一步", "第二步", "第二步"}));
    EXPECT_EQ(box.gaugeValues, (std::vector<int>{10, 60, 90}));
    EXPECT_TRUE(box.gaugeVisible);
    EXPECT_TRUE(ownerDisabledDuringRun);
    EXPECT_TRUE(titled);
    // After Run the box has closed and the main window is enabled again.
    EXPECT_FALSE(box.IsWindow());
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(PromptWindow, WithoutProgressOnlyTheTextChanges)
{
    // The default box has no progress bar, so positions do not show.
    CRecordingStatusDlg box;
    CThreadTask task;
    task.Run(
        [&box](CThreadTask& t) {
            t.ShowStatus("文字", 50);
            return WaitShown(box.shown, 1);
        },
        &box);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    EXPECT_EQ(box.labels, std::vector<std::string>{"文字"});
    // The bar stays at 0 and hidden although the report carried 50.
    EXPECT_EQ(box.gaugeValues, std::vector<int>{0});
    EXPECT_FALSE(box.gaugeVisible);
}

TEST_F(PromptWindow, ConfirmedCancelStopsTheWorker)
{
    CRecordingStatusDlg box(nullptr, true);
    // The hook confirms the question that the Cancel click raises.
    CDialogHook hook(wxID_OK);
    CThreadTask task;
    std::atomic<bool> sawCancel{false};
    // Clicked on the UI thread once Run is pumping, so the question is asked while the worker
    // loops.
    wxTheApp->CallAfter([&] { Click(box.GetWindow(), CThreadStatusDlg::IDC_BUTTON_CANCEL); });
    task.Run(
        [&](CThreadTask& t) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            // Reports until it sees the cancel or 10s pass; i % 100 keeps the position within 0 to
            // 99.
            for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                if (t.IsCancelled()) {
                    sawCancel = true;
                    return false;
                }
                t.ShowStatus("工作中", i % 100);
                std::this_thread::sleep_for(2ms);
            }
            return true;
        },
        &box);
    // One click must ask exactly once, however many reports arrive meanwhile.
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "您确定终止操作吗？");
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(hook.messages[0].style & wxICON_QUESTION);
    EXPECT_TRUE(sawCancel);
    // A job that returns false after a cancel ends as cancelled.
    EXPECT_EQ(task.GetState(), CThreadTask::stateCancelled);
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(PromptWindow, ClosingTheBoxAsksLikeCancel)
{
    CRecordingStatusDlg box;
    CDialogHook hook(wxID_OK);
    CThreadTask task;
    // Closing the box from the window goes the same way as Cancel: one question, then the stop.
    wxTheApp->CallAfter([&] { box.GetWindow()->Close(); });
    task.Run(
        [&](CThreadTask& t) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!t.IsCancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            // Returns false whether cancelled or timed out; the message and state checks tell the
            // two apart.
            return false;
        },
        &box);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "您确定终止操作吗？");
    EXPECT_EQ(task.GetState(), CThreadTask::stateCancelled);
}

TEST_F(PromptWindow, DeclinedCancelLeavesTheJobRunning)
{
    CRecordingStatusDlg box;
    // wxID_CANCEL declines the question, so the job must keep running.
    CDialogHook hook(wxID_CANCEL);
    CThreadTask task;
    std::atomic<bool> asked{false};
    // onMessage marks that the question came, letting the worker check its cancel flag after that.
    hook.onMessage = [&] { asked = true; };
    wxTheApp->CallAfter([&] { Click(box.GetWindow(), CThreadStatusDlg::IDC_BUTTON_CANCEL); });
    bool cancelledInside = true;
    task.Run(
        [&](CThreadTask& t) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!asked && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            // A grace period after the question, so a cancel wrongly set by the declined answer
            // would be seen here.
            std::this_thread::sleep_for(20ms);
            cancelledInside = t.IsCancelled();
            // True only if the question came, so a missed click fails the state check.
            return asked.load();
        },
        &box);
    EXPECT_EQ(hook.messages.size(), 1u);
    EXPECT_FALSE(cancelledInside);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
}

TEST_F(PromptWindow, TheWorkerMayEndWhileTheCancelQuestionIsUp)
{
    CRecordingStatusDlg box;
    CThreadTask task;
    std::atomic<bool> asked{false};
    // The question stays up until the worker has ended; then the user confirms.
    CDialogHook hook(wxID_OK);
    // Runs while the question is still up and pumps until the worker has ended; OnEnd's close must
    // wait for this answer instead of tearing down the box under it.
    hook.onMessage = [&] {
        asked = true;
        PumpUntil([&] { return !task.IsRunning(); }, 10s);
    };
    wxTheApp->CallAfter([&] { Click(box.GetWindow(), CThreadStatusDlg::IDC_BUTTON_CANCEL); });
    task.Run(
        [&](CThreadTask&) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!asked && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            return true;
        },
        &box);
    // The confirmation arrives after the job is done, so the state stays done, and the delayed
    // close still removes the box and enables the owner.
    EXPECT_TRUE(asked);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    EXPECT_FALSE(box.IsWindow());
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST(UiChannelUi, ReportsOfAWorkerRunOnTheUiThreadUntilTheChannelCloses)
{
    // The test body runs on the UI thread; the reports must run there too.
    const auto uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    bool lateReportRan = false;
    {
        CUiChannel channel;
        std::thread worker([&] {
            channel.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
            channel.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
        });
        // Joining first means both reports are queued before any delivery runs.
        worker.join();
        EXPECT_TRUE(PumpUntil([&] { return ranOn.size() == 2; }, 10s));
        // The earlier delivery cleared the pending flag, so this post asks for a new delivery,
        // which runs only after the channel is destroyed.
        channel.Post([&] { lateReportRan = true; });
    }
    // The delivery queued for the last report finds the channel gone.
    PumpUntil([] { return false; }, 50ms);
    // Both reports ran on the UI thread, in the order posted.
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{uiThread, uiThread}));
    EXPECT_FALSE(lateReportRan);
}

TEST_F(PromptWindow, AMainWindowDisabledBeforeStaysDisabled)
{
    // The box must not enable a window it did not disable itself.
    m_frame->Disable();
    CThreadStatusDlg box;
    CThreadTask task;
    task.Run([](CThreadTask&) { return true; }, &box);
    EXPECT_FALSE(m_frame->IsEnabled());
    m_frame->Enable();
}

TEST_F(PromptWindow, DestroyingTheBoxObjectEnablesTheOwner)
{
    {
        CThreadStatusDlg box;
        // An explicit owner is disabled by Create itself, without Run.
        ASSERT_TRUE(box.Create(m_frame));
        EXPECT_FALSE(m_frame->IsEnabled());
    }
    // The destructor alone enables the owner again, without DestroyWindow.
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(PromptWindow, SelectDirShowsTheDesktopBrowserAndACancelEmptiesTheResult)
{
    std::string title;
    // The callback records the browser's message and answers Cancel in place of a user.
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (auto* browser = dynamic_cast<wxDirDialog*>(dialog))
            title = browser->GetMessage().utf8_string();
        return static_cast<int>(wxID_CANCEL);
    });
    fs::path result = "/old";
    // A cancelled browse returns false and empties the result, rather than leaving the old path.
    EXPECT_FALSE(SelectDir(result, m_frame, "选择", "/tmp"));
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(title, "选择");
}

// Answers the folder browser with a folder of the test's choice.
class ChosenFolder {
public:
    explicit ChosenFolder(fs::path folder)
    {
        // SetFolderBrowser returns the browser it replaced, which the destructor puts back, so
        // each test's script ends with it.
        m_previous = SetFolderBrowser(
            [this, folder](fs::path& chosen, wxWindow*, const std::string& title, const fs::path& initial) {
                // Each call is logged as "title|initial folder".
                calls.push_back(title + "|" + initial.string());
                // An empty folder stands for a cancelled browse.
                if (folder.empty())
                    return false;
                chosen = folder;
                return true;
            });
    }
    ~ChosenFolder() { SetFolderBrowser(m_previous); }
    std::vector<std::string> calls;

private:
    FolderBrowser m_previous;
};

TEST_F(PromptWindow, SelectNotExistDirNamesAFolderThatIsNotThere)
{
    const fs::path folder = MakeTempFolder("selectdir");
    ChosenFolder chosen(folder);
    fs::path result;
    ASSERT_TRUE(SelectDir(result, m_frame, "选择课程文件夹", "/start"));
    EXPECT_EQ(result, folder);
    EXPECT_EQ(chosen.calls, std::vector<std::string>{"选择课程文件夹|/start"});

    fs::create_directory(folder / "Course");
    fs::create_directory(folder / "Course2");
    // Course and Course2 exist, so the first free name expected is Course3.
    ASSERT_TRUE(SelectNotExistDir(result, m_frame, "选择", folder, "Course"));
    EXPECT_EQ(result, folder / "Course3");
    // Without a new name the chosen folder itself.
    result = "/old";
    ASSERT_TRUE(SelectNotExistDir(result, m_frame, "选择", folder, ""));
    EXPECT_EQ(result, folder);
    result = "/old";
    // A name that leads out of the chosen folder is refused and the result left untouched.
    EXPECT_FALSE(SelectNotExistDir(result, m_frame, "选择", folder, "../escape"));
    EXPECT_EQ(result, "/old");
}

TEST_F(PromptWindow, SelectNotExistDirCancelledLeavesTheResult)
{
    ChosenFolder cancelled{fs::path()};
    fs::path result = "/old";
    // Unlike SelectDir, a cancel here keeps the earlier result.
    EXPECT_FALSE(SelectNotExistDir(result, m_frame, "选择", "/", "Course"));
    EXPECT_EQ(result, "/old");
}

TEST_F(PromptWindow, SelectFolderDialogChecksItsPath)
{
    const fs::path folder = MakeTempFolder("selectfolderdlg");
    // The browser is cancelled: the path box empties, and OK then asks for a folder.
    int result = 0;
    std::string afterBrowse = "unchanged";
    ChosenFolder cancelled{fs::path()};
    // The callback queues steps on the dialog and returns wxID_NONE; the steps, not the hook, then
    // end it.
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        dialog->CallAfter([&, dialog] {
            auto* path = static_cast<wxTextCtrl*>(dialog->FindWindow(CSelectFolderDlg::IDC_PATH));
            path->ChangeValue(wxString::FromUTF8(folder.string()));
            Click(dialog, CSelectFolderDlg::IDC_BROWSE);
            afterBrowse = path->GetValue().utf8_string();
            // The browse was cancelled and emptied the box, so this OK asks for a folder; the next
            // OK names a missing one; the last, on an existing folder, closes with IDOK.
            Click(dialog, wxID_OK);
            path->ChangeValue(wxString::FromUTF8((folder / "missing").string()));
            Click(dialog, wxID_OK);
            path->ChangeValue(wxString::FromUTF8(folder.string()));
            Click(dialog, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    CSelectFolderDlg dialog(true, "", m_frame);
    result = dialog.DoModal();
    EXPECT_EQ(afterBrowse, "");
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[0].text, "请您选择一个文件夹");
    EXPECT_TRUE(hook.messages[0].style & wxICON_EXCLAMATION);
    EXPECT_EQ(hook.messages[1].text, "您选择的文件夹不存在，请您重新选择!");
    EXPECT_TRUE(hook.messages[1].style & wxICON_INFORMATION);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetPath(), folder);
}

TEST_F(PromptWindow, SelectFolderDialogForANewFolder)
{
    const fs::path folder = MakeTempFolder("newfolderdlg");
    // An existing Course makes browsing suggest Course2 beside it.
    fs::create_directory(folder / "Course");
    ChosenFolder chosen(folder);
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        dialog->CallAfter([&, dialog] {
            auto* path = static_cast<wxTextCtrl*>(dialog->FindWindow(CSelectFolderDlg::IDC_PATH));
            path->ChangeValue(wxString::FromUTF8(folder.string()));
            Click(dialog, CSelectFolderDlg::IDC_BROWSE);
            EXPECT_EQ(path->GetValue().utf8_string(), (folder / "Course2").string());
            path->ChangeValue(wxString::FromUTF8((folder / "Course").string()));
            // A folder that already exists is refused with one warning; the next OK, on Course2,
            // is accepted.
            Click(dialog, wxID_OK);
            path->ChangeValue(wxString::FromUTF8((folder / "Course2").string()));
            Click(dialog, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    // false picks a new folder; "Course" is the name suggested under the browsed folder.
    CSelectFolderDlg dialog(false, "Course", m_frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("选择文件夹"));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "已有同名文件夹存在，请您重新选择!");
    EXPECT_EQ(dialog.GetPath(), folder / "Course2");
}

TEST_F(PromptWindow, YesNoAllReportsTheAnswerAndTheBox)
{
    struct Case {
        int button;
        bool tick;
        int result;
        int selectAll;
    };
    // Each case gives the button, the tick, the expected result and the expected GetSelectAll,
    // which follows the tick whichever button ends the box.
    for (const Case c : {Case{wxID_CANCEL, true, IDCANCEL, 1}, Case{wxID_OK, false, IDOK, 0},
                         Case{wxID_OK, true, IDOK, 1}, Case{wxID_CANCEL, false, IDCANCEL, 0}}) {
        std::string question;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            dialog->CallAfter([&, dialog] {
                question = static_cast<wxStaticText*>(dialog->FindWindow(CQueryYesNoAllDlg::IDC_QUESTION))
                               ->GetLabel()
                               .utf8_string();
                // Ticked before the click, so the answer carries it.
                static_cast<wxCheckBox*>(dialog->FindWindow(CQueryYesNoAllDlg::IDC_SELECT_ALL))->SetValue(c.tick);
                Click(dialog, c.button);
            });
            return static_cast<int>(wxID_NONE);
        });
        CQueryYesNoAllDlg dialog(m_frame);
        dialog.SetQuestion("文件已存在，是否覆盖？");
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("提示"));
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetSelectAll(), c.selectAll);
        EXPECT_EQ(question, "文件已存在，是否覆盖？");
    }
}

namespace {

class CCountingPage : public CReusePropertyPage {
public:
    explicit CCountingPage(unsigned id) : CReusePropertyPage(id) {}
    int nextChecks = 0;
    bool allowNext = true;

protected:
    // Counts each check; allowNext false vetoes the move before the sheet is asked.
    bool _OnPageNext() override
    {
        ++nextChecks;
        return allowNext;
    }
};

// A three-page wizard whose sheet decides: page 0 only goes on, page 2 finishes, and page 0 jumps
// to the page of template 300 once asked to.
class CThreePageSheet : public CReusePropertySheet {
public:
    CThreePageSheet() : CReusePropertySheet("向导", nullptr, 0) {}
    bool custom = true;
    bool jump = false;
    bool mayFinish = true;
    std::vector<std::string> calls;

    unsigned long OnPageQueryWizardButton(unsigned index) override
    {
        if (!custom)
            return CReusePropertySheet::OnPageQueryWizardButton(index);
        // Page 0 goes on only, page 1 goes both ways, page 2 goes back or finishes.
        return index == 0 ? PSWIZB_NEXT : index == 1 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_FINISH;
    }
    bool OnPageActive(unsigned index) override
    {
        calls.push_back("active " + std::to_string(index));
        return true;
    }
    long OnPageNext(unsigned index) override
    {
        calls.push_back("next " + std::to_string(index));
        // 300 is p2's template id, so the jump lands on index 2.
        return jump && index == 0 ? 300 : 0;
    }
    bool OnPageFinish(unsigned index) override
    {
        calls.push_back("finish " + std::to_string(index));
        return mayFinish;
    }
};

struct Buttons {
    bool back, next, nextShown, finish, finishShown;
    bool operator==(const Buttons&) const = default;
};

// Enabled and shown state of the three wizard buttons.
Buttons ButtonsOf(wxWindow* sheet)
{
    auto* back = sheet->FindWindow(ID_WIZBACK);
    auto* next = sheet->FindWindow(ID_WIZNEXT);
    auto* finish = sheet->FindWindow(ID_WIZFINISH);
    return {back->IsEnabled(), next->IsEnabled(), next->IsShown(), finish->IsEnabled(), finish->IsShown()};
}

// Runs the steps one after another inside the sheet's modal loop; each step runs after the events
// posted by the step before it.
void Drive(CReusePropertySheet& sheet, std::vector<std::function<void()>> steps)
{
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto index = std::make_shared<size_t>(0);
    auto run = std::make_shared<std::function<void()>>();
    *run = [&sheet, shared, index, run] {
        if (*index >= shared->size())
            return;
        (*shared)[(*index)++]();
        sheet.CallAfter([run] { (*run)(); });
    };
    // Twice, so that the first step comes after what the sheet posts as it opens.
    sheet.CallAfter([&sheet, run] { sheet.CallAfter([run] { (*run)(); }); });
}

}  // namespace

TEST_F(PromptWindow, WizardMovesAndVetoesAsItsPagesAsk)
{
    CThreePageSheet sheet;
    CCountingPage p0(100), p1(200), p2(300);
    for (auto* page : {&p0, &p1, &p2})
        sheet.AddPage(page);
    EXPECT_EQ(p2.GetPageIndex(), 2u);
    std::vector<int> active;
    std::vector<Buttons> buttons;
    auto record = [&] {
        active.push_back(sheet.GetActiveIndex());
        buttons.push_back(ButtonsOf(&sheet));
    };
    Drive(sheet, {
                     record,
                     [&] {
                         p0.allowNext = false;
                         Click(&sheet, ID_WIZNEXT);
                     },
                     record,
                     [&] {
                         p0.allowNext = true;
                         Click(&sheet, ID_WIZNEXT);
                     },
                     record,
                     [&] { Click(&sheet, ID_WIZBACK); },
                     record,
                     [&] {
                         sheet.jump = true;
                         Click(&sheet, ID_WIZNEXT);
                     },
                     record,
                     [&] {
                         sheet.mayFinish = false;
                         Click(&sheet, ID_WIZFINISH);
                     },
                     record,
                     [&] {
                         sheet.mayFinish = true;
                         Click(&sheet, ID_WIZFINISH);
                     },
                 });
    // DoModal returns once the second Finish is allowed.
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    // Trace: start 0; vetoed Next stays 0; Next goes to 1; Back to 0; the jump to 2; vetoed Finish
    // stays 2.
    EXPECT_EQ(active, (std::vector<int>{0, 0, 1, 0, 2, 2}));
    const Buttons first{false, true, true, false, false}, middle{true, true, true, false, false},
        last{true, false, false, true, true};
    EXPECT_EQ(buttons, (std::vector<Buttons>{first, first, middle, first, last, last}));
    // The vetoed Next never reached the sheet.
    EXPECT_EQ(sheet.calls, (std::vector<std::string>{"active 0", "next 0", "active 1", "active 0", "next 0", "active 2",
                                                     "finish 2", "finish 2"}));
    // Three Next clicks on page 0 each asked it once: vetoed, allowed and the jump.
    EXPECT_EQ(p0.nextChecks, 3);
}

TEST_F(PromptWindow, WizardWithoutOverridesShowsBackAndNextEverywhere)
{
    CThreePageSheet sheet;
    // Without overrides the base class's button flags are used.
    sheet.custom = false;
    CCountingPage p0(100), p1(200), p2(300);
    for (auto* page : {&p0, &p1, &p2})
        sheet.AddPage(page);
    std::vector<int> active;
    std::vector<Buttons> buttons;
    auto record = [&] {
        active.push_back(sheet.GetActiveIndex());
        buttons.push_back(ButtonsOf(&sheet));
    };
    Drive(sheet, {record, [&] { Click(&sheet, ID_WIZNEXT); }, record, [&] { Click(&sheet, ID_WIZNEXT); }, record,
                  [&] { Click(&sheet, ID_WIZNEXT); }, record, [&] { Click(&sheet, ID_WIZBACK); }, record,
                  [&] { Click(&sheet, wxID_CANCEL); }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // A third Next on the last page leaves index 2 in place.
    EXPECT_EQ(active, (std::vector<int>{0, 1, 2, 2, 1}));
    const Buttons both{true, true, true, false, false};
    EXPECT_EQ(buttons, (std::vector<Buttons>(5, both)));
}

namespace {

// A page with a caption (or none) and, in its order, the controls a page change must pass over or
// may give the focus to.
class CFocusPage : public CReusePropertyPage {
public:
    enum Kind { ButtonThenEntry, CheckBoxOnly, ReadOnlyThenEntry, CheckBoxThenEntry };
    CFocusPage(unsigned id, const char* caption, Kind kind) : CReusePropertyPage(id, caption), m_kind(kind) {}
    // Controls are added in the kind's order; CheckBoxOnly leaves entry null.
    bool OnInitDialog() override
    {
        wxPanel* page = GetWindow();
        auto* column = new wxBoxSizer(wxVERTICAL);
        if (m_kind == ButtonThenEntry)
            column->Add(new wxButton(page, wxID_ANY, "浏览(&W)..."));
        if (m_kind == CheckBoxOnly || m_kind == CheckBoxThenEntry)
            column->Add(new wxCheckBox(page, wxID_ANY, "同步到服务器(&S)"));
        if (m_kind == ReadOnlyThenEntry)
            column->Add(new wxTextCtrl(page, wxID_ANY, "摘要", wxDefaultPosition, wxDefaultSize,
                                       wxTE_MULTILINE | wxTE_READONLY));
        if (m_kind != CheckBoxOnly) {
            entry = new wxTextCtrl(page, wxID_ANY);
            column->Add(entry, 0, wxEXPAND);
        }
        page->SetSizer(column);
        return true;
    }
    wxTextCtrl* entry = nullptr;

private:
    Kind m_kind;
};

void AddPages(CReusePropertySheet& sheet, std::initializer_list<CFocusPage*> pages)
{
    for (CFocusPage* page : pages)
        sheet.AddPage(page);
}

}  // namespace

// The title bar shows the page's caption, or the sheet's for a page without one. A page change
// that hides the control with the focus, or hides or greys the button that had it, gives the focus
// to the new page's first box (passing over buttons, check boxes and read-only text), else to the
// default button; so Esc, pressed on the keyboard, cancels the wizard from every page.
TEST_F(PromptWindow, WizardShowsEachPagesCaptionAndEscCancelsItFromEveryPage)
{
    const struct {
        const char* name;
        int page;
        // Where the focus is before the last move: the entry of the page left, or the Back button.
        bool focusOnBack;
        const char* title;
        int focus;  // 0 the page's entry, 1 Next, 2 Finish
    } cases[] = {
        {"page 1, its box hidden", 1, false, "向导", 1},
        {"page 2, Next hidden under Finish", 2, false, "丙页－完成", 0},
        {"page 0 after Back, Back greyed", 0, true, "甲页－开始", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CThreePageSheet sheet;
        CFocusPage p0(100, "甲页－开始", CFocusPage::ButtonThenEntry);
        CFocusPage p1(200, nullptr, CFocusPage::CheckBoxOnly);
        CFocusPage p2(300, "丙页－完成", CFocusPage::ReadOnlyThenEntry);
        AddPages(sheet, {&p0, &p1, &p2});
        std::vector<std::string> titles;
        bool focused = false;
        bool escaped = false;
        sheet.CallAfter([&] {
            // Focus and titles mean anything only once the window manager has made the sheet
            // active.
            ASSERT_TRUE(PumpUntil([&] { return sheet.IsActive(); }, 10s));
            titles.push_back(sheet.GetTitle().utf8_string());
            // The teacher types into page 0's box and goes on; on page 1 the focus is then where
            // the case puts it before moving again.
            p0.entry->SetFocus();
            Click(&sheet, ID_WIZNEXT);
            titles.push_back(sheet.GetTitle().utf8_string());
            if (c.page == 2) {
                Click(&sheet, ID_WIZNEXT);
                titles.push_back(sheet.GetTitle().utf8_string());
            }
            if (c.page == 0) {
                sheet.FindWindow(ID_WIZBACK)->SetFocus();
                Click(&sheet, ID_WIZBACK);
                titles.push_back(sheet.GetTitle().utf8_string());
            }
            // The page's own buttons arrive posted.
            PumpUntil([] { return false; }, 200ms);
            ASSERT_EQ(sheet.GetActiveIndex(), c.page);
            // The expected holder per case: page 0's or page 2's entry, or the Next or Finish
            // button.
            wxWindow* expected = c.focus == 0 ? (c.page == 0 ? p0.entry : p2.entry)
                                              : sheet.FindWindow(c.focus == 1 ? ID_WIZNEXT : ID_WIZFINISH);
            focused = PumpUntil([&] { return HasKeyboardFocus(expected); }, 2s);
            // A pause so the focus settles before a real Escape key is sent.
            PumpUntil([] { return false; }, 200ms);
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
            escaped = PumpUntil([&] { return !sheet.IsShown(); }, 5s);
            // Ends the modal loop when Escape failed, so the case fails instead of hanging.
            if (!escaped)
                sheet.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(escaped);
        EXPECT_EQ(titles.back(), c.title);
        // Page 0 shows its own caption; page 1 has none and shows the sheet's 向导.
        EXPECT_EQ(titles[0], "甲页－开始");
        EXPECT_EQ(titles[1], "向导");
    }
}

// A wizard opens as every dialog of a program does, with the focus in its first page's first box,
// and keeps it there once the window manager has made it active: a check box before the box shows
// no focus until a key is pressed, and Enter there would not go on.
TEST_F(PromptWindow, WizardOpensWithTheFocusInTheFirstPagesBox)
{
    Ui::COpenDialogs::Get();
    CThreePageSheet sheet;
    CFocusPage p0(100, "甲页－开始", CFocusPage::CheckBoxThenEntry);
    CFocusPage p1(200, nullptr, CFocusPage::CheckBoxOnly);
    CFocusPage p2(300, "丙页－完成", CFocusPage::ReadOnlyThenEntry);
    AddPages(sheet, {&p0, &p1, &p2});
    bool active = false, focused = false, shot = false;
    sheet.CallAfter([&] {
        // The focus check means anything only once the sheet is active.
        active = PumpUntil([&] { return sheet.IsActive(); }, 10s);
        shot = SaveFramedScreenshot(&sheet, fs::path(SUITE_BINARY_DIR) / "screenshots" / "WizardFirstFocus.png");
        focused = HasKeyboardFocus(p0.entry);
        // Ends the modal loop once the checks are taken.
        sheet.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(active);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(focused);
}
