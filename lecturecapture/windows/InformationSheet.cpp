/*
 * A settings page with one labelled text box per information field. Each edit writes straight into
 * CInformationSheetLogic, and ShowSetting copies the logic's values back into the boxes.
 */
#include "lecturecapture/windows/InformationSheet.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace Tamrovel::Recorder {

sheetInformation::sheetInformation(wxWindow* parent, CInformationSheetLogic& logic)
    : CSettingsSheet(parent),
      m_logic(logic)
{
    // Labels are indexed by field number, so their order must follow CInformationSheetLogic's
    // Field values.
    static const char* const labels[] = {"标题(&T):", "作者(&U):", "版权(&C):", "分级(&R):", "描述(&D):"};
    auto* grid = new wxFlexGridSizer(2, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    // The growable row is chosen by the Description value, which is its row only while each field
    // adds one row in field order.
    grid->AddGrowableRow(CInformationSheetLogic::Description);
    for (int field = 0; field < CInformationSheetLogic::FieldCount; ++field) {
        const bool multiLine = field == CInformationSheetLogic::Description;
        txtField[field] = AddTextRow(grid, labels[field], multiLine ? wxTE_MULTILINE | wxVSCROLL : 0);
        txtField[field]->Bind(wxEVT_TEXT, [this, field](wxCommandEvent&) {
            m_logic.SetField(static_cast<CInformationSheetLogic::Field>(field), FromBox(txtField[field]->GetValue()));
        });
    }
    Finish(grid);
}

void sheetInformation::ShowSetting()
{
    for (int field = 0; field < CInformationSheetLogic::FieldCount; ++field)
        txtField[field]->ChangeValue(ToBox(m_logic.GetField(static_cast<CInformationSheetLogic::Field>(field))));
}

}  // namespace Tamrovel::Recorder
