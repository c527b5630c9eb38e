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

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxSimplebook;
class wxStaticText;

namespace Tamrovel::Recorder {

class CSettingsSheet;

class dlgCreateProjectWizard : public wxDialog {
public:
    explicit dlgCreateProjectWizard(wxWindow* parent);

    // Copies the project in, fills the five pages and shows the first step.
    void SetProjectSetting(const CProjectSetting& ps);
    // The wizard's own project: after "完成", the project created.
    const CProjectSetting& GetProjectSetting() const { return m_logic.GetProjectSetting(); }

    // True when the wizard ended with a project created.
    bool bResult = false;

    CCreateProjectWizardLogic& Logic() { return m_logic; }
    CSettingsSheet* GetSheet(int step) const { return m_sheets[step]; }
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
    std::vector<CSettingsSheet*> m_sheets;
    wxSimplebook* m_pSteps = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pDescription = nullptr;
    wxStaticText* m_pTip = nullptr;
};

}  // namespace Tamrovel::Recorder
