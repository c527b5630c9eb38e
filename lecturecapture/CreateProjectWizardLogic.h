#pragma once
// The new-project wizard (dlgCreateProjectWizard, "新建工程向导"): five steps fill a project, which
// "完成" creates on disk.

#include "lecturecapture/ProjectPathSheetLogic.h"
#include "lecturecapture/ProjectSettingPages.h"
#include "lecturecapture/SettingsDialogLogic.h"

namespace Tamrovel::Recorder {

class CCreateProjectWizardLogic : public CSettingsDialogLogic, public ProjectSettingPages {
public:
    static constexpr const char* kCaption = "新建工程向导";
    static constexpr int kLastStep = 4;

    CCreateProjectWizardLogic();

    // The first step; the project's settings pages follow.
    CProjectPathSheetLogic projectPath;

    struct Buttons {
        bool back = false;
        bool next = false;
        bool finish = false;
    };

    // Below the last step "下一步(&N) >" follows the page's flag; "完成" follows every page's
    // validation. Nothing here asks the teacher anything.
    void UpdateNextStatus(bool bCanNext) override;
    int GetStep() const { return m_step; }
    const Buttons& GetButtons() const { return m_buttons; }

    // "下一步(&N) >": the current page must validate and confirm (the path page may ask to clear
    // the folder); then the next step shows.
    Outcome Next();
    // "< 上一步(&B)".
    void Back();
    // "完成": every page validates and confirms in order, writes into the project, and the
    // project is created. A page that fails becomes the current step.
    Outcome Finish();

private:
    void OnProjectSet() override;
    void ShowStep(int step);
    void UpdateButtons();
    bool AllPagesValid() const;

    int m_step = 0;
    Buttons m_buttons;
};

}  // namespace Tamrovel::Recorder
