#include "promptkit/ShowStatusDlg.h"

#include "uikit/ProgramWindows.h"
#include "uikit/UiWait.h"

#include <wx/dcbuffer.h>
#include <wx/dialog.h>

namespace Tamrovel::Dialog::MFC {

namespace {
// How long a status change may take to reach the screen before the caller's work goes on.
constexpr std::chrono::milliseconds kStatusPaintLimit{1000};
// A showing waits longer: on a busy machine the window manager may take seconds to map the
// box, and the caller's work then holds the UI thread, so a box not shown by then never shows.
constexpr std::chrono::milliseconds kShowLimit{10000};
// The box's size in dialog units.
constexpr int kStatusWidthDlu = 186, kStatusHeightDlu = 52;

// The top-level window the box stands over; none for a box without a parent.
wxWindow* OwnerOf(wxWindow* box)
{
    wxWindow* parent = box->GetParent();
    return parent ? wxGetTopLevelParent(parent) : nullptr;
}
}  // namespace

CShowStatusDlg::CShowStatusDlg(wxWindow* parent) : m_pParent(parent) {}

CShowStatusDlg::~CShowStatusDlg()
{
    DestroyWindow();
}

bool CShowStatusDlg::Initialize(wxWindow* parent, COLORREF colour, ScreenWait wait)
{
    DestroyWindow();
    m_wait = wait;
    if (parent)
        m_pParent = parent;
    // No title bar, but the close the desktop offers (Alt+F4): without it the window manager
    // refuses to close the box at all.
    auto* box = new wxDialog(m_pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxBORDER_SIMPLE | wxCLOSE_BOX);
    box->SetClientSize(box->ConvertDialogToPixels(wxSize(kStatusWidthDlu, kStatusHeightDlu)));
    box->SetBackgroundColour(wxColour(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff));
    box->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The box goes with the work it stands for, but it is part of the window it stands over:
    // closing it and Esc on it reach that window as if it had the focus, so that they end the work
    // as they would there. Over a modal dialog (the programs' windows are), the dialog's grab would
    // take the box's keys and drop its close: the box keeps out of it.
    Ui::KeepOutOfModalGrab(box);
    box->SetEscapeId(wxID_NONE);
    box->Bind(wxEVT_CLOSE_WINDOW, [box](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        if (wxWindow* owner = OwnerOf(box))
            owner->CallAfter([owner] { owner->Close(); });
    });
    box->Bind(wxEVT_CHAR_HOOK, [box](wxKeyEvent& event) {
        wxWindow* owner = OwnerOf(box);
        if (!owner || event.GetKeyCode() != WXK_ESCAPE) {
            event.Skip();
            return;
        }
        auto* key = new wxKeyEvent(event);
        key->SetEventObject(owner);
        key->SetId(owner->GetId());
        owner->GetEventHandler()->QueueEvent(key);
    });
    // The text is drawn by the box itself: transparent on the box's colour, and every change
    // shows in one paint of the box.
    box->Bind(wxEVT_PAINT, [state = m_pState, box](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(box);
        dc.SetBackground(wxBrush(box->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(box->GetFont());
        dc.SetTextForeground(*wxBLACK);
        const wxSize client = box->GetClientSize();
        const int margin = box->ConvertDialogToPixels(wxSize(7, 0)).x;
        const wxString text = wxString::FromUTF8(state->text);
        const wxSize extent = dc.GetMultiLineTextExtent(text);
        dc.DrawText(text, margin, (client.y - extent.y) / 2);
    });
    m_pWnd = box;
    if (m_pParent)
        box->CentreOnParent();
    else
        box->CentreOnScreen();
    // Keys pressed while the box has the focus come to it, and its Esc to the owner.
    box->SetCanFocus(true);
    box->Show();
    box->SetFocus();
    Repaint(kShowLimit);
    return true;
}

void CShowStatusDlg::OnStatus(const std::string& text, int)
{
    if (text.empty())
        return;
    m_pState->text = text;
    if (m_pWnd && m_pWnd->IsShown())
        Repaint(kStatusPaintLimit);
}

void CShowStatusDlg::Repaint(std::chrono::milliseconds limit)
{
    Ui::PaintOnScreen(m_pWnd, m_wait == ScreenWait::None ? std::chrono::milliseconds(0) : limit);
}

void CShowStatusDlg::ShowWindow(bool show)
{
    if (!m_pWnd)
        return;
    m_pWnd->Show(show);
    if (show)
        Repaint(kShowLimit);
}

void CShowStatusDlg::DestroyWindow()
{
    if (!m_pWnd)
        return;
    wxDialog* box = m_pWnd;
    m_pWnd = nullptr;
    box->Destroy();
}

}  // namespace Tamrovel::Dialog::MFC
