#include "sitecomposer/SelectDestDirPageLogic.h"

#include "sitecomposer/ComposingFolder.h"

#include "foundation/PathUtil.h"

namespace {

// A remembered target that names a folder wherever the program runs; a relative one would be
// taken from wherever it was started.
bool IsUsableLastDir(const std::string& last)
{
    return !last.empty() && std::filesystem::path(last).is_absolute();
}

}  // namespace

std::string CSelectDestDirPageLogic::InitialDir() const
{
    const std::string last = m_wizard.GetLastDir();
    return IsUsableLastDir(last) ? last : m_wizard.ProjectsPath("合成", "").string();
}

std::string CSelectDestDirPageLogic::ProposalNote() const
{
    return IsUsableLastDir(m_wizard.GetLastDir()) ? "这是课程设置中记下的上次合成的文件夹，请您确认。" : "";
}

Tamrovel::Message CSelectDestDirPageLogic::TargetQuestion(const std::string& dir) const
{
    if (dir.empty() || ComposesApplicationSite() || !CComposingFolder::HoldsOthersFiles(dir))
        return {};
    // Enter must not write into someone's folder.
    return {"目标文件夹 " + dir +
                " 中已有别的文件，它不是以前合成的课程网站或数据包。\n合成会写入这个文件夹："
                "与合成结果同名的文件将被替换，其余文件保留。\n\n您确定要合成到这个文件夹吗？",
            "提示", Tamrovel::MessageIcon::Question, true};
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
    if (ComposesApplicationSite()) {
        if (std::string refusal = CComposingFolder::ApplicationSiteRefusal(dir); !refusal.empty())
            return {std::move(refusal), "提示", Tamrovel::MessageIcon::Warning};
    }
    m_wizard.SaveLastDir(dir);
    return {};
}

bool CSelectDestDirPageLogic::ComposesApplicationSite() const
{
    // As the progress page reads the run from the pages.
    const ComposeCommandLine& line = m_wizard.GetCommandLine();
    if (!line.m_strApplyProject.empty())
        return true;
    return line.m_nMode == ComposeCommandLine::ModeHtmlSite && m_pBookHtml && !m_pBookHtml->m_strApplyProject.empty();
}

std::string CSelectDestDirPageLogic::ChosenFolderText(const std::string& folder)
{
    const std::string text = Tamrovel::RemoveSeparator(folder, '/');
    return text.empty() ? folder : text;
}
