#pragma once
// The logic of CourseMirror's dialog "同步", without windows: connecting (course session, with
// the course check when the server wants one first), the mirror job, one row per task and the
// three counters, the context commands and the Cancel steps. Worker-thread reports reach the
// rows and counters only through the poster, which runs them on the UI thread. Connecting and
// planning run on workers while the window goes on with its events; the Cancel steps end either
// within a second.

#include "sync/coursemirror/FolderMirrorJob.h"
#include "sync/coursemirror/MirrorCommandLine.h"

#include "foundation/ThreadCallBackBasic.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the window does for the logic (UI thread).
class IMirrorDlgView {
public:
    enum Answer { AnswerRetry, AnswerCancel };

    // The window's job runner: connecting and planning wait for their worker through it, with the
    // window's events going on, so that it stays painted and the Cancel steps can run meanwhile.
    virtual Tamrovel::Win32::MFC::CThreadCallBackBasic* Waiter() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void HideStatus() = 0;
    virtual void ClearRows() = 0;
    virtual void AddRow(const std::vector<std::string>& columns) = 0;
    virtual void SetCell(long row, int column, const std::string& text) = 0;
    virtual void SetCounters(long total, long done, long errors) = 0;
    virtual void SetButtonText(const std::string& text) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    // An error with Retry and Cancel.
    virtual Answer AskRetry(const std::string& text) = 0;
    virtual void EndDialog(int result) = 0;
    // Handles pending window events while the Cancel steps wait for the workers.
    virtual void PumpEvents() = 0;

protected:
    ~IMirrorDlgView() = default;
};

class CMirrorDlgLogic : public Tamrovel::Sync::IJobView, public Tamrovel::Sync::ITaskListener, public IMirrorTaskTable {
public:
    enum Column { ColumnName, ColumnSize, ColumnProgress, ColumnKind, ColumnLocal, ColumnRemote, ColumnState };
    static constexpr int ResultCancelled = 1;
    static constexpr int ResultClosed = 1000;

    using Poster = std::function<void(std::function<void()>)>;

    CMirrorDlgLogic(IMirrorDlgView& view, MirrorCommandLine commandLine, std::string serverUrl, Poster poster);
    virtual ~CMirrorDlgLogic();

    // Connection attempts until the job starts, the user gives up or the Cancel steps ran.
    void Connect();
    // Button 1000, the close command and Esc. Progress.txt is written only from a job whose plan
    // was done (and so had read it); a stop while connecting or planning leaves it as it was.
    void CancelSteps();
    // The context commands of a row (the row is the task's id).
    bool CanRun(long row) const;
    bool CanCancel(long row) const;
    void RunTask(long row);
    void CancelTask(long row);

    long Total() const { return m_nTotal; }
    long Done() const { return m_nDone; }
    long Errors() const { return m_nErrors; }
    // Files the finished job could not send or delete (failed for good); 0 before its end.
    long FailedFiles() const { return m_nFailedFiles; }
    FolderMirrorJob* Job() const { return m_pJob.get(); }
    // The pause after a failed piece given to the jobs (tests shorten it).
    std::chrono::milliseconds pieceRetryPause{1000};

    // IJobView
    void OnStarting() override {}
    void OnPlanning() override;
    void OnPlanned() override;
    void OnRunning() override {}
    void OnAllDone() override;
    void OnFailed(const char* text) override;
    // ITaskListener (worker threads)
    void TaskStarted(Tamrovel::Sync::QueuedTask* task) override;
    void TaskProgress(Tamrovel::Sync::QueuedTask* task, long percent, long amount) override;
    void TaskCompleted(Tamrovel::Sync::QueuedTask* task) override;
    void TaskFailed(Tamrovel::Sync::QueuedTask* task, const char* text) override;
    void TaskCancelled(Tamrovel::Sync::QueuedTask* task) override;
    // IMirrorTaskTable
    void TaskAdded(long taskId, const std::string& localPath, const std::string& remotePath, long kind) override;

    // "%.2fKb" of a size in bytes.
    static std::string SizeText(double bytes);

private:
    bool OpenCourseSession();
    void ShowCounters();
    std::filesystem::path ProgressLog() const;

    IMirrorDlgView& m_view;
    MirrorCommandLine m_commandLine;
    Poster m_poster;
    std::unique_ptr<CCourseMgrSession> m_pSession;
    std::unique_ptr<FolderMirrorJob> m_pJob;
    std::string m_strServerUrl;
    std::string m_strPlanFailure;
    bool m_bPlanFailed = false;
    bool m_bCancelled = false;
    // The requests of connecting end at once once it is set (read on the worker).
    std::atomic<bool> m_bStopping{false};
    bool m_bPlanned = false;
    long m_nTotal = 0;
    long m_nDone = 0;
    long m_nErrors = 0;
    long m_nFailedFiles = 0;
};
