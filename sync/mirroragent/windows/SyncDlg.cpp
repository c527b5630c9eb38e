#include "sync/mirroragent/windows/SyncDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "coursestore/StorableText.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "sync/mirroragent/TreeDiff.h"
#include "uikit/NumberedPictures.h"
#include "uikit/MessageBox.h"
#include "uikit/WxText.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using Tamrovel::Ui::U8;

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {

NodeTask* NodeOf(QueuedTask* task)
{
    return dynamic_cast<NodeTask*>(task->work);
}

}  // namespace

class CSyncDlg::CTaskList : public wxListCtrl {
public:
    CTaskList(wxWindow* parent, const std::deque<Row>& rows)
        : wxListCtrl(parent, IDC_LIST, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL),
          m_rows(rows)
    {
    }

private:
    wxString OnGetItemText(long item, long column) const override
    {
        if (item < 0 || static_cast<size_t>(item) >= m_rows.size())
            return {};
        const Row& row = m_rows[static_cast<size_t>(item)];
        switch (column) {
        case 0:
            return U8(row.node ? row.node->title : "");
        case 1:
            return U8(FormatText("%.2fKB", row.node ? row.node->contentSize / 1024 : 0.0));
        case 2:
            return U8(ActionText(row.action));
        case 3:
            return U8(row.progress);
        case 4:
            return U8(row.state);
        default:
            return {};
        }
    }

    const std::deque<Row>& m_rows;
};

CSyncDlg::CSyncDlg(wxWindow* parent, SyncCommandLine commandLine, std::string schoolName,
                   std::filesystem::path temporaryFolder, std::filesystem::path portFile)
    : wxDialog(parent, wxID_ANY, U8("同步"), wxDefaultPosition, wxSize(760, 440),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_commandLine(std::move(commandLine)),
      m_schoolName(std::move(schoolName)),
      m_temporary(std::move(temporaryFolder)),
      m_portHolder(std::move(portFile)),
      m_timer(this, RefreshTimer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_list = new CTaskList(this, m_rows);
    const std::pair<const char*, int> columns[] = {
        {"栏目", 200}, {"大小", 100}, {"任务", 70}, {"进度", 70}, {"状态", 260}};
    for (int i = 0; i < 5; ++i)
        m_list->InsertColumn(i, U8(columns[i].first), wxLIST_FORMAT_LEFT, columns[i].second);
    top->Add(m_list, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto counter = [&](const char* label, int id) {
        row->Add(new wxStaticText(this, wxID_ANY, U8(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        auto* text = new wxStaticText(this, id, "0", wxDefaultPosition, wxSize(60, -1));
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        return text;
    };
    m_totalText = counter("文件共计:", IDC_TOTAL);
    m_doneText = counter("已完成：", IDC_DONE);
    m_errorsText = counter("错误:", IDC_ERRORS);
    row->AddStretchSpacer();
    m_closeButton = new wxButton(this, wxID_CANCEL, U8("取消(&C)"));
    row->Add(m_closeButton, 0, wxALL, 8);
    top->Add(row, 0, wxEXPAND);
    SetSizer(top);
    SetIcons(Ui::LoadNumberedIcons(Ui::PictureFolder("MirrorAgentRes"), 128));
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_CANCEL);

    Bind(wxEVT_INIT_DIALOG, &CSyncDlg::OnInitDialog, this);
    Bind(wxEVT_TIMER, &CSyncDlg::OnTimer, this, RefreshTimer);
    Bind(wxEVT_CLOSE_WINDOW, &CSyncDlg::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CSyncDlg::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CSyncDlg::OnButton, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CSyncDlg::OnButton, this, wxID_OK);
    m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CSyncDlg::OnRightClick, this);
    Bind(wxEVT_MENU, &CSyncDlg::OnMenu, this, ID_RUN);
    Bind(wxEVT_MENU, &CSyncDlg::OnMenu, this, ID_CANCEL_TASK);
    m_session = std::make_unique<CLoginSession>(m_commandLine.serverUrl);
    m_session->SetCancelCheck([this] { return m_endSessionRequests.load() || m_stopping.load(); });
}

CSyncDlg::~CSyncDlg()
{
    m_channel.Close();
    EndSessionRequests();
    if (m_job)
        m_job->Stop();
    m_statusBox.DestroyWindow();
}

CWorkQueue& CSyncDlg::SessionRequests()
{
    if (!m_sessionRequests)
        m_sessionRequests = std::make_unique<CWorkQueue>(1);
    return *m_sessionRequests;
}

void CSyncDlg::EndSessionRequests()
{
    ++m_sessionGeneration;
    if (!m_sessionRequests)
        return;
    m_endSessionRequests = true;
    m_sessionRequests.reset();
    m_endSessionRequests = false;
}

int CSyncDlg::ExitStatus() const
{
    if (m_complete)
        return 0;
    return m_closedWith == wxID_OK || m_errors > 0 ? 1 : 2;
}

void CSyncDlg::ShowStatus(const char* text)
{
    if (!m_statusBox.IsWindow())
        m_statusBox.Initialize(this, Dialog::MFC::RGB(212, 208, 200));
    m_statusBox.ShowStatus(text);
}

void CSyncDlg::HideStatus()
{
    if (m_statusBox.IsWindow())
        m_statusBox.DestroyWindow();
}

std::string CSyncDlg::StatusText() const
{
    return m_statusBox.IsWindow() ? m_statusBox.GetStatusText() : std::string();
}

void CSyncDlg::OnPlanning()
{
    ShowStatus("正在获取同步栏目列表，请稍候...");
}

void CSyncDlg::OnRunning()
{
    HideStatus();
}

bool CSyncDlg::AskRetry(const std::string& text)
{
    // The failure box stands alone: the status of the step that failed goes first.
    HideStatus();
    return Ui::ShowMessage(this, {text, "错误", MessageIcon::Error}, MessageButtons::RetryCancel) == MessageAnswer::Retry;
}

void CSyncDlg::Connect()
{
    for (;;) {
        // The session is used here: no keep-alive of an earlier pass may be under way.
        m_timer.Stop();
        EndSessionRequests();
        m_total = m_done = m_errors = 0;
        m_rows.clear();
        m_list->SetItemCount(0);
        ShowCounters();
        ShowStatus("正在连接服务器...");
        try {
            // On a worker: the window stays painted and Esc ends a stalled request at once.
            m_runner.Run([this](CThreadTask&) {
                m_session->OpenSession(m_schoolName);
                m_session->Login(m_commandLine.userName, m_commandLine.passwordDigest);
                m_session->EnterCourse(m_commandLine.courseId);
                return true;
            });
            if (m_closing)
                return;
            // Started once the session is no longer used here: a keep-alive never meets the login.
            m_refreshInterval = 60000;
            m_timer.Start(m_refreshInterval, wxTIMER_ONE_SHOT);
            if (m_job)
                m_job->Stop();
            m_job = std::make_unique<SyncJob>(
                this, this, m_commandLine.direction, this, m_session.get(), m_commandLine.courseId,
                std::filesystem::path(m_commandLine.packageFile).parent_path(), m_temporary);
            m_job->Start(&m_runner);
            return;
        } catch (const CRunException& e) {
            // A request the user's Esc ended is no failure to report.
            if (m_closing)
                return;
            if (!AskRetry(e.what())) {
                Closing(wxID_OK);
                return;
            }
        }
    }
}

void CSyncDlg::OnPlanned()
{
    // The plan's rows are in the list before any of its tasks runs.
    ShowNewRows();
    if (m_commandLine.IsDownload())
        return;
    const fs::path package = fs::path(m_commandLine.packageFile).parent_path();
    const fs::path skin = package / "KTSkin";
    if (!fs::is_directory(skin))
        return;
    ShowStatus("正在同步模板文件...");
    // Keeps the text of a failed transfer for the start's failure box, and tells the transfer of
    // the user's Esc.
    struct Events : ITaskEvents, ICancelQuery {
        explicit Events(const std::atomic<bool>& stop) : stopping(stop) {}
        void OnStart() override {}
        void OnProgress(long, long) override {}
        void OnComplete() override {}
        void OnError(const char* text) override { error = text; }
        void OnCancel() override {}
        bool IsCancelled() const override { return stopping.load(); }
        // A template file is never tried again: nothing pauses.
        bool PauseUnlessCancelled(std::chrono::milliseconds) override { return !IsCancelled(); }
        const std::atomic<bool>& stopping;
        std::string error;
    } events(m_stopping);
    CCourseDataSession data(*m_session, m_commandLine.courseId);
    data.SetCancelCheck([this] { return m_stopping.load(); });
    // On a worker: the window stays painted and Esc ends a stalled upload at once.
    m_runner.Run([&](CThreadTask&) {
        FileList files;
        BuildLocalFileList(files, skin.string(), package.string());
        for (const auto& entry : files) {
            if (entry.isDirectory)
                continue;
            FileTransferTask transfer;
            transfer.data = &data;
            std::string local = entry.name;
            std::replace(local.begin(), local.end(), '\\', '/');
            transfer.localPath = (package / local).string();
            transfer.rootPathType = RootCourseware;
            transfer.name = entry.name;
            transfer.size = static_cast<std::int64_t>(entry.size);
            transfer.time = entry.time;
            // No retry here: a failure ends the start, and the user may try again.
            transfer.maxFailuresAtPosition = 1;
            transfer.sink = &events;
            transfer.cancel = &events;
            if (!transfer.Run())
                // Stopped by the user: the job's start reports nothing then.
                throw CRunException(events.IsCancelled() ? "请求已取消" : events.error);
        }
        return true;
    });
}

void CSyncDlg::OnFailed(const char* text)
{
    const std::string message = ShowableText(text);
    // Start has not returned yet, or the dispatcher thread reports a job's end that failed: answer
    // on the UI thread once Start has returned, so Retry starts a fresh job.
    m_channel.Post([this, message] {
        if (m_closing)
            return;
        if (AskRetry(message))
            Connect();
        else
            Closing(wxID_OK);
    });
}

void CSyncDlg::OnAllDone()
{
    // Every node completed, or failed for good (a file no retry can send): those are named, and
    // the run did not end well.
    std::vector<std::string> failed;
    for (QueuedTask* task : m_job->GivenUpTasks())
        failed.push_back(NodeOf(task)->title);
    m_channel.Post([this, failed] {
        m_complete = failed.empty();
        m_closeButton->SetLabel(U8("确定(&O)"));
        m_timer.Stop();
        SessionRequests().Add([this] {
            try {
                m_session->CloseSession();
            } catch (...) {
                // The server ends an idle session by itself.
            }
        });
        if (!failed.empty()) {
            Ui::ShowMessage(this, {GivenUpText(failed, "栏目"), "提示", MessageIcon::Warning});
            return;
        }
        Ui::ShowMessage(this, {"同步完成！", "提示", MessageIcon::Information});
    });
}

void CSyncDlg::SetCell(long row, int column, const std::string& text)
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || (column != 3 && column != 4))
        return;
    Row& cells = m_rows[static_cast<size_t>(row)];
    (column == 3 ? cells.progress : cells.state) = text;
    if (row < m_list->GetItemCount())
        m_list->RefreshItem(row);
}

void CSyncDlg::ShowCounters()
{
    m_totalText->SetLabel(std::to_string(m_total));
    m_doneText->SetLabel(std::to_string(m_done));
    m_errorsText->SetLabel(std::to_string(m_errors));
}

void CSyncDlg::TaskAdded(QueuedTask* task)
{
    const NodeTask* node = NodeOf(task);
    const bool completed = task->State() == StateCompleted;
    const long row = static_cast<long>(m_rows.size());
    m_rows.push_back({task->id, node, node ? node->action : 0, "--", completed ? "完成" : "未启动"});
    if (completed)
        ++m_done;
    // The job's SetTaskItem, without looking the task up again.
    task->listItem.store(row);
    ++m_total;
    // A plan adds its tasks one after another: the list and the counters show them once.
    if (!m_rowsPending) {
        m_rowsPending = true;
        CallAfter([this] { ShowNewRows(); });
    }
}

void CSyncDlg::ShowNewRows()
{
    m_rowsPending = false;
    m_list->SetItemCount(static_cast<long>(m_rows.size()));
    m_list->Refresh();
    ShowCounters();
}

void CSyncDlg::TaskStarted(QueuedTask* task)
{
    const long row = task->listItem.load();
    m_channel.Post([this, row] {
        m_retryingRows.erase(row);
        SetCell(row, 4, "运行");
        SetCell(row, 3, "0%");
    });
}

void CSyncDlg::TaskProgress(QueuedTask* task, long, long)
{
    const long row = task->listItem.load();
    const long percent = task->progress.load();
    m_channel.PostLatest(static_cast<int>(row), [this, row, percent] {
        SetCell(row, 3, std::to_string(percent) + "%");
        if (m_retryingRows.erase(row) > 0)
            SetCell(row, 4, "运行");
    });
}

void CSyncDlg::TaskRetrying(QueuedTask* task, const char* text)
{
    const long row = task->listItem.load();
    m_channel.Post([this, row, message = std::string(text)] {
        SetCell(row, 4, message);
        m_retryingRows.insert(row);
    });
}

void CSyncDlg::TaskCompleted(QueuedTask* task)
{
    const long row = task->listItem.load();
    m_channel.Post([this, row] {
        m_retryingRows.erase(row);
        SetCell(row, 3, "100%");
        SetCell(row, 4, "完成");
        ++m_done;
        ShowCounters();
    });
}

void CSyncDlg::TaskFailed(QueuedTask* task, const char* text)
{
    const long row = task->listItem.load();
    // A name in the text shows whatever bytes it holds: those that are no UTF-8 as \xHH.
    const std::string message = "错误:" + ShowableText(text);
    m_channel.Post([this, row, message] {
        m_retryingRows.erase(row);
        SetCell(row, 4, message);
        ++m_errors;
        ShowCounters();
    });
}

void CSyncDlg::TaskCancelled(QueuedTask* task)
{
    const long row = task->listItem.load();
    m_channel.Post([this, row] {
        m_retryingRows.erase(row);
        SetCell(row, 4, "取消");
    });
}

void CSyncDlg::OnInitDialog(wxInitDialogEvent& event)
{
    if (!m_closing)
        m_portHolder.OpenPorts();
    event.Skip();
}

void CSyncDlg::OnTimer(wxTimerEvent&)
{
    // The next refresh is timed from this one's answer, so one at most is under way.
    const int generation = m_sessionGeneration;
    SessionRequests().Add([this, generation] {
        bool refreshed = true;
        try {
            m_session->RefreshSession();
        } catch (...) {
            refreshed = false;
        }
        m_channel.Post([this, generation, refreshed] {
            if (generation != m_sessionGeneration || m_complete || m_closing)
                return;
            m_refreshInterval = refreshed || m_refreshInterval < 2 ? 60000 : m_refreshInterval / 2;
            m_timer.Start(m_refreshInterval, wxTIMER_ONE_SHOT);
        });
    });
}

void CSyncDlg::Closing(int result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_stopping = true;
    m_closedWith = result;
    m_timer.Stop();
    // No report of a winding-down worker may touch the window once the job is gone.
    m_channel.Close();
    EndSessionRequests();
    if (m_job)
        m_job->Stop();
    m_portHolder.ClosePorts();
    HideStatus();
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

void CSyncDlg::OnClose(wxCloseEvent&)
{
    Closing(wxID_CANCEL);
}

void CSyncDlg::OnButton(wxCommandEvent&)
{
    Closing(wxID_CANCEL);
}

void CSyncDlg::OnCharHook(wxKeyEvent& event)
{
    // Enter as well as Esc closes the dialog, and both stop the job first.
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Closing(wxID_CANCEL);
        return;
    default:
        event.Skip();
    }
}

long CSyncDlg::SelectedTask() const
{
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row < 0 || static_cast<size_t>(row) >= m_rows.size() ? -1 : m_rows[static_cast<size_t>(row)].taskId;
}

std::unique_ptr<wxMenu> CSyncDlg::MakeContextMenu() const
{
    const long id = SelectedTask();
    if (id < 0 || !m_job)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_RUN, U8("运行(&R)"))->Enable(m_job->CanRun(id));
    menu->Append(ID_CANCEL_TASK, U8("取消(&C)"))->Enable(m_job->CanCancel(id));
    return menu;
}

void CSyncDlg::OnRightClick(wxListEvent&)
{
    if (const auto menu = MakeContextMenu())
        PopupMenu(menu.get());
}

void CSyncDlg::OnMenu(wxCommandEvent& event)
{
    const long id = SelectedTask();
    if (id < 0 || !m_job)
        return;
    if (event.GetId() == ID_RUN) {
        SetCell(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 4, "等待");
        m_job->Run(id);
    } else {
        m_job->Cancel(id);
        // A task that was not running hears no cancellation from a worker.
        if (const QueuedTask* task = m_job->GetTask(id); task && task->State() == StateCancelled)
            SetCell(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 4, "取消");
    }
}

}  // namespace Tamrovel::Sync
