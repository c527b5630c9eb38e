/*
 * Builds a wizard whose wxSimplebook holds one sheet per step, with a title and description
 * header, a tip box, and back, next, finish and cancel buttons. CCreateProjectWizardLogic owns the
 * step, the buttons' state and the project. The buttons call into it, and ShowStep shows what it
 * reports. Finish ends the dialog with bResult set only when the logic's Finish succeeds.
 */
#include "lecturecapture/windows/CreateProjectWizardDlg.h"

#include "lecturecapture/windows/SettingsDialogSupport.h"
#include "lecturecapture/windows/SettingsSheets.h"

#include "foundation/StringUtil.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace Tamrovel::Recorder {

namespace {

wxString Text(const std::string& text)
{
    // Windows line breaks become "\n" before the text reaches the labels.
    return wxString::FromUTF8(Tamrovel::ReplaceAll(text, "\r\n", "\n"));
}

}  // namespace

dlgCreateProjectWizard::dlgCreateProjectWizard(wxWindow* parent)
    : CSettingsPagesDialog(parent, wxID_ANY, wxString::FromUTF8(CCreateProjectWizardLogic::kCaption))
{
    const int margin = FromDIP(10);
    // The header: the step's title in bold and its description under it, on white.
    auto* header = new wxPanel(this);
    header->SetBackgroundColour(*wxWHITE);
    m_pTitle = new wxStaticText(header, wxID_ANY, wxString());
    m_pTitle->SetFont(m_pTitle->GetFont().Bold());
    m_pDescription = new wxStaticText(header, wxID_ANY, wxString());
    auto* headerColumn = new wxBoxSizer(wxVERTICAL);
    headerColumn->Add(m_pTitle, 0, wxLEFT | wxRIGHT | wxTOP, margin);
    headerColumn->Add(m_pDescription, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    header->SetSizer(headerColumn);

    m_pSteps = new wxSimplebook(this, wxID_ANY);
    // The book's pages follow m_sheets' order, which ShowStep relies on when it picks
    // m_sheets[step] for the logic's step number.
    m_sheets = {new sheetProjectPath(m_pSteps, m_logic.projectPath)};
    AddProjectSettingSheets(m_pSteps, m_logic);
    for (CSettingsSheet* sheet : m_sheets)
        m_pSteps->AddPage(sheet, wxString());

    auto* tipBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("提示"));
    tipBox->Add(
        new wxStaticBitmap(tipBox->GetStaticBox(), wxID_ANY,
                           wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, FromDIP(wxSize(24, 24)))),
        0, wxALL, FromDIP(4));
    m_pTip = new wxStaticText(tipBox->GetStaticBox(), wxID_ANY, wxString());
    tipBox->Add(m_pTip, 1, wxALL | wxEXPAND, FromDIP(4));

    cmdBack = new wxButton(this, wxID_BACKWARD, wxString::FromUTF8("< 上一步(&B)"));
    cmdNext = new wxButton(this, wxID_FORWARD, wxString::FromUTF8("下一步(&N) >"));
    cmdFinish = new wxButton(this, wxID_OK, wxString::FromUTF8("完成"));
    cmdCancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    cmdNext->SetDefault();
    // Finish starts disabled; UpdateButtons enables it later from the logic's button state.
    cmdFinish->Disable();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(cmdBack);
    buttons->Add(cmdNext, 0, wxRIGHT, margin);
    buttons->Add(cmdFinish, 0, wxRIGHT, margin);
    buttons->Add(cmdCancel);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    column->Add(m_pSteps, 1, wxEXPAND | wxALL, FromDIP(4));
    column->Add(tipBox, 0, wxEXPAND | wxLEFT | wxRIGHT, margin);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, margin);
    column->Add(buttons, 0, wxEXPAND | wxALL, margin);
    SetSizer(column);
    SetSize(FromDIP(wxSize(560, 440)));
    CentreOnParent();

    LendDialogServices(m_logic, this);
    // The logic calls this whenever its button state changes, for example while a page's input is
    // edited, so the buttons follow without a step change.
    m_logic.onButtonsChanged = [this] { UpdateButtons(); };
    cmdBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_logic.Back();
        ShowStep();
    });
    cmdNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    cmdFinish->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFinish(); });
    cmdCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        bResult = false;
        EndModal(wxID_CANCEL);
    });
}

void dlgCreateProjectWizard::SetProjectSetting(const CProjectSetting& ps)
{
    // The sheets are filled before the first ShowStep, so the first step shows the project's
    // values.
    FillSheets(m_logic, ps);
    ShowStep();
}

void dlgCreateProjectWizard::ShowStep()
{
    const int step = m_logic.GetStep();
    ISettingsPage& page = m_logic.GetPage(step);
    // ChangeSelection switches pages without sending page-change events.
    m_pSteps->ChangeSelection(static_cast<size_t>(step));
    m_pTitle->SetLabel(Text(page.GetTitle()));
    m_pDescription->SetLabel(Text(page.GetDescription()));
    m_pTip->SetLabel(Text(page.GetTip()));
    UpdateButtons();
    // Relayout because the new title, description and tip may need different space.
    Layout();
    m_sheets[step]->SetFocus();
}

void dlgCreateProjectWizard::UpdateButtons()
{
    const auto& state = m_logic.GetButtons();
    cmdBack->Enable(state.back);
    cmdNext->Enable(state.next);
    cmdFinish->Enable(state.finish);
}

void dlgCreateProjectWizard::OnNext()
{
    const auto outcome = m_logic.Next();
    // The outcome's message is shown whether or not the step may advance; only a successful
    // outcome moves the display on.
    ShowOutcomeMessage(this, outcome);
    if (outcome.ok)
        ShowStep();
}

void dlgCreateProjectWizard::OnFinish()
{
    CSettingsDialogLogic::Outcome outcome;
    {
        // The busy cursor is scoped to Finish alone, so it is gone before any message box appears.
        wxBusyCursor hourglass;
        outcome = m_logic.Finish();
    }
    if (outcome.ok) {
        bResult = true;
        EndModal(wxID_OK);
        return;
    }
    // A failure naming a page shows the step the logic now holds before its message is shown.
    if (outcome.page >= 0)
        ShowStep();
    ShowOutcomeMessage(this, outcome);
}

}  // namespace Tamrovel::Recorder
