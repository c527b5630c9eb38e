#pragma once
// The display-information page: title, author, copyright, rating and description.

#include "lecturecapture/InformationSheetLogic.h"
#include "lecturecapture/windows/SettingsSheet.h"

namespace Tamrovel::Recorder {

class sheetInformation : public CSettingsSheet {
public:
    sheetInformation(wxWindow* parent, CInformationSheetLogic& logic);
    ISettingsPage& Page() override { return m_logic; }
    void ShowSetting() override;

    wxTextCtrl* txtField[CInformationSheetLogic::FieldCount] = {};

private:
    CInformationSheetLogic& m_logic;
};

}  // namespace Tamrovel::Recorder
