#include "lecturecapture/windows/SlideListPane.h"

#include "lecturecapture/windows/PaneCaption.h"

#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

namespace Tamrovel::Recorder {

namespace {

// Room around the hint's line, in pixels.
constexpr int kHintMargin = 3;

}  // namespace

wSlideList::wSlideList(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    SetName(wxString::FromUTF8("幻灯片列表"));
    // wxLC_EDIT_LABELS lets a row's title be edited; the selection stays shown without focus.
    m_pList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    m_pList->InsertColumn(0, wxString::FromUTF8("幻灯片"));
    // On a line of its own below the rows: a tool tip would stand over the titles under the pointer.
    auto* hint = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kSlideListHint), wxDefaultPosition, wxDefaultSize,
                                  wxST_ELLIPSIZE_END);
    hint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    m_pHint = hint;
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &wSlideList::OnActivated, this);
    m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, &wSlideList::OnEndEdit, this);
    m_pList->Bind(wxEVT_KEY_DOWN, &wSlideList::OnKey, this);
    Bind(wxEVT_SIZE, &wSlideList::OnResize, this);
}

void wSlideList::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    m_pProject = &project;
    PlaceInContainer(this, container);
}

void wSlideList::SetSlideList(const std::vector<std::string>& titles)
{
    m_bSelecting = true;
    m_pList->DeleteAllItems();
    for (size_t i = 0; i < titles.size(); ++i)
        m_pList->InsertItem(static_cast<long>(i), wxString::FromUTF8(titles[i]));
    m_bSelecting = false;
    m_pList->SetColumnWidth(0, CSlideListPaneLogic::ColumnWidth(m_pList->GetClientSize().x));
}

void wSlideList::SetSelectedSlide(int slideIndex)
{
    if (m_pList->GetItemCount() == 0 || slideIndex < 0 || slideIndex >= m_pList->GetItemCount())
        return;
    // Selecting from the project window is no click: it must not navigate again.
    m_bSelecting = true;
    m_pList->SetItemState(slideIndex, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_pList->EnsureVisible(slideIndex);
    m_bSelecting = false;
}

void wSlideList::EditSelected()
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0)
        m_pList->EditLabel(row);
}

std::vector<std::string> wSlideList::GetTitles() const
{
    std::vector<std::string> titles;
    for (long i = 0; i < m_pList->GetItemCount(); ++i)
        titles.push_back(m_pList->GetItemText(i).utf8_string());
    return titles;
}

int wSlideList::GetSelectedSlide() const
{
    return static_cast<int>(m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void wSlideList::OnResize(wxSizeEvent& event)
{
    // GTK cannot fit the list's scroll bars into a smaller list (its box starts at 20 x 20 before
    // the project window's first layout): the list is then clipped by the pane instead.
    const wxSize client = GetClientSize();
    const int hintHeight = m_pHint->GetBestSize().y + 2 * kHintMargin;
    wxSize size(client.x, client.y - hintHeight);
    size.IncTo(wxSize(60, 60));
    m_pList->SetSize(size);
    m_pHint->SetSize(kHintMargin, size.y + kHintMargin, std::max(client.x - 2 * kHintMargin, 0),
                     m_pHint->GetBestSize().y);
    m_pList->SetColumnWidth(0, CSlideListPaneLogic::ColumnWidth(m_pList->GetClientSize().x));
    event.Skip();
}

void wSlideList::OnActivated(wxListEvent& event)
{
    if (m_bSelecting || m_pProject == nullptr)
        return;
    CSlideListPaneLogic::OnRowClicked(*m_pProject, static_cast<int>(event.GetIndex()));
}

void wSlideList::OnEndEdit(wxListEvent& event)
{
    if (m_pProject == nullptr)
        return;
    CSlideListPaneLogic::OnLabelEdited(*m_pProject, static_cast<int>(event.GetIndex()), m_pList->GetItemCount(),
                                       event.GetLabel().utf8_string(), event.IsEditCancelled());
}

void wSlideList::OnKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // The list speaks wx key codes; the logic the function keys' own codes (F1 112, F2 113).
    if (code >= WXK_F1 && code <= WXK_F2 && CSlideListPaneLogic::StartsEditing(112 + (code - WXK_F1))) {
        EditSelected();
        return;
    }
    event.Skip();
}

}  // namespace Tamrovel::Recorder
