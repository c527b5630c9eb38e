#include "sitecomposer/SelectDestDirPageLogic.h"

#include "foundation/PathUtil.h"

std::string CSelectDestDirPageLogic::InitialDir() const
{
    const std::string last = m_wizard.GetLastDir();
    return last.empty() ? m_wizard.ProjectsPath("合成", "").string() : last;
}

bool CSelectDestDirPageLogic::IsFirstPage() const
{
    return m_wizard.ShownPages().front() == CCompilerWizardLogic::PageSelectDestDir;
}

unsigned CSelectDestDirPageLogic::BackTarget() const
{
    const ComposeCommandLine& line = m_wizard.GetCommandLine();
    if (!line.m_strApplyProject.empty())
        return CCompilerWizardLogic::PageApplySetting;
    if (line.m_nMode == ComposeCommandLine::ModeHtmlSite)
        return CCompilerWizardLogic::PageBookHtmlSetting;
    return 0;
}

Tamrovel::Message CSelectDestDirPageLogic::Next(const std::string& dir)
{
    m_strDestDir = dir;
    if (dir.empty())
        return {"请您选择导出路径！", "提示", Tamrovel::MessageIcon::Warning};
    m_wizard.SaveLastDir(dir);
    return {};
}

std::string CSelectDestDirPageLogic::ChosenFolderText(const std::string& folder)
{
    const std::string text = Tamrovel::RemoveSeparator(folder, '/');
    return text.empty() ? folder : text;
}
