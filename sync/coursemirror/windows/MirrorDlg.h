#pragma once
// CourseMirror's dialog "同步": the task list, the three counters and the Cancel button over
// CMirrorDlgLogic. Esc runs the Cancel steps; Enter does nothing. While the logic connects or
// plans on a worker, the window goes on with its events through its job runner.

#include "sync/coursemirror/MirrorDlgLogic.h"

#include "foundation/PortHolder.h"
#include "promptkit/JobRunner.h"
#include "promptkit/ShowStatusDlg.h"
#include "promptkit/UiChannel.h"

#include <wx/dialog.h>

#include <memory>
#include "uikit/CommandId.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxStaticText;

class CMirrorDlg : public wxDialog, public IMirrorDlgView {
public:
    enum {
        IDD = 102,
        IDC_CANCEL_BUTTON = 1000,
        IDC_TASK_LIST = 1001,
        IDC_TOTAL = 1005,
        IDC_DONE = 1006,
        IDC_ERRORS = 1007,
        // wx takes menu ids below 32767 only: a menu command's id is the Part's number less 10000.
        ID_TASK_RUN = Tamrovel::Ui::WxCommandId(32771),
        ID_TASK_CANCEL = Tamrovel::Ui::WxCommandId(32772),
    };

    CMirrorDlg(const MirrorCommandLine& commandLine, const std::string& serverUrl, const std::filesystem::path& portFile);
    ~CMirrorDlg() override;

    // Shows the dialog, connects and runs until it ends; returns the dialog's result.
    int RunModal();

    CMirrorDlgLogic& Logic() { return *m_pLogic; }
    wxListCtrl* List() const { return m_pList; }
    // The status box's text while it is shown; empty when it is not.
    std::string StatusText() const;
    // The list's context menu for the selected row ("运行(&R)" and "取消(&C)" enabled as the job
    // allows); null without a selected row.
    std::unique_ptr<wxMenu> MakeContextMenu() const;

    // IMirrorDlgView
    Tamrovel::Win32::MFC::CThreadCallBackBasic* Waiter() override { return &m_runner; }
    void ShowStatus(const std::string& text) override;
    void HideStatus() override;
    void ClearRows() override;
    void AddRow(const std::vector<std::string>& columns) override;
    void SetCell(long row, int column, const std::string& text) override;
    void SetCounters(long total, long done, long errors) override;
    void SetButtonText(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    Answer AskRetry(const std::string& text) override;
    void EndDialog(int result) override;
    void PumpEvents() override;

private:
    void OnRightClick(wxListEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    long SelectedRow() const;

    wxListCtrl* m_pList = nullptr;
    wxStaticText* m_pTotal = nullptr;
    wxStaticText* m_pDone = nullptr;
    wxStaticText* m_pErrors = nullptr;
    wxButton* m_pCancel = nullptr;
    Tamrovel::Dialog::MFC::CShowStatusDlg m_statusBox;
    Tamrovel::PortHolder m_portHolder;
    Tamrovel::Dialog::MFC::CUiChannel m_channel;
    Tamrovel::Dialog::MFC::CJobRunner m_runner;
    std::unique_ptr<CMirrorDlgLogic> m_pLogic;
    bool m_bEnded = false;
};
