#pragma once
// The new-project wizard ("新建工程向导"): five steps fill a project, "完成" creates it.
//
//     dlgCreateProjectWizard wizard(mainWindow);
//     CProjectSetting fresh;
//     fresh.ProjectFolder = rootFolder + "/";
//     wizard.SetProjectSetting(fresh);
//     wizard.ShowModal();
//     if (wizard.bResult) use wizard.GetProjectSetting();   // created on disk

#include "lecturecapture/CreateProjectWizardLogic.h"
#include "lecturecapture/windows/SettingsPagesDialog.h"

class wxButton;
class wxSimplebook;
class wxStaticText;

namespace Tamrovel::Recorder {

class dlgCreateProjectWizard : public CSettingsPagesDialog {
public:
    explicit dlgCreateProjectWizard(wxWindow* parent);

    // Copies the project in, fills the five pages and shows the first step.
    void SetProjectSetting(const CProjectSetting& ps);
    // The wizard's own project: after "完成", the project created (bResult).
    const CProjectSetting& GetProjectSetting() const { return m_logic.GetProjectSetting(); }

    CCreateProjectWizardLogic& Logic() { return m_logic; }
    wxButton* cmdBack = nullptr;
    wxButton* cmdNext = nullptr;
    wxButton* cmdFinish = nullptr;
    wxButton* cmdCancel = nullptr;

private:
    void ShowStep();
    void UpdateButtons();
    void OnNext();
    void OnFinish();

    CCreateProjectWizardLogic m_logic;
    wxSimplebook* m_pSteps = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pDescription = nullptr;
    wxStaticText* m_pTip = nullptr;
};

}  // namespace Tamrovel::Recorder
