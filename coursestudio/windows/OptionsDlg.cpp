/*
 * Lays out the options dialog and moves its values between the controls and m_logic, a copy of the
 * preset. The constructor fills the controls with Exchange(true). OK reads them back with
 * Exchange(false) and lets the event go on, so wxDialog's own OK handling closes the dialog. The
 * caller then reads the result from Logic().
 */
#include "coursestudio/windows/OptionsDlg.h"
#include "uikit/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

using Tamrovel::Ui::U8;

COptionsDlg::COptionsDlg(wxWindow* parent, const COptionsDlgLogic& preset)
    : wxDialog(parent, IDD, U8("选项")),
      m_logic(preset)
{
    auto* startup = new wxStaticBoxSizer(wxVERTICAL, this, U8("启动"));
    startup->Add(new wxRadioButton(startup->GetStaticBox(), IDC_SHOW_DIALOG, U8("启动时，显示“新建”对话框(&N)"),
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                 0, wxALL, 5);
    startup->Add(new wxRadioButton(startup->GetStaticBox(), IDC_LOAD_LAST, U8("启动时，载入上次的课程(&L)")), 0, wxALL,
                 5);
    auto* office = new wxStaticBoxSizer(wxVERTICAL, this, U8("Office文件导入"));
    office->Add(
        new wxCheckBox(office->GetStaticBox(), IDC_QUERY_OFFICE, U8("导入Office文件时始终询问是否另存为HTML页。(&W)")),
        0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(startup, 0, wxEXPAND | wxALL, 10);
    column->Add(office, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    CentreOnParent();
    // This runs once all three controls exist; Exchange finds them by id and uses them through
    // unchecked static_casts.
    Exchange(true);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            Exchange(false);
            // Skip hands the event on to the dialog's default OK handling, which ends the modal
            // loop after the values are stored.
            event.Skip();
        },
        wxID_OK);
}

void COptionsDlg::Exchange(bool toControls)
{
    auto* show = static_cast<wxRadioButton*>(FindWindow(IDC_SHOW_DIALOG));
    auto* last = static_cast<wxRadioButton*>(FindWindow(IDC_LOAD_LAST));
    auto* query = static_cast<wxCheckBox*>(FindWindow(IDC_QUERY_OFFICE));
    if (toControls) {
        // -1 selects neither button; GTK keeps the first of a group on, so both are set by hand.
        show->SetValue(m_logic.m_nStartup == COptionsDlgLogic::StartupShowDialog);
        last->SetValue(m_logic.m_nStartup == COptionsDlgLogic::StartupLoadLast);
        query->SetValue(m_logic.m_bQueryOfficeAsHtml);
        return;
    }
    // When neither radio is on, -1 is stored, the same value that selects neither button when the
    // controls are filled.
    m_logic.m_nStartup = show->GetValue()   ? COptionsDlgLogic::StartupShowDialog
                         : last->GetValue() ? COptionsDlgLogic::StartupLoadLast
                                            : -1;
    m_logic.m_bQueryOfficeAsHtml = query->GetValue();
}
