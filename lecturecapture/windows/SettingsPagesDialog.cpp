/*
 * Builds and fills the sheets that the wizard and the project settings dialog share.
 */
#include "lecturecapture/windows/SettingsPagesDialog.h"

#include "lecturecapture/ProjectSettingPages.h"
#include "lecturecapture/SettingsDialogLogic.h"
#include "lecturecapture/windows/SettingsSheets.h"

namespace Tamrovel::Recorder {

void CSettingsPagesDialog::AddProjectSettingSheets(wxWindow* book, ProjectSettingPages& pages)
{
    // The sheets are appended in page order: course info, PPT path, source, information. GetSheet
    // indexes m_sheets directly, so this order must match the pages' order.
    m_sheets.insert(m_sheets.end(),
                    {new sheetCourseInfo(book, pages.courseInfo), new sheetPPTPath(book, pages.pptPath),
                     new sheetSourceSetting(book, pages.sourceSetting), new sheetInformation(book, pages.information)});
}

void CSettingsPagesDialog::FillSheets(CSettingsDialogLogic& logic, const CProjectSetting& ps)
{
    // The result is cleared before filling, so a dialog reused for another project starts without
    // one.
    bResult = false;
    logic.SetProjectSetting(ps);
    for (CSettingsSheet* sheet : m_sheets)
        sheet->ShowSetting();
}

}  // namespace Tamrovel::Recorder
