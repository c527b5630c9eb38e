#pragma once
// A caption-less box with one line of text, shown around a long call on the UI thread. Closing it
// or Esc on it reach the window it stands over, as if that had the focus.

#include "promptkit/DialogResult.h"

#include "foundation/Progress.h"

#include <chrono>
#include <memory>
#include <string>

class wxDialog;
class wxWindow;

namespace Tamrovel::Dialog::MFC {

// A status box shows a job's reports as any other view of its progress does; ShowStatus is the
// box's way of saying a text without a position.
class IShowStatus : public Tamrovel::IProgress {
public:
    void ShowStatus(const char* text) { OnStatus(text ? text : "", -1); }
};

class CShowStatusDlg : public IShowStatus {
public:
    // Control id of the text.
    enum { IDC_STATUS_TEXT = 1021 };

    explicit CShowStatusDlg(wxWindow* parent = nullptr);
    CShowStatusDlg(const CShowStatusDlg&) = delete;
    CShowStatusDlg& operator=(const CShowStatusDlg&) = delete;
    ~CShowStatusDlg() override;

    // How long the box may hold the caller for its paints to reach the screen.
    enum class ScreenWait {
        UntilShown,  // the box is on the screen before the caller's work goes on
        None,        // the box paints whenever the display already shows it, never waiting for that
    };

    // Creates the box over parent (centred on it when given), shows it and lets it paint before
    // returning. The programs pass RGB(212,208,200).
    bool Initialize(wxWindow* parent, COLORREF colour, ScreenWait wait = ScreenWait::UntilShown);
    // Shows the text; the box has no bar, so the position goes unseen and a report without a
    // text changes nothing.
    void OnStatus(const std::string& text, int position) override;
    void ShowWindow(bool show);
    void DestroyWindow();

    bool IsWindow() const { return m_pWnd != nullptr; }
    wxDialog* GetWindow() const { return m_pWnd; }
    const std::string& GetStatusText() const { return m_pState->text; }

private:
    // Lets the box paint, waiting up to limit for its paint to reach the screen.
    void Repaint(std::chrono::milliseconds limit);

    wxWindow* m_pParent;
    wxDialog* m_pWnd = nullptr;
    ScreenWait m_wait = ScreenWait::UntilShown;
    // Shared with the window, which may outlive this object until its deferred deletion.
    struct State {
        std::string text;
    };
    std::shared_ptr<State> m_pState = std::make_shared<State>();
};

}  // namespace Tamrovel::Dialog::MFC
