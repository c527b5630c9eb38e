/*
 * Shows four radio buttons for how a section's page opens, and maps between them and the open type
 * through COpenTypeDlgLogic. ShowModal checks the radio of m_nOpenType before showing. OK reads
 * the checked radio back into m_nOpenType and then closes the dialog.
 */
#include "coursestudio/windows/OpenTypeDlg.h"

#include "coursestudio/OpenTypeDlgLogic.h"
#include "uikit/WxText.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

using Tamrovel::Ui::U8;

COpenTypeDlg::COpenTypeDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U8("设置打开类型"))
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, U8("请选择"));
    // The loop runs over RadioIds and indexes these texts by the same i, so RadioIds must have no
    // more entries than there are texts.
    const char* texts[] = {"不打开新窗口(&T)", "新窗口普通(&N)", "新窗口最大化(&M)", "新窗口全屏(&F)"};
    for (size_t i = 0; i < COpenTypeDlgLogic::RadioIds.size(); ++i)
        group->Add(new wxRadioButton(group->GetStaticBox(), COpenTypeDlgLogic::RadioIds[i], U8(texts[i]),
                                     wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0),
                   0, wxALL, FromDIP(4));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(group, 0, wxEXPAND | wxALL, FromDIP(10));
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(column);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The open type stays 0 when no checked radio is found.
            m_nOpenType = 0;
            for (int id : COpenTypeDlgLogic::RadioIds) {
                if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)); radio && radio->GetValue()) {
                    m_nOpenType = COpenTypeDlgLogic::OpenTypeForRadio(id);
                    break;
                }
            }
            EndModal(wxID_OK);
        },
        wxID_OK);
}

int COpenTypeDlg::ShowModal()
{
    // When FindWindow finds no radio button for that id, the dynamic_cast gives null and nothing
    // is checked.
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(COpenTypeDlgLogic::RadioForOpenType(m_nOpenType))))
        radio->SetValue(true);
    CentreOnParent();
    return wxDialog::ShowModal();
}
