/*
 * Builds the startup dialog. It has a "new" tab with one new-course icon and an "open" tab listing
 * the recent courses, plus a hide-at-startup check box, Browse, Open and Cancel. CStartupDlgLogic
 * holds the current tab, the selected recent row and the rule for enabling Open. Every tab or
 * selection change goes through UpdateOk, which copies the list selection into the logic and
 * enables Open. OK and Browse both copy the check box into the logic before acting. OK stays open
 * when the logic returns a message.
 */
#include "coursestudio/windows/StartupDlg.h"

#include "coursestudio/windows/CourseFileDialog.h"
#include "coursestudio/windows/DialogMessageBox.h"
#include "uikit/WxText.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

using Tamrovel::Ui::U8;

CStartupDlg::CStartupDlg(wxWindow* parent, const std::vector<std::filesystem::path>& recentProjects,
                         std::filesystem::path projectsFolder)
    : wxDialog(parent, IDD, U8("新建课程"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_logic(recentProjects),
      m_projectsFolder(std::move(projectsFolder))
{
    m_pTabs = new wxNotebook(this, IDC_TAB, wxDefaultPosition, wxSize(520, 300));
    m_pNew = new wxListCtrl(m_pTabs, IDC_NEW_LIST, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL);
    auto* icons = new wxImageList(32, 32, true, 1);
    icons->Add(wxArtProvider::GetBitmap(wxART_NEW, wxART_OTHER, wxSize(32, 32)));
    m_pNew->AssignImageList(icons, wxIMAGE_LIST_NORMAL);
    m_pNew->InsertItem(0, U8("新建课程"), 0);
    // The single new-course item starts selected, so Open is enabled on the new tab from the
    // start.
    m_pNew->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    m_pRecent = new wxListCtrl(m_pTabs, IDC_RECENT_LIST, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_SORT_HEADER);
    m_pRecent->InsertColumn(0, U8("课程"), wxLIST_FORMAT_LEFT, 100);
    m_pRecent->InsertColumn(1, U8("路径"), wxLIST_FORMAT_LEFT, 350);
    const auto& rows = m_logic.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long item = m_pRecent->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].Course));
        m_pRecent->SetItem(item, 1, wxString::FromUTF8(rows[i].Folder));
    }
    // The logic picks the row to preselect from the recent list; a negative row means none.
    if (m_logic.SelectedRow() >= 0)
        m_pRecent->SetItemState(m_logic.SelectedRow(), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pTabs->AddPage(m_pNew, U8("新建"), true);
    m_pTabs->AddPage(m_pRecent, U8("打开"));

    m_pHide = new wxCheckBox(this, IDC_HIDE_AT_STARTUP, U8("启动时不显示该对话框(&N)"));
    m_pBrowse = new wxButton(this, IDC_BROWSE, U8("浏览(&B)..."));
    auto* ok = new wxButton(this, wxID_OK, U8("打开(&O)"));
    auto* cancel = new wxButton(this, wxID_CANCEL, U8("取消(&C)"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_pHide, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_pBrowse, 0, wxRIGHT, 8);
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pTabs, 1, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();

    // The page index is passed as the tab, so the page order (new, then open) must match the
    // logic's tab numbers.
    m_pTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) { ShowTab(event.GetSelection()); });
    for (wxListCtrl* list : {m_pNew, m_pRecent}) {
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateOk(); });
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateOk(); });
        // Activating an item, by double-click or Enter, acts as Open only when the logic enables
        // OK.
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
            UpdateOk();
            if (m_logic.IsOkEnabled())
                OnOK();
        });
    }
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    // Called directly so that Browse's visibility and Open's state are set for the new tab before
    // the dialog shows.
    ShowTab(CStartupDlgLogic::TabNew);
}

void CStartupDlg::ShowTab(int tab)
{
    m_logic.ShowTab(tab);
    // Browse shows only on the open tab; Layout re-places the button row after its visibility
    // changes.
    m_pBrowse->Show(m_logic.CurrentTab() == CStartupDlgLogic::TabOpen);
    Layout();
    UpdateOk();
}

void CStartupDlg::UpdateOk()
{
    // GetNextItem returns -1 when no recent row is selected, so the logic then sees -1.
    m_logic.SelectRow(static_cast<int>(m_pRecent->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
    const bool newSelected = m_pNew->GetSelectedItemCount() > 0;
    // On the new tab, Open depends only on the icon being selected; on the open tab, the logic
    // decides.
    FindWindow(wxID_OK)->Enable(m_logic.CurrentTab() == CStartupDlgLogic::TabNew ? newSelected : m_logic.IsOkEnabled());
}

void CStartupDlg::OnOK()
{
    m_logic.m_bHideAtStartup = m_pHide->GetValue();
    if (const DialogMessage message = m_logic.OnOK()) {
        ShowDialogMessage(this, message);
        return;
    }
    EndModal(wxID_OK);
}

void CStartupDlg::OnBrowse()
{
    const std::filesystem::path chosen = ChooseCourseFile(this, m_projectsFolder);
    // An empty path, as when no file is chosen, leaves the dialog open.
    if (chosen.empty())
        return;
    m_logic.m_bHideAtStartup = m_pHide->GetValue();
    m_logic.OnBrowse(chosen);
    // A browsed file closes the dialog with wxID_OK without going through the logic's OnOK checks.
    EndModal(wxID_OK);
}
