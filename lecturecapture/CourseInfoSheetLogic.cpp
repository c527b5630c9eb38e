/*
 * Holds the course page's three texts between the project and the host. SetSetting copies them in,
 * the two setters replace the names, and GetSetting writes all three back. Each change calls
 * Report, which tells the host whether both names are filled.
 */
#include "lecturecapture/CourseInfoSheetLogic.h"

namespace Tamrovel::Recorder {

void CCourseInfoSheetLogic::SetSetting(ISettingsHost* oParent, const CProjectSetting& ps)
{
    m_host = oParent;
    m_course = ps.CourseName;
    m_teacher = ps.TeacherName;
    m_description = ps.CourseDescription;
    // The host learns at once whether a loaded project already has both names.
    Report();
}

std::string CCourseInfoSheetLogic::GetValidationError() const
{
    if (m_course.empty())
        return "对不起，请您输入课程名！";
    if (m_teacher.empty())
        return "对不起，请您输入教师名！";
    return "";
}

void CCourseInfoSheetLogic::GetSetting(CProjectSetting& ps) const
{
    ps.CourseName = m_course;
    ps.TeacherName = m_teacher;
    ps.CourseDescription = m_description;
}

void CCourseInfoSheetLogic::SetCourseName(std::string_view text)
{
    m_course = std::string(text);
    Report();
}

void CCourseInfoSheetLogic::SetTeacherName(std::string_view text)
{
    m_teacher = std::string(text);
    Report();
}

}  // namespace Tamrovel::Recorder
