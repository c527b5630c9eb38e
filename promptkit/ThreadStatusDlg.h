#pragma once
// The job runner with a status box: status text, an optional progress bar and Cancel. Its Run (or
// a task's Execute handed the box) shows it (OnStart), keeps the UI thread's events flowing while
// the worker runs and closes it (OnEnd). Its owner takes no input while it is up.

#include "promptkit/JobRunner.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

class wxDialog;
class wxGauge;
class wxStaticText;

namespace Tamrovel::Dialog::MFC {

class CThreadStatusDlg : public CJobRunner {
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

protected:
    virtual bool OnInitDialog();
    // Asks "您确定终止操作吗？"; OK asks the job to stop.
    virtual void OnButtonCancel();
    // UI thread, after the box shows a status.
    virtual void OnStatusShown(const std::string& text, int position) {}

    void ShowStatusOnUiThread(const std::string& text, int position) override;

private:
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
};

}  // namespace Tamrovel::Dialog::MFC
