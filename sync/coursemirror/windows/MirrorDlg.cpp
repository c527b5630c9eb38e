/*
 * Builds the sync dialog, a report list of tasks with seven columns, three counters and a cancel
 * button, and carries out the view calls that CMirrorDlgLogic makes: rows and cells, counters, the
 * status box, messages and ending the dialog. Reports the logic hands over are posted to m_channel
 * rather than run at once. The cancel button, closing the window and Escape all lead to
 * CancelSteps, while Enter is swallowed. RunModal opens the ports and leaves Connect until the
 * modal loop is running, and EndDialog closes the ports.
 */
#include "sync/coursemirror/windows/MirrorDlg.h"

#include "uikit/NumberedPictures.h"
#include "uikit/MessageBox.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

using namespace Tamrovel::Dialog::MFC;

namespace {

wxString U(const std::string& text)
{
    return wxString::FromUTF8(text);
}

}  // namespace

CMirrorDlg::CMirrorDlg(const MirrorCommandLine& commandLine, const std::string& serverUrl,
                       const std::filesystem::path& portFile)
    : wxDialog(nullptr, IDD, U("同步"), wxDefaultPosition, wxSize(760, 460),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_portHolder(portFile)
{
    m_pList = new wxListCtrl(this, IDC_TASK_LIST, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    const struct {
        const char* title;
        int width;
    } columns[] = {{"文件名", 100},   {"大小", 100},     {"进度", 50}, {"任务", 50},
                   {"本地路径", 150}, {"远程路径", 150}, {"状态", 50}};
    int index = 0;
    for (const auto& column : columns)
        m_pList->InsertColumn(index++, U(column.title), wxLIST_FORMAT_LEFT, column.width);

    auto* counters = new wxBoxSizer(wxHORIZONTAL);
    // Adds a label and a value text beside it, and returns the value text so SetCounters can
    // change it later.
    auto addCounter = [&](const char* label, int id) {
        counters->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        auto* value = new wxStaticText(this, id, "0", wxDefaultPosition, wxSize(60, -1));
        counters->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        return value;
    };
    m_pTotal = addCounter("文件共计:", IDC_TOTAL);
    m_pDone = addCounter("已完成：", IDC_DONE);
    m_pErrors = addCounter("错误:", IDC_ERRORS);
    counters->AddStretchSpacer();
    m_pCancel = new wxButton(this, IDC_CANCEL_BUTTON, U("取消(&C)"));
    counters->Add(m_pCancel, 0, wxALL, 8);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pList, 1, wxEXPAND | wxALL, 8);
    top->Add(counters, 0, wxEXPAND);
    SetSizer(top);
    SetIcons(Tamrovel::Ui::LoadNumberedIcons(Tamrovel::Ui::PictureFolder("CourseMirrorRes"), 128));
    // With no affirmative or escape id, neither Enter nor Escape closes the dialog by itself;
    // OnCharHook decides what those keys do.
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(wxID_NONE);

    m_pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_pLogic->CancelSteps(); });
    // The close event is not skipped, so closing the window only cancels the steps.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_pLogic->CancelSteps(); });
    Bind(wxEVT_CHAR_HOOK, &CMirrorDlg::OnCharHook, this);
    m_pList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CMirrorDlg::OnRightClick, this);
    Bind(wxEVT_MENU, &CMirrorDlg::OnMenu, this, ID_TASK_RUN);
    Bind(wxEVT_MENU, &CMirrorDlg::OnMenu, this, ID_TASK_CANCEL);

    // The logic is made last, once every control it may touch exists; its post callback queues
    // each report on m_channel.
    m_pLogic = std::make_unique<CMirrorDlgLogic>(
        *this, commandLine, serverUrl, [this](std::function<void()> report) { m_channel.Post(std::move(report)); });
}

CMirrorDlg::~CMirrorDlg()
{
    // The job stops before the window goes, and no report runs after.
    m_pLogic.reset();
    m_channel.Close();
    // The status box goes last, after the channel is closed, so no queued report can still show
    // status in it.
    m_statusBox.DestroyWindow();
}

int CMirrorDlg::RunModal()
{
    m_portHolder.OpenPorts();
    // CallAfter holds Connect back until the event loop of ShowModal handles it, so the dialog is
    // already up when connecting starts.
    CallAfter([this] { m_pLogic->Connect(); });
    return ShowModal();
}

void CMirrorDlg::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        m_pLogic->CancelSteps();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Returning without Skip swallows Enter.
        return;
    default:
        event.Skip();
    }
}

long CMirrorDlg::SelectedRow() const
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The item data is returned, not the list position; AddRow sets each row's data to its
    // insertion index, which is the task number the logic uses.
    return row < 0 ? -1 : static_cast<long>(m_pList->GetItemData(row));
}

std::unique_ptr<wxMenu> CMirrorDlg::MakeContextMenu() const
{
    const long task = SelectedRow();
    // With nothing selected there is no menu, and OnRightClick then shows nothing.
    if (task < 0)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_TASK_RUN, U("运行(&R)"))->Enable(m_pLogic->CanRun(task));
    menu->Append(ID_TASK_CANCEL, U("取消(&C)"))->Enable(m_pLogic->CanCancel(task));
    return menu;
}

void CMirrorDlg::OnRightClick(wxListEvent&)
{
    if (const auto menu = MakeContextMenu())
        PopupMenu(menu.get());
}

void CMirrorDlg::OnMenu(wxCommandEvent& event)
{
    const long task = SelectedRow();
    if (task < 0)
        return;
    if (event.GetId() == ID_TASK_RUN) {
        m_pLogic->RunTask(task);
        return;
    }
    m_pLogic->CancelTask(task);
    // A task that was not running hears no cancellation from a worker.
    const FolderMirrorJob* job = m_pLogic->Job();
    // The cell is set only when the job exists, has this task and the task is now in the cancelled
    // state.
    if (const auto* queued = job ? job->GetTask(task) : nullptr;
        queued && queued->State() == Tamrovel::Sync::StateCancelled)
        SetCell(task, CMirrorDlgLogic::ColumnState, "取消");
}

void CMirrorDlg::ShowStatus(const std::string& text)
{
    // The status box is made on the first ShowStatus, with a grey background, and HideStatus
    // destroys it again.
    if (!m_statusBox.IsWindow())
        m_statusBox.Initialize(this, RGB(212, 208, 200));
    m_statusBox.ShowStatus(text.c_str());
}

std::string CMirrorDlg::StatusText() const
{
    // With no status box shown, the text is empty.
    return m_statusBox.IsWindow() ? m_statusBox.GetStatusText() : std::string();
}

void CMirrorDlg::HideStatus()
{
    if (m_statusBox.IsWindow())
        m_statusBox.DestroyWindow();
}

void CMirrorDlg::ClearRows()
{
    m_pList->DeleteAllItems();
}

void CMirrorDlg::AddRow(const std::vector<std::string>& columns)
{
    // Rows are always appended at the end; columns must hold at least one entry, for the first
    // column.
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), U(columns[0]));
    m_pList->SetItemData(row, row);
    for (size_t column = 1; column < columns.size(); ++column)
        m_pList->SetItem(row, static_cast<int>(column), U(columns[column]));
}

void CMirrorDlg::SetCell(long row, int column, const std::string& text)
{
    // Rows outside the list are ignored rather than set.
    if (row >= 0 && row < m_pList->GetItemCount())
        m_pList->SetItem(row, column, U(text));
}

void CMirrorDlg::SetCounters(long total, long done, long errors)
{
    m_pTotal->SetLabel(wxString::Format("%ld", total));
    m_pDone->SetLabel(wxString::Format("%ld", done));
    m_pErrors->SetLabel(wxString::Format("%ld", errors));
}

void CMirrorDlg::SetButtonText(const std::string& text)
{
    m_pCancel->SetLabel(U(text));
}

void CMirrorDlg::ShowInfo(const std::string& text)
{
    Tamrovel::Ui::ShowMessage(this, {text, "提示", Tamrovel::MessageIcon::Information});
}

void CMirrorDlg::ShowWarning(const std::string& text)
{
    Tamrovel::Ui::ShowMessage(this, {text, "提示", Tamrovel::MessageIcon::Warning});
}

IMirrorDlgView::Answer CMirrorDlg::AskRetry(const std::string& text)
{
    const auto answer = Tamrovel::Ui::ShowMessage(this, {text, "错误", Tamrovel::MessageIcon::Error},
                                                  Tamrovel::MessageButtons::RetryCancel);
    // Any answer other than Retry, including closing the message box, counts as cancel.
    return answer == Tamrovel::MessageAnswer::Retry ? AnswerRetry : AnswerCancel;
}

void CMirrorDlg::EndDialog(int result)
{
    // m_bEnded makes every call after the first do nothing, so the ports are closed only once.
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_portHolder.ClosePorts();
    HideStatus();
    if (IsModal())
        EndModal(result);
}

void CMirrorDlg::PumpEvents()
{
    // Handles pending events while a long step runs; passing true means no error is raised if a
    // yield is already under way, and without an app it does nothing.
    if (wxTheApp)
        wxTheApp->Yield(true);
}
