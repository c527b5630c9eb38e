#pragma once
// The slide page: the slide file's path, the browse button, the note and the warning.

#include "lecturecapture/PPTPathSheetLogic.h"
#include "lecturecapture/windows/SettingsSheet.h"

class wxButton;

namespace Tamrovel::Recorder {

class sheetPPTPath : public CSettingsSheet {
public:
    sheetPPTPath(wxWindow* parent, CPPTPathSheetLogic& logic);
    ISettingsPage& Page() override { return m_logic; }
    void ShowSetting() override;

    wxTextCtrl* txtPPTFile = nullptr;
    wxButton* cmdBrowse = nullptr;

private:
    void OnBrowse();

    CPPTPathSheetLogic& m_logic;
};

}  // namespace Tamrovel::Recorder
