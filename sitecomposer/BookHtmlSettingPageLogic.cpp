/*
 * Offers a first application-website project named after the course, and on Next keeps the chosen
 * project only when composing with it, refusing one that is missing or of another course.
 */
#include "sitecomposer/BookHtmlSettingPageLogic.h"

#include "foundation/FolderOps.h"

std::string CBookHtmlSettingPageLogic::InitialApplyProject() const
{
    return m_wizard.ProjectsPath("申报网站", m_wizard.GetCourseName() + ".dcp").string();
}

Tamrovel::Message CBookHtmlSettingPageLogic::Next(bool composeWithApplySite, const std::string& applyProject)
{
    m_strApplyProject = composeWithApplySite ? applyProject : std::string();
    if (m_strApplyProject.empty())
        return {};
    if (!Tamrovel::File::IsFile(m_strApplyProject))
        return {"您选择的工程文件不存在！", "提示", Tamrovel::MessageIcon::Warning};
    std::string applyName;
    // A project whose course name cannot be read passes; only a readable name that differs stops
    // the page.
    if (ReadProjectCourseName(m_strApplyProject, applyName) && applyName != m_wizard.GetCourseName())
        return {"您选择的申报网站和课程网站工程不是同一门课程！\n请您重新选择！", "提示",
                Tamrovel::MessageIcon::Information};
    return {};
}
