/*
 * Drives a stepwise wizard over a page list whose first entry is the path page, followed by the
 * pages InOrder returns. The current step decides which page Next checks and which buttons are on.
 * Every change of step recomputes the buttons and signals ButtonsChanged. Finish checks and
 * confirms each page in order, gathers all settings into the project and creates it. A failure
 * comes back as an Outcome holding the failing step, or -1.
 */
#include "lecturecapture/CreateProjectWizardLogic.h"

#include "lecturecapture/ProjectSettingsDlgLogic.h"

#include "foundation/Exception.h"

namespace Tamrovel::Recorder {

CCreateProjectWizardLogic::CCreateProjectWizardLogic()
{
    m_pages = InOrder();
    // Inserted at the front, so step 0 is the path page and InOrder's pages move up by one.
    m_pages.insert(m_pages.begin(), &projectPath);
}

void CCreateProjectWizardLogic::OnProjectSet()
{
    ShowStep(0);
}

void CCreateProjectWizardLogic::ShowStep(int step)
{
    m_step = step;
    UpdateButtons();
}

bool CCreateProjectWizardLogic::AllPagesValid() const
{
    return FirstValidationError().ok;
}

void CCreateProjectWizardLogic::UpdateButtons()
{
    m_buttons.back = m_step > 0;
    m_buttons.next = m_step < kLastStep && m_pages[m_step]->GetValidationError().empty();
    m_buttons.finish = AllPagesValid();
    ButtonsChanged();
}

void CCreateProjectWizardLogic::UpdateNextStatus(bool bCanNext)
{
    if (m_step < kLastStep)
        m_buttons.next = bCanNext;
    m_buttons.finish = AllPagesValid();
    ButtonsChanged();
}

CSettingsDialogLogic::Outcome CCreateProjectWizardLogic::Next()
{
    ISettingsPage& page = *m_pages[m_step];
    std::string message = page.GetValidationError();
    if (message.empty())
        message = page.ConfirmStep();
    if (!message.empty())
        return {false, message, m_step};
    if (m_step < kLastStep)
        ShowStep(m_step + 1);
    return {true, "", m_step};
}

void CCreateProjectWizardLogic::Back()
{
    if (m_step > 0)
        ShowStep(m_step - 1);
}

CSettingsDialogLogic::Outcome CCreateProjectWizardLogic::Finish()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        std::string message = m_pages[i]->GetValidationError();
        if (message.empty())
            message = m_pages[i]->ConfirmStep();
        if (!message.empty()) {
            ShowStep(i);
            return {false, message, i};
        }
    }
    for (ISettingsPage* page : m_pages)
        page->GetSetting(m_ps);
    try {
        // Both a false result and a thrown CRunException give step -1, since the failure belongs
        // to no page.
        if (!m_ps.CreateNewProject(runJob))
            return {false, CProjectSettingsDlgLogic::kInvalidProject, -1};
    } catch (const CRunException& e) {
        return {false, e.what(), -1};
    }
    return {true, "", -1};
}

}  // namespace Tamrovel::Recorder
