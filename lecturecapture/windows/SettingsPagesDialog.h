#pragma once
// What the two dialogs hosting settings pages (the new-project wizard and the project settings
// dialog) declare alike: one sheet for each page of their logic, in page order, and their result.

#include <wx/dialog.h>

#include <vector>

namespace Tamrovel::Recorder {

class CSettingsDialogLogic;
class CSettingsSheet;
class CProjectSetting;
struct ProjectSettingPages;

class CSettingsPagesDialog : public wxDialog {
public:
    CSettingsSheet* GetSheet(int page) const { return m_sheets[page]; }

    // True when the dialog ended with the project written.
    bool bResult = false;

protected:
    using wxDialog::wxDialog;

    // Sheets for the four pages of a project's settings, made in book after those already there.
    void AddProjectSettingSheets(wxWindow* book, ProjectSettingPages& pages);
    // The project is copied into the logic and every sheet shows it; no result yet.
    void FillSheets(CSettingsDialogLogic& logic, const CProjectSetting& ps);

    std::vector<CSettingsSheet*> m_sheets;
};

}  // namespace Tamrovel::Recorder
