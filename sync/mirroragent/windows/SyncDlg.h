#pragma once
// MirrorAgent's one window: logs in, enters the course, runs the synchronisation job and lists
// every node task with its progress. Logging in, the job's plan and the template upload run on a
// worker while the window goes on with its events, so that it stays painted and Esc ends any of
// them within a second. Worker-thread reports reach the list through a CUiChannel; every way of
// closing stops the job before it goes. While the job runs, the session's keep-alive and close
// travel on a thread of their own, so a stalled link never holds the window. The list asks for the
// text of the rows it shows, so that a course of many sections costs no window item per section.

#include <atomic>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "foundation/PortHolder.h"
#include "foundation/WorkQueue.h"
#include "promptkit/JobRunner.h"
#include "promptkit/ShowStatusDlg.h"
#include "promptkit/UiChannel.h"
#include "serversession/LoginSession.h"
#include "sync/mirroragent/SyncCommandLine.h"
#include "sync/mirroragent/SyncJob.h"
#include "uikit/CommandId.h"

class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxStaticText;
class wxButton;

namespace Tamrovel::Sync {

class CSyncDlg : public wxDialog, public IJobView, public ITaskListener, public ITaskTable {
public:
    // wx takes menu ids below 32767 only: a menu command's id is the Part's number less 10000.
    enum {
        IDC_LIST = 1000,
        IDC_TOTAL = 1005,
        IDC_DONE = 1006,
        IDC_ERRORS = 1007,
        ID_RUN = Tamrovel::Ui::WxCommandId(32771),
        ID_CANCEL_TASK = Tamrovel::Ui::WxCommandId(32772)
    };
    static constexpr int RefreshTimer = 11;

    // The ports of portFile are held from the dialog's start until it closes.
    CSyncDlg(wxWindow* parent, SyncCommandLine commandLine, std::string schoolName,
             std::filesystem::path temporaryFolder, std::filesystem::path portFile);
    ~CSyncDlg() override;

    // Logs in and starts the job; a failure offers Retry and Cancel (Cancel ends the dialog).
    void Connect();
    // Stops the job and ends the dialog.
    void Closing(int result);

    wxListCtrl* List() const { return m_list; }
    long Total() const { return m_total; }
    long Done() const { return m_done; }
    long Errors() const { return m_errors; }
    bool IsComplete() const { return m_complete; }
    // The program's exit status once the dialog has closed: 0 every task done, 1 a failure given
    // up (Cancel after a failure) or a task that failed, 2 closed before the end otherwise.
    int ExitStatus() const;
    SyncJob* Job() const { return m_job.get(); }
    // The status box's text while it is shown; empty when it is not.
    std::string StatusText() const;
    // The list's context menu for the selected row ("运行(&R)" and "取消(&C)" enabled as the job
    // allows); null without a selected row or a job.
    std::unique_ptr<wxMenu> MakeContextMenu() const;

    void OnStarting() override {}
    void OnPlanning() override;
    // Uploading: the package's template folder KTSkin goes to the server first.
    void OnPlanned() override;
    void OnRunning() override;
    void OnAllDone() override;
    void OnFailed(const char* text) override;
    void TaskStarted(QueuedTask* task) override;
    void TaskProgress(QueuedTask* task, long percent, long amount) override;
    void TaskCompleted(QueuedTask* task) override;
    void TaskFailed(QueuedTask* task, const char* text) override;
    void TaskCancelled(QueuedTask* task) override;
    void TaskRetrying(QueuedTask* task, const char* text) override;
    void TaskAdded(QueuedTask* task) override;

private:
    // One row: its task, and the progress and state cells as they were last set (the other
    // cells come from the task's node, which does not change them).
    struct Row {
        long taskId = -1;
        const NodeTask* node = nullptr;
        long action = 0;
        std::string progress;
        std::string state;
    };
    class CTaskList;

    void ShowStatus(const char* text);
    void HideStatus();
    void SetCell(long row, int column, const std::string& text);
    void ShowCounters();
    // The thread of the session's own requests, made when first asked for.
    CWorkQueue& SessionRequests();
    // UI thread, before the session is used here or goes: the request under way ends at once and
    // the ones waiting are dropped; results still on their way are ignored.
    void EndSessionRequests();
    // The rows added since the list last showed its count, and the counters.
    void ShowNewRows();
    // Retry (true) or Cancel after a failure.
    bool AskRetry(const std::string& text);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnRightClick(wxListEvent& event);
    void OnMenu(wxCommandEvent& event);
    long SelectedTask() const;

    SyncCommandLine m_commandLine;
    std::string m_schoolName;
    std::filesystem::path m_temporary;
    PortHolder m_portHolder;
    std::unique_ptr<CLoginSession> m_session;
    std::unique_ptr<SyncJob> m_job;
    Dialog::MFC::CUiChannel m_channel;
    Dialog::MFC::CShowStatusDlg m_statusBox;
    // Runs the long steps (logging in, the plan, the template upload) on a worker while the window
    // goes on with its events.
    Dialog::MFC::CJobRunner m_runner;
    // A deque: rows are added by the thousand and never copied.
    std::deque<Row> m_rows;
    bool m_rowsPending = false;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_totalText = nullptr;
    wxStaticText* m_doneText = nullptr;
    wxStaticText* m_errorsText = nullptr;
    wxButton* m_closeButton = nullptr;
    wxTimer m_timer;
    int m_refreshInterval = 60000;
    long m_total = 0, m_done = 0, m_errors = 0;
    bool m_complete = false;
    bool m_closing = false;
    // Set with m_closing, for the workers: their requests and transfers end at once.
    std::atomic<bool> m_stopping{false};
    int m_closedWith = wxID_CANCEL;
    // Rows whose status tells of a retry; their next progress shows "运行" again.
    std::set<long> m_retryingRows;
    std::unique_ptr<CWorkQueue> m_sessionRequests;
    std::atomic<bool> m_endSessionRequests{false};
    int m_sessionGeneration = 0;
};

}  // namespace Tamrovel::Sync
