#pragma once
// The project settings dialog (dlgProjectSettings, "工程属性"): four tabs edit an existing project,
// or complete a "Template.prj", and Apply writes the project.

#include "lecturecapture/ProjectSettingPages.h"
#include "lecturecapture/SettingsDialogLogic.h"

namespace Tamrovel::Recorder {

class CProjectSettingsDlgLogic : public CSettingsDialogLogic, public ProjectSettingPages {
public:
    enum Tab { tabCourseInfo, tabPPTPath, tabSourceSetting, tabInformation };
    static constexpr const char* kCaption = "工程属性";
    static constexpr const char* kInvalidProject = "对不起，您填写的不是有效的工程设置，请您重新检查！";

    CProjectSettingsDlgLogic();

    // Any change of a page enables "应用(&A)".
    void UpdateNextStatus(bool) override;
    bool IsApplyEnabled() const { return m_applyEnabled; }
    int GetCurrentTab() const { return m_tab; }
    void SelectTab(int tab);

    // The pages' first message, else the pages write into a copy; a project without slides is
    // created from it, then the copy is applied to the project (the slides asked for again when
    // their file changed). Apply is disabled again on success.
    Outcome Apply();

private:
    void OnProjectSet() override;

    bool m_applyEnabled = false;
    int m_tab = 0;
};

}  // namespace Tamrovel::Recorder
