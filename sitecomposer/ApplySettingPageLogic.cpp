/*
 * Holds the link choice of the application-site settings page: Choose records the choice and
 * returns the page's prompt, field states, starting text and button caption, and Next checks the
 * edit's text for that choice and sets the link mode (0 none, 1 course-site project, 2 URL). A
 * Next that returns a message keeps the page.
 */
#include "sitecomposer/ApplySettingPageLogic.h"

#include "foundation/FolderOps.h"

CApplySettingPageLogic::View CApplySettingPageLogic::Choose(Choice choice)
{
    m_choice = choice;
    const std::string course = m_wizard.GetCourseName();
    switch (choice) {
    case ChoiceNone:
        return {"您选择了暂不设置课程链接。", false, "", false, ""};
    case ChoiceHtml:
        // The proposed project is <course name>.ktp in the projects' "课程网站" folder.
        return {"请您选择课程网站工程。", true, m_wizard.ProjectsPath("课程网站", course + ".ktp").string(), true,
                "浏览(&B)"};
    case ChoiceClassroom:
        return {"请您点击设置按钮设置翠岭课堂链接。", true, "", true, "设置(&B)"};
    case ChoiceCustom:
        break;
    }
    return {"请您输入链接地址。", true, "http://", false, ""};
}

Tamrovel::Message CApplySettingPageLogic::Next(const std::string& editText)
{
    switch (m_choice) {
    case ChoiceNone:
        m_nLinkMode = 0;
        break;
    case ChoiceHtml: {
        // The path is kept even when a warning follows; only this choice returns before it is
        // cleared below.
        m_strBookProject = editText;
        if (editText.empty())
            return {"请您选择课程网站工程!", "提示", Tamrovel::MessageIcon::Warning};
        if (!Tamrovel::File::IsFile(editText))
            return {"您选择的课程网站工程不存在！", "提示", Tamrovel::MessageIcon::Warning};
        std::string applyName, bookName;
        // The course names are compared only when both projects can be read; an unreadable one
        // passes.
        if (ReadProjectCourseName(m_wizard.GetCommandLine().m_strApplyProject, applyName) &&
            ReadProjectCourseName(editText, bookName) && applyName != bookName)
            return {"您选择的申报网站和课程网站工程不是同一门课程！\n请您重新选择！", "提示",
                    Tamrovel::MessageIcon::Information};
        m_nLinkMode = 1;
        return {};
    }
    case ChoiceClassroom:
        m_strLinkUrl = editText;
        if (editText.empty())
            return {"请您设置翠岭课堂链接网址!", "提示", Tamrovel::MessageIcon::Warning};
        m_nLinkMode = 2;
        break;
    case ChoiceCustom:
        m_strLinkUrl = editText;
        if (editText.empty())
            return {"请您设置自定义链接网址!", "提示", Tamrovel::MessageIcon::Warning};
        m_nLinkMode = 2;
        break;
    }
    // Every choice but the course-site project reaches here, so only mode 1 keeps a project path.
    m_strBookProject.clear();
    return {};
}
