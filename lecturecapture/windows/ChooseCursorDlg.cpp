#include "lecturecapture/windows/ChooseCursorDlg.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace Tamrovel::Recorder {

dlgChooseCursor::dlgChooseCursor(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR)
{
    lvCursors = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
    lvCursors->AppendColumn(wxString());
    // The list fills the picker, which ShowInPosition sizes and places itself: without a sizer,
    // the program's dialogs are not measured again and centred as they show.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        lvCursors->SetSize(GetClientSize());
        event.Skip();
    });

    lvCursors->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        int flags = 0;
        const long item = lvCursors->HitTest(event.GetPosition(), flags);
        if (item != wxNOT_FOUND && !(lvCursors->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
            lvCursors->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        event.Skip();
    });
    lvCursors->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        int flags = 0;
        const long item = lvCursors->HitTest(event.GetPosition(), flags);
        if (item != wxNOT_FOUND)
            Choose(item);
        else
            event.Skip();
    });
    lvCursors->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { Choose(event.GetIndex()); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            CloseWithoutChoice();
        else
            event.Skip();
    });
    // A click outside takes the activation away; only after the picker had it, so the
    // deactivation of the window it opens over does not close it.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive())
            m_wasActive = true;
        else if (m_wasActive && IsModal())
            CloseWithoutChoice();
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseWithoutChoice(); });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        KeepInPlace();
        event.Skip();
    });
}

void dlgChooseCursor::SetImageList(wxImageList* images)
{
    lvCursors->SetImageList(images, wxIMAGE_LIST_SMALL);
}

void dlgChooseCursor::AddItem(const std::string& caption, int pictureIndex)
{
    lvCursors->InsertItem(lvCursors->GetItemCount(), wxString::FromUTF8(caption), pictureIndex);
}

void dlgChooseCursor::ClearAllItems()
{
    lvCursors->DeleteAllItems();
}

int dlgChooseCursor::ShowInPosition(wxWindow* owner, int left, int bottom)
{
    lvCursors->SetColumnWidth(0, wxLIST_AUTOSIZE);
    std::vector<ScreenRect> items;
    for (long item = 0; item < lvCursors->GetItemCount(); ++item) {
        wxRect rect;
        lvCursors->GetItemRect(item, rect);
        items.push_back({rect.x, rect.y, std::max(rect.width, lvCursors->GetColumnWidth(0)), rect.height});
    }
    const ScreenRect list = CChooseCursorDlgLogic::ListSize(items);
    const int index = wxDisplay::GetFromPoint(wxPoint(left, bottom - 1));
    const wxRect display = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
    const ScreenRect place = CChooseCursorDlgLogic::PickerRect(left, bottom, list,
                                                               {display.x, display.y, display.width, display.height});
    SetSize(place.x, place.y, place.width, place.height);
    m_place = wxPoint(place.x, place.y);
    m_placeCorrections = 0;
    m_chosenNow = false;
    m_wasActive = false;
    ShowModal();
    RepaintCovered(owner, wxRect(place.x, place.y, place.width, place.height));
    return m_chosenNow ? m_chosen : 0;
}

void dlgChooseCursor::RepaintCovered(wxWindow* owner, const wxRect& covered)
{
    // The slide pane's browser keeps its last picture and does not paint by itself what the
    // picker covered: the owner's window is painted again there, its children with it.
    wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr;
    if (!top)
        return;
    top->RefreshRect(wxRect(top->ScreenToClient(covered.GetPosition()), covered.GetSize()));
    top->Update();
}

void dlgChooseCursor::KeepInPlace()
{
    // Now and then the window manager maps the borderless picker at its own place (the screen's
    // corner) and not over the button; the teacher cannot move it, so every other place is wrong.
    // A few tries only, so a window manager that insists is not fought forever.
    constexpr int kMostCorrections = 3;
    if (!IsModal() || GetPosition() == m_place || m_placeCorrections >= kMostCorrections)
        return;
    ++m_placeCorrections;
    CallAfter([this] {
        if (IsModal() && GetPosition() != m_place)
            Move(m_place);
    });
}

void dlgChooseCursor::Choose(long item)
{
    if (!IsModal())
        return;
    m_chosen = static_cast<int>(item) + 1;
    m_chosenNow = true;
    EndModal(wxID_OK);
}

void dlgChooseCursor::CloseWithoutChoice()
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

}  // namespace Tamrovel::Recorder
