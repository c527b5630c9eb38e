#pragma once
// The project settings dialog ("工程属性"): four tabs edit a project, or complete a
// "Template.prj"; OK and Apply write it.
//
//     dlgProjectSettings dialog(mainWindow);
//     dialog.SetProjectSetting(project);      // fills the tabs, the first selected
//     dialog.SelectTab(dlgProjectSettings::tabSourceSetting);
//     dialog.ShowModal();
//     if (dialog.bResult) use dialog.GetProjectSetting();

#include "lecturecapture/ProjectSettingsDlgLogic.h"
#include "lecturecapture/windows/SettingsPagesDialog.h"

class wxButton;
class wxNotebook;

namespace Tamrovel::Recorder {

class dlgProjectSettings : public CSettingsPagesDialog {
public:
    enum Tab {
        tabCourseInfo = CProjectSettingsDlgLogic::tabCourseInfo,
        tabPPTPath = CProjectSettingsDlgLogic::tabPPTPath,
        tabSourceSetting = CProjectSettingsDlgLogic::tabSourceSetting,
        tabInformation = CProjectSettingsDlgLogic::tabInformation,
    };

    explicit dlgProjectSettings(wxWindow* parent);

    // Copies the project in and fills every tab from it; the first tab is selected and
    // "应用(&A)" disabled.
    void SetProjectSetting(const CProjectSetting& ps);
    // The dialog's own project: after OK (bResult) or Apply, the project as written.
    const CProjectSetting& GetProjectSetting() const { return m_logic.GetProjectSetting(); }
    void SelectTab(int tab);
    // Apply; on failure its message is shown.
    bool ApplySettings();

    CProjectSettingsDlgLogic& Logic() { return m_logic; }
    wxNotebook* tabSettings = nullptr;
    wxButton* cmdOK = nullptr;
    wxButton* cmdCancel = nullptr;
    wxButton* cmdApply = nullptr;

private:
    CProjectSettingsDlgLogic m_logic;
};

}  // namespace Tamrovel::Recorder
