/*
 * Builds the project settings dialog and routes its buttons through the dialog logic. The
 * constructor adds one notebook page per sheet, lends the logic its message boxes and the import
 * status box, and binds OK, Cancel, Apply and tab changes. SetProjectSetting must run before
 * ShowModal so the sheets have a project to show. OK and Apply both go through ApplySettings,
 * which runs the logic's Apply and reports its outcome.
 */
#include "lecturecapture/windows/ProjectSettingsDlg.h"

#include "lecturecapture/windows/SettingsDialogSupport.h"
#include "lecturecapture/windows/SettingsSheets.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace Tamrovel::Recorder {

// A caption without system menu or close box: 确定 and 取消 end the dialog. The window asks the
// window manager to let it be moved only; one that keeps its close button all the same (openbox
// does on every framed window) closes it as 取消.
dlgProjectSettings::dlgProjectSettings(wxWindow* parent)
    : CSettingsPagesDialog(parent, wxID_ANY, wxString::FromUTF8(CProjectSettingsDlgLogic::kCaption), wxDefaultPosition,
                           wxDefaultSize, wxCAPTION)
{
    tabSettings = new wxNotebook(this, wxID_ANY);
    // The sheets must exist before the loop, because each tab's caption comes from its sheet's
    // page logic.
    AddProjectSettingSheets(tabSettings, m_logic);
    for (CSettingsSheet* sheet : m_sheets)
        tabSettings->AddPage(sheet, wxString::FromUTF8(sheet->Page().GetCaption()));

    cmdOK = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    cmdCancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    cmdApply = new wxButton(this, wxID_APPLY, wxString::FromUTF8("应用(&A)"));
    cmdOK->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (wxButton* button : {cmdOK, cmdCancel, cmdApply})
        buttons->Add(button, 0, wxLEFT, FromDIP(6));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tabSettings, 1, wxEXPAND | wxALL, FromDIP(8));
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizerAndFit(column);
    // This replaces the minimum that SetSizerAndFit took from the sizer, and SetSize then opens
    // the dialog at exactly 520 x 340 DIP.
    SetMinSize(wxSize(FromDIP(520), FromDIP(340)));
    SetSize(GetMinSize());
    CentreOnParent();

    LendDialogServices(m_logic, this);
    m_logic.onButtonsChanged = [this] { cmdApply->Enable(m_logic.IsApplyEnabled()); };
    // The handler does not Skip, so the dialog's own wxID_OK handling never runs, and a failed
    // Apply keeps the dialog open with its message shown.
    cmdOK->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ApplySettings()) {
            bResult = true;
            EndModal(wxID_OK);
        }
    });
    cmdCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        bResult = false;
        EndModal(wxID_CANCEL);
    });
    cmdApply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplySettings(); });
    tabSettings->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                      [this](wxBookCtrlEvent& event) { m_logic.SelectTab(event.GetSelection()); });
}

void dlgProjectSettings::SetProjectSetting(const CProjectSetting& ps)
{
    FillSheets(m_logic, ps);
    tabSettings->ChangeSelection(0);
    cmdApply->Enable(m_logic.IsApplyEnabled());
}

void dlgProjectSettings::SelectTab(int tab)
{
    if (tab < 0 || tab >= static_cast<int>(m_sheets.size()))
        return;
    m_logic.SelectTab(tab);
    // ChangeSelection raises no page-changed event, which is why the logic is told of the tab on
    // the line before.
    tabSettings->ChangeSelection(static_cast<size_t>(tab));
}

bool dlgProjectSettings::ApplySettings()
{
    CSettingsDialogLogic::Outcome outcome;
    {
        // The busy cursor lives only for the length of Apply, so it is gone before any message box
        // appears.
        wxBusyCursor hourglass;
        outcome = m_logic.Apply();
    }
    // A negative page means there is no tab to show; otherwise that tab is brought forward before
    // the message appears.
    if (outcome.page >= 0)
        SelectTab(outcome.page);
    ShowOutcomeMessage(this, outcome);
    return outcome.ok;
}

}  // namespace Tamrovel::Recorder
