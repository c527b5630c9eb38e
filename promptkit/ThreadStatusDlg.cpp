/*
 * A modeless status box for a threaded job. OnStart disables the owner, creates the box, centres
 * it over the main window and shows it. ShowStatusOnUiThread updates the text and the gauge.
 * Cancel, Esc and a desktop close all open a confirmation asked in a nested modal loop. A
 * DestroyWindow during that question only ends the question and marks the destroy as pending, and
 * OnButtonCancel finishes it. DoDestroyWindow re-enables the owner only if Create disabled it.
 */
#include "promptkit/ThreadStatusDlg.h"

#include "uikit/MessageBox.h"
#include "uikit/UiWait.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace Tamrovel::Dialog::MFC {

namespace {
// The box's client size in dialog units.
constexpr int kThreadStatusWidthDlu = 247, kThreadStatusHeightDlu = 69;
constexpr std::chrono::milliseconds kThreadStatusPaintLimit{1000};
}  // namespace

CThreadStatusDlg::CThreadStatusDlg(wxWindow* parent, bool showProgress)
    : m_pParent(parent),
      m_bShowProgress(showProgress)
{
}

CThreadStatusDlg::~CThreadStatusDlg()
{
    // The question pointer is dropped first, so the box is destroyed directly rather than
    // deferred.
    CloseChannel();
    m_pQuestion = nullptr;
    DoDestroyWindow();
}

void CThreadStatusDlg::SetTitle(const char* text)
{
    m_strTitle = text ? text : "";
    // The new title also reaches a box that is already showing.
    if (m_pWnd)
        m_pWnd->SetTitle(wxString::FromUTF8(m_strTitle));
}

bool CThreadStatusDlg::Create(wxWindow* owner)
{
    // A second Create keeps the existing box.
    if (m_pWnd)
        return true;
    // The owner is the given window's top-level parent or, without one, the application's top
    // window.
    wxWindow* safeOwner = owner ? wxGetTopLevelParent(owner) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    m_pOwner = safeOwner;
    m_bDisabledOwner = false;
    // Only an owner that was enabled is disabled, so the later Enable undoes just this change.
    if (safeOwner && safeOwner->IsEnabled()) {
        safeOwner->Disable();
        m_bDisabledOwner = true;
    }
    auto* box = new wxDialog();
    // A caption without a system menu: the box has no close button.
    if (!box->Create(m_pParent ? m_pParent : safeOwner, wxID_ANY, wxString::FromUTF8(m_strTitle), wxDefaultPosition,
                     wxDefaultSize, wxCAPTION)) {
        // If creating the box fails, the owner is re-enabled before returning false.
        delete box;
        if (m_bDisabledOwner && m_pOwner)
            m_pOwner->Enable();
        m_bDisabledOwner = false;
        return false;
    }
    m_pWnd = box;
    if (!OnInitDialog()) {
        DoDestroyWindow();
        return false;
    }
    return true;
}

bool CThreadStatusDlg::OnInitDialog()
{
    wxDialog* box = m_pWnd;
    const wxSize size = box->ConvertDialogToPixels(wxSize(kThreadStatusWidthDlu, kThreadStatusHeightDlu));
    m_pText = new wxStaticText(box, IDC_STATUS, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // The gauge's range is 100, and positions are clamped to it.
    m_pProgress = new wxGauge(box, IDC_PROGRESS, 100);
    auto* cancel = new wxButton(box, IDC_BUTTON_CANCEL, wxString::FromUTF8("取消(&C)"));
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButtonCancel(); });
    // Escape and a close asked by the desktop go the way of the Cancel button: the job decides
    // when the box goes.
    box->SetEscapeId(IDC_BUTTON_CANCEL);
    // A close that can be vetoed turns into the Cancel question. One that cannot be vetoed goes
    // ahead.
    box->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        OnButtonCancel();
    });

    const int margin = box->ConvertDialogToPixels(wxSize(7, 7)).x;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pText, 0, wxEXPAND | wxALL, margin);
    column->Add(m_pProgress, 0, wxEXPAND | wxLEFT | wxRIGHT, margin);
    column->AddStretchSpacer();
    column->Add(cancel, 0, wxALIGN_RIGHT | wxALL, margin);
    box->SetSizer(column);
    // The gauge is always created, but shown only with showProgress.
    m_pProgress->Show(m_bShowProgress);
    box->SetClientSize(size);
    box->Layout();
    return true;
}

void CThreadStatusDlg::DestroyWindow()
{
    // The question runs inside OnButtonCancel's nested loop. Ending it returns there, and that
    // code sees the pending flag.
    if (m_pQuestion) {
        // The answer handler closes the box once the question is gone.
        m_bDestroyPending = true;
        m_pQuestion->EndModal(wxID_CANCEL);
        return;
    }
    DoDestroyWindow();
}

void CThreadStatusDlg::DoDestroyWindow()
{
    m_bDestroyPending = false;
    if (m_bDisabledOwner && m_pOwner)
        m_pOwner->Enable();
    m_bDisabledOwner = false;
    m_pOwner = nullptr;
    if (!m_pWnd)
        return;
    wxDialog* box = m_pWnd;
    m_pWnd = nullptr;
    m_pText = nullptr;
    m_pProgress = nullptr;
    box->Destroy();
}

void CThreadStatusDlg::OnStart()
{
    CThreadCallBackBasic::OnStart();
    if (!Create(nullptr))
        return;
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // The box is centred over the main window unless the box itself is the top window.
    if (main && main != m_pWnd) {
        const wxRect over = main->GetScreenRect();
        const wxSize size = m_pWnd->GetSize();
        m_pWnd->Move(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    } else {
        m_pWnd->CentreOnScreen();
    }
    m_pWnd->SetTitle(wxString::FromUTF8(m_strTitle));
    m_pWnd->Show();
    Ui::PaintOnScreen(m_pWnd, kThreadStatusPaintLimit);
    // The cancel flag is cleared only after the box is on screen.
    m_bCancel = false;
}

void CThreadStatusDlg::OnEnd()
{
    DestroyWindow();
}

void CThreadStatusDlg::ShowStatusOnUiThread(const std::string& text, int position)
{
    if (!m_pWnd)
        return;
    // An empty text keeps the previous label, but the position is still applied.
    if (!text.empty())
        m_pText->SetLabel(wxString::FromUTF8(text));
    // Clamping maps 150 to 100 and -1 to 0.
    if (m_bShowProgress)
        m_pProgress->SetValue(std::clamp(position, 0, m_pProgress->GetRange()));
    OnStatusShown(text, position);
}

void CThreadStatusDlg::OnButtonCancel()
{
    // A repeated Esc or close while the question is open does nothing.
    if (!m_pWnd || m_pQuestion)
        return;
    Ui::CMessageBox question(m_pWnd, {"您确定终止操作吗？", "提示", MessageIcon::Question}, MessageButtons::OkCancel);
    question.SetButtonTexts({"确定", "取消"});
    // The pointer names a stack object and is valid only while Ask runs.
    m_pQuestion = &question;
    const MessageAnswer answer = question.Ask();
    m_pQuestion = nullptr;
    // A destroy requested during the question wins, and the job is not cancelled.
    if (m_bDestroyPending) {
        DoDestroyWindow();
        return;
    }
    // Only OK cancels the job. Cancel on the question lets it go on.
    if (answer == MessageAnswer::Ok)
        Cancel();
}

}  // namespace Tamrovel::Dialog::MFC
