/*
 * Builds a yes/no question dialog with an "always use this setting" box. The constructor lays out
 * the icon, the question label, the box and the two buttons; SetQuestion only stores the text.
 * DoModal fills and sizes the label before showing the dialog, then records the box's state and
 * maps wx's answer to IDOK or IDCANCEL.
 */
#include "promptkit/QueryYesNoAllDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace Tamrovel::Dialog::MFC {

namespace {
// Minimum width of the dialog in dialog units; the question label wraps 40 units narrower, so the
// text stays inside that width.
constexpr int kYesNoAllWidthDlu = 252;
}  // namespace

CQueryYesNoAllDlg::CQueryYesNoAllDlg(wxWindow* parent) : wxDialog(parent, IDD, wxString::FromUTF8("提示"))
{
    // A margin of 7 dialog units in pixels, used for every gap in the layout.
    const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX));
    m_pQuestion = new wxStaticText(this, IDC_QUESTION, wxString());
    m_pSelectAll = new wxCheckBox(this, IDC_SELECT_ALL, wxString::FromUTF8("始终使用此设置(&A)"));
    auto* yes = new wxButton(this, wxID_OK, wxString::FromUTF8("是(&Y)"));
    auto* no = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("否(&N)"));
    yes->SetDefault();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxRIGHT, margin);
    top->Add(m_pQuestion, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_pSelectAll, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(yes, 0, wxRIGHT, margin);
    buttons->Add(no);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 1, wxEXPAND | wxALL, margin);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    column->SetMinSize(ConvertDialogToPixels(wxSize(kYesNoAllWidthDlu, 0)));
    SetSizer(column);
}

void CQueryYesNoAllDlg::SetQuestion(const char* text)
{
    m_strQuestion = text ? text : "";
}

void CQueryYesNoAllDlg::OnInitDialog()
{
    m_pQuestion->SetLabel(wxString::FromUTF8(m_strQuestion));
    // The label must wrap before Fit, so that the dialog's height follows the wrapped lines.
    m_pQuestion->Wrap(ConvertDialogToPixels(wxSize(kYesNoAllWidthDlu - 40, 0)).x);
    Fit();
    CentreOnParent();
}

int CQueryYesNoAllDlg::DoModal()
{
    OnInitDialog();
    const int answer = ShowModal();
    // Yes and No alike keep the box's state.
    m_nSelectAll = m_pSelectAll->GetValue() ? 1 : 0;
    // Every result other than wxID_OK, including Esc and the close button, becomes IDCANCEL.
    return answer == wxID_OK ? IDOK : IDCANCEL;
}

}  // namespace Tamrovel::Dialog::MFC
