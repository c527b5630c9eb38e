/*
 * Fills every page from the dialog's own copy of the project and finds the first page, in page
 * order, whose validation fails.
 */
#include "lecturecapture/SettingsDialogLogic.h"

namespace Tamrovel::Recorder {

void CSettingsDialogLogic::SetProjectSetting(const CProjectSetting& ps)
{
    // Each page receives m_ps, the copy, and this dialog as its host, before OnProjectSet runs.
    ps.SaveAs(m_ps);
    for (ISettingsPage* page : m_pages)
        page->SetSetting(this, m_ps);
    OnProjectSet();
}

CSettingsDialogLogic::Outcome CSettingsDialogLogic::FirstValidationError() const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        // An empty message means the page is valid.
        if (std::string message = m_pages[i]->GetValidationError(); !message.empty())
            return {false, message, i};
    }
    return {true, "", -1};
}

}  // namespace Tamrovel::Recorder
