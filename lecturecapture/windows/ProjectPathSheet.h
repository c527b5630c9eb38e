#pragma once
// The wizard's path page: project name, project folder and the folder button.

#include "lecturecapture/ProjectPathSheetLogic.h"
#include "lecturecapture/windows/SettingsSheet.h"

class wxButton;

namespace Tamrovel::Recorder {

class sheetProjectPath : public CSettingsSheet {
public:
    sheetProjectPath(wxWindow* parent, CProjectPathSheetLogic& logic);
    ISettingsPage& Page() override { return m_logic; }
    void ShowSetting() override;

    wxTextCtrl* txtProjectName = nullptr;
    wxTextCtrl* txtProjectFolder = nullptr;
    wxButton* cmdBrowse = nullptr;

private:
    void OnNameChanged();
    void OnFolderChanged();
    void OnBrowse();

    CProjectPathSheetLogic& m_logic;
};

}  // namespace Tamrovel::Recorder
