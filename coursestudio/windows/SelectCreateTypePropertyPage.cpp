/*
 * Builds the create-type page and reads it back at Next. Each entry of Logic::CreateChoices gets
 * one radio with its tip, and the radio that RadioForPreset picks for the preset starts checked.
 * At Next, the index of the checked radio in CreateChoices becomes the create type. With no radio
 * checked, the page shows a prompt and stays where it is.
 */
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"

#include "uikit/WxText.h"
#include "uikit/MessageBox.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

using Tamrovel::Ui::U8;

using Logic = CCreateNodeFileWizardLogic;

CSelectCreateTypePropertyPage::CSelectCreateTypePropertyPage(const CCreateNodeFileWizardLogic::Preset& preset)
    : CReusePropertyPage(IDD, "创建栏目文件－－选择文件类型"),
      m_preset(preset)
{
}

bool CSelectCreateTypePropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    // The tips show at once and stay long enough to be read.
    wxToolTip::SetDelay(10);
    wxToolTip::SetAutoPop(20000);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int checked = Logic::RadioForPreset(m_preset.nCreateType);
    bool first = true;
    for (const Logic::CreateChoice& choice : Logic::CreateChoices()) {
        auto* radio = new wxRadioButton(page, choice.nRadioId, U8(choice.text), wxDefaultPosition, wxDefaultSize,
                                        first ? wxRB_GROUP : 0);
        first = false;
        if (choice.nRadioId == checked)
            radio->SetValue(true);
        radio->SetToolTip(U8(Logic::TipFor(choice, m_preset)));
        column->Add(radio, 0, wxLEFT | wxRIGHT | wxTOP, page->FromDIP(8));
    }
    page->SetSizer(column);
    return true;
}

void CSelectCreateTypePropertyPage::CheckType(int createType)
{
    // If no window has the id that RadioForPreset returns, or that window is not a radio, nothing
    // changes.
    if (auto* radio = dynamic_cast<wxRadioButton*>(GetWindow()->FindWindow(Logic::RadioForPreset(createType))))
        radio->SetValue(true);
}

bool CSelectCreateTypePropertyPage::_OnPageNext()
{
    const auto& choices = Logic::CreateChoices();
    for (size_t type = 0; type < choices.size(); ++type) {
        auto* radio = dynamic_cast<wxRadioButton*>(GetWindow()->FindWindow(choices[type].nRadioId));
        if (radio && radio->GetValue()) {
            // The create type is the choice's position, not its radio id: with the second choice
            // checked, m_nCreateType becomes 1.
            m_nCreateType = static_cast<int>(type);
            return true;
        }
    }
    Tamrovel::Ui::ShowMessage(GetWindow(), {"请您选择栏目内容类型", "提示", Tamrovel::MessageIcon::Information});
    return false;
}
