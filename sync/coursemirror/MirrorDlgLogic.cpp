/*
 * Drives the mirror dialog without windows: Connect opens a course session on a worker, then
 * builds and starts a FolderMirrorJob that reports back through this class's IJobView,
 * ITaskListener and IMirrorTaskTable methods. Each added task becomes one appended row, and later
 * reports address that row by the task id. The ITaskListener reports and OnAllDone touch the view
 * and counters only inside lambdas handed to the poster. m_bStopping, m_bCancelled and m_bPlanned
 * decide how CancelSteps stops the job and whether Progress.txt is rewritten.
 */
#include "sync/coursemirror/MirrorDlgLogic.h"

#include "coursestore/CourseMgrClient.h"
#include "coursestore/StorableText.h"
#include "foundation/Exception.h"
#include "foundation/MappedFile.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/ThreadTask.h"

using namespace Tamrovel;
using Tamrovel::Sync::QueuedTask;

CMirrorDlgLogic::CMirrorDlgLogic(IMirrorDlgView& view, MirrorCommandLine commandLine, std::string serverUrl, Poster poster)
    : m_view(view),
      m_commandLine(std::move(commandLine)),
      m_poster(std::move(poster)),
      m_strServerUrl(std::move(serverUrl))
{
}

CMirrorDlgLogic::~CMirrorDlgLogic()
{
    // Stops the workers while this object, their view and listener, still exists.
    if (m_pJob)
        m_pJob->Stop();
}

std::string CMirrorDlgLogic::SizeText(double bytes)
{
    // For example, 1536 bytes give "1.50Kb".
    return FormatText("%.2fKb", bytes / 1024);
}

std::filesystem::path CMirrorDlgLogic::ProgressLog() const
{
    return FolderMirrorJob::ProgressLogPath(m_commandLine.SiteFolder);
}

void CMirrorDlgLogic::ShowCounters()
{
    m_view.SetCounters(m_nTotal, m_nDone, m_nErrors);
}

bool CMirrorDlgLogic::OpenCourseSession()
{
    // Keeps the failure text for Connect's retry box: a CRunException's own message, any other
    // exception a fixed text.
    const auto askSession = [this] {
        try {
            m_pSession->GetCourseSessionId(m_commandLine.Course);
            return true;
        } catch (const CRunException& failure) {
            m_strPlanFailure = failure.what();
        } catch (const std::exception&) {
            m_strPlanFailure = "发生异常！";
        }
        return false;
    };
    if (askSession())
        return true;
    // Once the Cancel steps have begun, no course check is sent.
    if (m_bStopping)
        return false;
    // The server hands out a session only after a course check: send the opening check. When the
    // check itself fails, the session's own refusal is the clearer text.
    try {
        CCourseMgrClient client;
        client.SetCancelCheck([this] { return m_bStopping.load(); });
        client.SetServerURL(m_strServerUrl);
        CourseInfo course = m_commandLine.Course;
        client.CheckCourseInfo(course, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0);
    } catch (const std::exception&) {
        // A failed check leaves the first refusal in m_strPlanFailure.
        return false;
    }
    return askSession();
}

void CMirrorDlgLogic::Connect()
{
    for (;;) {
        // The old job goes before the session is replaced below, since the job holds a plain
        // pointer to that session.
        if (m_pJob)
            m_pJob->Stop();
        m_pJob.reset();
        m_view.ClearRows();
        m_nTotal = m_nDone = m_nErrors = 0;
        ShowCounters();
        m_view.ShowStatus("正在连接服务器...");
        m_pSession = std::make_unique<CCourseMgrSession>(m_strServerUrl);
        m_pSession->SetCancelCheck([this] { return m_bStopping.load(); });
        m_bPlanFailed = false;
        m_bPlanned = false;
        bool opened = false;
        // On a worker: the window stays painted and the Cancel steps end a stalled request at once.
        Tamrovel::CThreadTask().Run(
            [this, &opened](Tamrovel::CThreadTask&) {
                opened = OpenCourseSession();
                return true;
            },
            m_view.Waiter());
        // The Cancel steps may have run while the worker was waited for; the dialog is then
        // already ended.
        if (m_bCancelled)
            return;
        if (opened) {
            // This object is the job's view, task listener and task table.
            m_pJob = std::make_unique<FolderMirrorJob>(this, this, 0, this, m_pSession.get(), m_commandLine.SiteFolder);
            m_pJob->pieceRetryPause = pieceRetryPause;
            // A failed plan is answered here, once Start has returned, so the job outlives its Start.
            m_pJob->Start(m_view.Waiter());
            // OnFailed sets m_bPlanFailed during Start; a plan that went through, or a cancel,
            // leaves the loop here.
            if (!m_bPlanFailed || m_bCancelled)
                return;
        }
        m_view.HideStatus();
        // Retry starts the loop again; any other answer ends the dialog.
        if (m_view.AskRetry(ShowableText(m_strPlanFailure)) != IMirrorDlgView::AnswerRetry) {
            m_view.EndDialog(ResultCancelled);
            return;
        }
    }
}

void CMirrorDlgLogic::CancelSteps()
{
    // A second Cancel (Esc after the button) must not rewrite Progress.txt from emptied tasks.
    if (m_bCancelled)
        return;
    m_bCancelled = true;
    m_bStopping = true;
    const auto pump = [this] { m_view.PumpEvents(); };
    // m_bPlanned is set only after the plan ran, which is when the job read Progress.txt.
    if (m_pJob && m_bPlanned) {
        // The pump keeps the window's events going while the workers stop; an empty text means the
        // log was written.
        const std::string failure = m_pJob->StopAndWriteProgressLog(ProgressLog(), pump);
        if (!failure.empty())
            m_view.ShowInfo(ShowableText(failure));
    } else if (m_pJob) {
        // The plan never read Progress.txt: what it holds is still the last run's.
        m_pJob->Stop(pump);
    }
    m_view.EndDialog(ResultClosed);
}

bool CMirrorDlgLogic::CanRun(long row) const
{
    // A negative row, such as no selection, can neither run nor be cancelled.
    return m_pJob && row >= 0 && m_pJob->CanRun(row);
}

bool CMirrorDlgLogic::CanCancel(long row) const
{
    return m_pJob && row >= 0 && m_pJob->CanCancel(row);
}

void CMirrorDlgLogic::RunTask(long row)
{
    if (!CanRun(row))
        return;
    // The state shows waiting first; the queue decides when the task actually starts.
    m_view.SetCell(row, ColumnState, "等待");
    m_pJob->Run(row);
}

void CMirrorDlgLogic::CancelTask(long row)
{
    if (m_pJob && row >= 0)
        m_pJob->Cancel(row);
}

void CMirrorDlgLogic::OnPlanning()
{
    m_view.ShowStatus("正在获取传输文件列表，请稍候...");
}

void CMirrorDlgLogic::OnPlanned()
{
    m_bPlanned = true;
    m_view.HideStatus();
    // Read after planning so that every task exists to take its saved position.
    m_pJob->ReadProgressLog(ProgressLog());
}

void CMirrorDlgLogic::OnAllDone()
{
    // Every task completed, or failed for good: those are named in the box.
    std::vector<std::string> failed;
    // The paths are gathered here and copied into the lambda, so the UI thread does not read the
    // tasks themselves.
    for (const QueuedTask* task : m_pJob->GivenUpTasks())
        failed.push_back(ShowableText(static_cast<const MirrorFileTask*>(task->work)->remotePath));
    m_poster([this, failed] {
        m_nFailedFiles = static_cast<long>(failed.size());
        m_view.SetButtonText("确定(&O)");
        if (failed.empty()) {
            m_view.ShowInfo("同步完成！");
            return;
        }
        m_view.ShowWarning(Tamrovel::Sync::GivenUpText(failed, "文件"));
    });
}

void CMirrorDlgLogic::OnFailed(const char* text)
{
    // Only recorded; Connect answers it once Start has returned.
    m_bPlanFailed = true;
    m_strPlanFailure = text;
}

void CMirrorDlgLogic::TaskAdded(long, const std::string& localPath, const std::string& remotePath, long kind)
{
    // A delete task has no local path, so its size stays 0, as does a file whose size cannot be
    // read.
    double size = 0;
    try {
        if (!localPath.empty())
            size = static_cast<double>(File::GetFileSizeByName(localPath));
    } catch (const CException&) {
    }
    // Whatever bytes a name holds, its cells show it: those that are no UTF-8 as \xHH.
    const std::string name = localPath.empty() ? "" : GetLastComponent(localPath, '/');
    // Cells in the order of Column: name, size, progress, kind, local path, remote path, state.
    m_view.AddRow({ShowableText(name), SizeText(size), "--", kind == MirrorFileTask::KindDelete ? "删除" : "覆盖",
                   ShowableText(localPath), ShowableText(remotePath), "未启动"});
    ++m_nTotal;
    ShowCounters();
}

void CMirrorDlgLogic::TaskStarted(QueuedTask* task)
{
    // The task id serves as the row index, since rows are appended one per added task after
    // ClearRows.
    const long row = task->id;
    m_poster([this, row] {
        m_view.SetCell(row, ColumnState, "运行");
        m_view.SetCell(row, ColumnProgress, "0%");
    });
}

void CMirrorDlgLogic::TaskProgress(QueuedTask* task, long percent, long)
{
    const long row = task->id;
    // A percent of 42 shows as "42%".
    m_poster([this, row, percent] { m_view.SetCell(row, ColumnProgress, FormatText("%ld%%", percent)); });
}

void CMirrorDlgLogic::TaskCompleted(QueuedTask* task)
{
    const long row = task->id;
    m_poster([this, row] {
        m_view.SetCell(row, ColumnState, "完成");
        ++m_nDone;
        ShowCounters();
    });
}

void CMirrorDlgLogic::TaskFailed(QueuedTask* task, const char* text)
{
    const long row = task->id;
    // A null text shows the bare error state.
    const std::string reason = ShowableText(text ? text : "");
    m_poster([this, row, reason] {
        // The reason shows beside the state when the task gave one (a name that cannot travel).
        m_view.SetCell(row, ColumnState, reason.empty() ? "出错" : "出错：" + reason);
        ++m_nErrors;
        ShowCounters();
    });
}

void CMirrorDlgLogic::TaskCancelled(QueuedTask* task)
{
    const long row = task->id;
    // A cancel changes no counter.
    m_poster([this, row] { m_view.SetCell(row, ColumnState, "取消"); });
}
