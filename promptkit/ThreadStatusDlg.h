#pragma once
// The status box of a job on a worker thread: status text, an optional progress bar and Cancel.
// Handed to CThreadTask::Run, which shows it (OnStart), keeps its events flowing while the worker
// runs (PumpMessages, and WaitForMessage between events) and closes it (OnEnd). Its owner takes no
// input while it is up. The worker's statuses reach the box through its channel.

#include "foundation/ThreadCallBackBasic.h"
#include "promptkit/UiChannel.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

class wxDialog;
class wxGauge;
class wxStaticText;

namespace Tamrovel::Dialog::MFC {

class CThreadStatusDlg : public Win32::MFC::CThreadCallBackBasic {
public:
    enum { IDC_STATUS = 10001, IDC_PROGRESS = 10002, IDC_BUTTON_CANCEL = 1157 };

    explicit CThreadStatusDlg(wxWindow* parent = nullptr, bool showProgress = false);
    ~CThreadStatusDlg() override;

    void SetTitle(const char* text);
    // Disables the owner's top-level window (the application's main window when owner is null)
    // when it is enabled, and shows the box.
    bool Create(wxWindow* owner);
    // Enables the owner again when this box disabled it, and closes the box.
    virtual void DestroyWindow();
    bool IsWindow() const { return m_pWnd != nullptr; }
    wxDialog* GetWindow() const { return m_pWnd; }

    void OnStart() override;
    void OnEnd() override;
    // Worker thread: the text and position reach the box through the UI thread's event queue.
    void OnStatus(const std::string& text, int position) override;
    bool PumpMessages() override;
    // Sleeps in the UI thread's event loop; WakeUp (any thread) ends the sleep.
    void WaitForMessage() override;
    void WakeUp() override;

protected:
    virtual bool OnInitDialog();
    // Asks "您确定终止操作吗？"; OK asks the job to stop.
    virtual void OnButtonCancel();
    // UI thread, after the box shows a status.
    virtual void OnStatusShown(const std::string& text, int position) {}

private:
    void ApplyStatus(const std::string& text, int position);
    void DoDestroyWindow();

    wxWindow* m_pParent;
    bool m_bShowProgress;
    std::string m_strTitle;
    wxDialog* m_pWnd = nullptr;
    wxStaticText* m_pText = nullptr;
    wxGauge* m_pProgress = nullptr;
    wxWeakRef<wxWindow> m_pOwner;
    bool m_bDisabledOwner = false;
    // While the Cancel question is up the box stays; a close asked meanwhile waits for the answer.
    wxDialog* m_pQuestion = nullptr;
    bool m_bDestroyPending = false;
    CUiChannel m_channel;
};

}  // namespace Tamrovel::Dialog::MFC
