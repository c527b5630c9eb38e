#pragma once
// The course page (sheetCourseInfo): course and teacher names; the description is kept as the
// project held it (its box stays hidden).

#include "lecturecapture/SettingsPage.h"

namespace Tamrovel::Recorder {

class CCourseInfoSheetLogic : public CSettingsPageLogic {
public:
    std::string GetCaption() const override { return "课程信息"; }
    std::string GetTitle() const override { return "课程信息"; }
    std::string GetDescription() const override { return "指定您要录制的课程的名称及其描述。"; }
    std::string GetTip() const override { return "课程描述中可以插入HTML标签。"; }
    void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) override;
    std::string GetValidationError() const override;
    void GetSetting(CProjectSetting& ps) const override;

    void SetCourseName(std::string_view text);
    void SetTeacherName(std::string_view text);
    const std::string& GetCourseName() const { return m_course; }
    const std::string& GetTeacherName() const { return m_teacher; }
    const std::string& GetCourseDescription() const { return m_description; }

private:
    void Report() const { ReportToHost(!m_course.empty() && !m_teacher.empty()); }

    std::string m_course;
    std::string m_teacher;
    std::string m_description;
};

}  // namespace Tamrovel::Recorder
