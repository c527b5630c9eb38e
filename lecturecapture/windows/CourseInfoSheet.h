#pragma once
// The course page: course and teacher names (the description box stays hidden).

#include "lecturecapture/CourseInfoSheetLogic.h"
#include "lecturecapture/windows/SettingsSheet.h"

namespace Tamrovel::Recorder {

class sheetCourseInfo : public CSettingsSheet {
public:
    sheetCourseInfo(wxWindow* parent, CCourseInfoSheetLogic& logic);
    ISettingsPage& Page() override { return m_logic; }
    void ShowSetting() override;

    wxTextCtrl* txtCourseName = nullptr;
    wxTextCtrl* txtTeacherName = nullptr;

private:
    CCourseInfoSheetLogic& m_logic;
};

}  // namespace Tamrovel::Recorder
