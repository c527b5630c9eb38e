/*
 * Builds the title dialog from the logic object's field table and keeps a map from each control id
 * to its text box. The introduction box has a byte limit, so any edit that would pass it is
 * undone. On OK every box is copied back into the logic object, which is then validated; the
 * dialog closes only if validation passes. Other code reaches the boxes through Edit() and the
 * values through Logic().
 */
#include "voduzadoroz/windows/SelfDefineTitleDlg.h"

#include "uikit/WxText.h"
#include "foundation/Text.h"
#include "coursestudio/windows/DialogMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CSelfDefineTitleDlg::CSelfDefineTitleDlg(wxWindow* parent, const CSelfDefineTitleDlgLogic& values)
    : wxDialog(parent, wxID_ANY, U8("自定义标题")),
      m_logic(values)
{
    SetName("SelfDefineTitleDlg");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Adds one captioned group holding a two-column grid of label and text box for each table
    // entry from first to first + count - 1. Column 1 is growable, so the boxes stretch with the
    // dialog.
    auto addGroup = [&](const char* caption, size_t first, size_t count) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this, U8(caption));
        auto* grid = new wxFlexGridSizer(2, FromDIP(6), FromDIP(8));
        grid->AddGrowableCol(1);
        for (size_t i = first; i < first + count; ++i) {
            const CSelfDefineTitleDlgLogic::Field& field = CSelfDefineTitleDlgLogic::Fields()[i];
            grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, U8(field.label)), 0, wxALIGN_CENTER_VERTICAL);
            // The box's window id is the field's control id. Registering it in m_edits is what
            // lets Edit() and OnOK find it by that id.
            auto* edit = new wxTextCtrl(group->GetStaticBox(), field.controlId, U8(m_logic.Title(field.key)),
                                        wxDefaultPosition, FromDIP(wxSize(240, -1)));
            m_edits[field.controlId] = edit;
            grid->Add(edit, 1, wxEXPAND);
        }
        group->Add(grid, 1, wxEXPAND | wxALL, FromDIP(6));
        column->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(10));
    };
    // Fields() is indexed without a check, so its table must hold at least eight entries for these
    // two groups.
    addGroup("主讲教师设置", 0, 4);
    addGroup("授课录像", 4, 4);

    // "确定(&O)", the default button, which Enter in any of the title boxes presses, and "取消(&C)".
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(column);

    // The accepted text starts as the loaded value, so the first rejected edit reverts to it. The
    // handler is bound only after the value is set.
    wxTextCtrl* intro = Edit(CSelfDefineTitleDlgLogic::IDC_INTRO);
    intro->Enable(m_logic.m_bEnableIntro != 0);
    m_strAcceptedIntro = intro->GetValue();
    intro->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnIntroText(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    CentreOnParent();
}

// Returns nullptr for an id that has no box.
wxTextCtrl* CSelfDefineTitleDlg::Edit(int controlId) const
{
    const auto found = m_edits.find(controlId);
    return found == m_edits.end() ? nullptr : found->second;
}

// The edit takes no more than its bytes: a change that would pass them is undone.
void CSelfDefineTitleDlg::OnIntroText()
{
    wxTextCtrl* intro = Edit(CSelfDefineTitleDlgLogic::IDC_INTRO);
    // The text is accepted only if it is encodable and its size, as Cp936Size counts it, is within
    // IntroMaxBytes.
    const std::string text = intro->GetValue().utf8_string();
    if (Tamrovel::FitsCp936(text) && Tamrovel::Cp936Size(text) <= CSelfDefineTitleDlgLogic::IntroMaxBytes) {
        m_strAcceptedIntro = intro->GetValue();
        return;
    }
    wxBell();
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so restoring the text does not re-enter
    // this handler.
    intro->ChangeValue(m_strAcceptedIntro);
    intro->SetInsertionPointEnd();
}

void CSelfDefineTitleDlg::OnOK()
{
    // Every field is copied, including the introduction while its box is disabled.
    for (const CSelfDefineTitleDlgLogic::Field& field : CSelfDefineTitleDlgLogic::Fields())
        m_logic.Title(field.key) = Edit(field.controlId)->GetValue().utf8_string();
    // A non-empty message keeps the dialog open with the entered values, so the user can correct
    // them.
    if (const DialogMessage message = m_logic.Validate()) {
        ShowDialogMessage(this, message);
        return;
    }
    EndModal(wxID_OK);
}
