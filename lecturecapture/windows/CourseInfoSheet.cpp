/*
 * Binds the course-name and teacher-name boxes to CCourseInfoSheetLogic: each text change writes
 * the box's UTF-8 value into the logic at once. ShowSetting loads the logic's values with
 * ChangeValue, which sends no text event, so loading does not write them straight back.
 */
#include "lecturecapture/windows/CourseInfoSheet.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace Tamrovel::Recorder {

sheetCourseInfo::sheetCourseInfo(wxWindow* parent, CCourseInfoSheetLogic& logic)
    : CSettingsSheet(parent),
      m_logic(logic)
{
    auto* grid = new wxFlexGridSizer(2, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    txtCourseName = AddTextRow(grid, "课程名(&C):");
    txtTeacherName = AddTextRow(grid, "教师名(&T):");
    Finish(grid);
    txtCourseName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_logic.SetCourseName(Utf8(txtCourseName->GetValue())); });
    txtTeacherName->Bind(wxEVT_TEXT,
                         [this](wxCommandEvent&) { m_logic.SetTeacherName(Utf8(txtTeacherName->GetValue())); });
}

void sheetCourseInfo::ShowSetting()
{
    txtCourseName->ChangeValue(Text(m_logic.GetCourseName()));
    txtTeacherName->ChangeValue(Text(m_logic.GetTeacherName()));
}

}  // namespace Tamrovel::Recorder
