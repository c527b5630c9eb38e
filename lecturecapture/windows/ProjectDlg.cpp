/*
 * Builds a modal dialog with three notebook tabs: a list of project types, a nested file chooser
 * and a list of recent projects, each with its own Open and Cancel buttons, and hands the choice
 * made on any of them to CProjectDlgLogic. The constructor builds all three tab panels once, and
 * ShowInMode removes every page and adds back only those the mode's layout lists before running
 * ShowModal. Every way out (Open, Cancel, Esc, double-click, closing the window) goes through End,
 * which records the result and the checkbox through EndWith before the modal loop ends. MakeTab
 * fills m_tabs and m_contents, which map each tab index to its panel and to the control that takes
 * the focus.
 */
#include "lecturecapture/windows/ProjectDlg.h"

#include "lecturecapture/windows/NestedDialogOnly.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filectrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace Tamrovel::Recorder {

namespace {

// Reads the literal as UTF-8, so the Chinese captions in this file are decoded as UTF-8 and not by
// the current locale.
wxString Text(const char* text)
{
    return wxString::FromUTF8(text);
}

// Searching from -1 starts at the first row; the result is the first selected row, or -1 when none
// is selected.
int SelectedRow(wxListCtrl* list)
{
    return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// A list selects its first row when it gets the focus with none selected, and a click beside
// the rows clears the selection.
void BindListHabits(wxListCtrl* list)
{
    // Without this, Open on a list reached by the keyboard would hand -1 to the logic; giving the
    // focus to a non-empty list selects row 0 instead.
    list->Bind(wxEVT_SET_FOCUS, [list](wxFocusEvent& event) {
        if (list->GetItemCount() > 0 && SelectedRow(list) < 0)
            list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        // Skipped so the default focus handling still runs.
        event.Skip();
    });
    list->Bind(wxEVT_LEFT_DOWN, [list](wxMouseEvent& event) {
        int flags = 0;
        // HitTest gives wxNOT_FOUND only for a point outside every row; the loop then walks from
        // one selected row to the next, clearing each.
        if (list->HitTest(event.GetPosition(), flags) == wxNOT_FOUND) {
            for (long row = SelectedRow(list); row >= 0;
                 row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
                list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
        // Skipped in both cases, so the list still handles the click itself, including selecting
        // the row that was hit.
        event.Skip();
    });
}

}  // namespace

dlgProject::dlgProject(wxWindow* parent, const std::string& rootFolder)
    : wxDialog(parent, wxID_ANY, Text("新建工程"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_rootFolder(rootFolder)
{
    tabProject = new wxNotebook(this, wxID_ANY);

    auto* newTab = new wxPanel(tabProject);
    lvProjectTypes = new wxListCtrl(newTab, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL);
    // The icons are scaled by FromDIP; AssignImageList hands ownership of the image list to the
    // control.
    auto* icons = new wxImageList(FromDIP(32), FromDIP(32));
    icons->Add(wxArtProvider::GetBitmap(wxART_NEW, wxART_OTHER, FromDIP(wxSize(32, 32))));
    lvProjectTypes->AssignImageList(icons, wxIMAGE_LIST_NORMAL);
    // The only project type, shown with image 0.
    lvProjectTypes->InsertItem(0, Text(kProjectType), 0);
    BindListHabits(lvProjectTypes);
    MakeTab(lvProjectTypes, "新建工程", tabNew);

    auto* openTab = new wxPanel(tabProject);
    // The chooser's parent must be openTab, because MakeTab finds the tab panel through GetParent.
    fileProject = ShowNestedOpenDialog(openTab, "工程文件 (*.prj)|*.prj", 1, m_rootFolder);
    MakeTab(fileProject, "打开已有工程", tabOpen);

    auto* recentTab = new wxPanel(tabProject);
    lvRecentFiles = new wxListCtrl(recentTab, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    lvRecentFiles->AppendColumn(Text("工程"), wxLIST_FORMAT_LEFT, FromDIP(140));
    lvRecentFiles->AppendColumn(Text("目录"), wxLIST_FORMAT_LEFT, FromDIP(300));
    BindListHabits(lvRecentFiles);
    MakeTab(lvRecentFiles, "最近使用过的", tabRecent);

    // Set from the logic's field here, and set again by each ShowInMode.
    chkShowProjectDlg = new wxCheckBox(this, wxID_ANY, Text("启动时显示此对话框"));
    chkShowProjectDlg->SetValue(bShowProjectDlg);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tabProject, 1, wxEXPAND | wxALL, FromDIP(8));
    column->Add(chkShowProjectDlg, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(column);
    SetSize(FromDIP(wxSize(620, 460)));

    lvProjectTypes->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenNew(); });
    lvRecentFiles->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenRecent(); });
    fileProject->Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { OpenFile(); });
    // Closing from the title bar goes through End as well, so the checkbox value is still
    // recorded.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { End(false); });
    // Esc, also inside the file chooser, ends the whole dialog without a result.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            End(false);
        else
            event.Skip();
    });
    // Page positions change with the mode, so FocusTab works out which tab now sits at the
    // selected position.
    tabProject->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        FocusTab(event.GetSelection());
        event.Skip();
    });
}

// content must already be a child of its tab panel; the panel is found through GetParent. An
// existing sizer on the panel is kept and only content's border and flags are changed; otherwise a
// new column holding content is made.
wxPanel* dlgProject::MakeTab(wxWindow* content, const char* caption, int tab)
{
    auto* panel = static_cast<wxPanel*>(content->GetParent());
    auto* open = new wxButton(panel, wxID_ANY, Text("打开(&O)"));
    auto* cancel = new wxButton(panel, wxID_ANY, Text("取消"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(open, 0, wxRIGHT, FromDIP(6));
    buttons->Add(cancel);
    wxSizer* column = panel->GetSizer();
    if (!column) {
        column = new wxBoxSizer(wxVERTICAL);
        column->Add(content, 1, wxEXPAND);
        panel->SetSizer(column);
    }
    column->GetItem(content)->SetBorder(FromDIP(8));
    column->GetItem(content)->SetFlag(wxEXPAND | wxALL);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    // tab is captured by value, so each Open button runs the action of its own tab.
    open->Bind(wxEVT_BUTTON, [this, tab](wxCommandEvent&) {
        if (tab == tabNew)
            OpenNew();
        else if (tab == tabOpen)
            OpenFile();
        else
            OpenRecent();
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(false); });
    // Stored by tab index so that ShowInMode and FocusTab can find each tab's panel and focus
    // control.
    m_tabs[tab] = panel;
    m_contents[tab] = content;
    return panel;
}

void dlgProject::UpdateRecentFilesUI(const std::vector<std::string>& arrFiles)
{
    // The base logic runs first, so GetRecentRows already reflects the new paths when the list is
    // rebuilt.
    CProjectDlgLogic::UpdateRecentFilesUI(arrFiles);
    lvRecentFiles->DeleteAllItems();
    long row = 0;
    for (const RecentRow& recent : GetRecentRows()) {
        lvRecentFiles->InsertItem(row, wxString::FromUTF8(recent.name));
        lvRecentFiles->SetItem(row, 1, wxString::FromUTF8(recent.folder));
        ++row;
    }
}

void dlgProject::ShowInMode(int iMode)
{
    const TabLayout layout = LayoutOf(iMode);
    BeginShow();
    // RemovePage only detaches a page without destroying it, so the panels can be added again in a
    // later call.
    while (tabProject->GetPageCount() > 0)
        tabProject->RemovePage(0);
    static const char* const captions[] = {"新建工程", "打开已有工程", "最近使用过的"};
    for (int tab = tabNew; tab <= tabRecent; ++tab) {
        // Tabs the mode leaves out are hidden as well as removed.
        m_tabs[tab]->Show(layout.tabs[tab]);
        if (layout.tabs[tab])
            tabProject->AddPage(m_tabs[tab], Text(captions[tab]));
    }
    chkShowProjectDlg->Show(layout.showBox);
    chkShowProjectDlg->SetValue(bShowProjectDlg);
    SetTitle(wxString::FromUTF8(layout.caption));
    // With no tab in the layout, nothing is selected or focused.
    if (tabProject->GetPageCount() > 0) {
        tabProject->ChangeSelection(0);
        FocusTab(0);
    }
    // Each time it is shown, the open tab starts again in the root folder.
    if (layout.tabs[tabOpen])
        fileProject->SetDirectory(wxString::FromUTF8(m_rootFolder));
    Layout();
    CentreOnParent();
    // Blocks until End calls EndModal.
    ShowModal();
}

// The list or the file chooser of the tab shown at that position gets the focus.
void dlgProject::FocusTab(int position)
{
    // Matches the page at position against each tab panel, because positions shift when tabs are
    // left out: with only the open and recent tabs, the recent tab sits at position 1, not 2.
    for (int tab = tabNew; tab <= tabRecent; ++tab) {
        if (position >= 0 && position < static_cast<int>(tabProject->GetPageCount()) &&
            tabProject->GetPage(static_cast<size_t>(position)) == m_tabs[tab])
            m_contents[tab]->SetFocus();
    }
}

void dlgProject::End(bool result)
{
    // Called before the window goes, so the logic holds the result and the checkbox value even
    // when the dialog was not modal and is only hidden.
    EndWith(result, chkShowProjectDlg->GetValue());
    if (IsModal())
        EndModal(result ? wxID_OK : wxID_CANCEL);
    else
        Hide();
}

void dlgProject::OpenNew()
{
    // With no row selected, -1 goes to the logic; the dialog closes only when the logic accepts
    // the choice.
    if (ChooseNewProject(SelectedRow(lvProjectTypes)))
        End(true);
}

void dlgProject::OpenFile()
{
    // The chooser's path is passed as UTF-8; the dialog stays open when the logic rejects it.
    if (ChooseFile(fileProject->GetPath().utf8_string()))
        End(true);
}

void dlgProject::OpenRecent()
{
    if (ChooseRecent(SelectedRow(lvRecentFiles)))
        End(true);
}

}  // namespace Tamrovel::Recorder
