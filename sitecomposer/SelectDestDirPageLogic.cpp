/*
 * Decides about the composition's target folder. Refusal rejects a folder that lies in, or holds,
 * the folder of a project on the command line, comparing paths with links resolved. TargetQuestion
 * asks about a foreign folder only when nothing refuses it and no application website is composed.
 * Next stores the folder, returns the first refusal and remembers an accepted folder through the
 * wizard; InitialDir and ProposalNote offer the remembered folder only when it is absolute.
 */
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "sitecomposer/ComposingFolder.h"

#include "foundation/PathUtil.h"

#include <algorithm>

namespace {

// A remembered target that names a folder wherever the program runs; a relative one would be
// taken from wherever it was started.
bool IsUsableLastDir(const std::string& last)
{
    return !last.empty() && std::filesystem::path(last).is_absolute();
}

// Whether inner is folder or lies below it, component by component.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder)
{
    // std::mismatch compares whole components, so "/a/b" is not within "/a/bc"; when every
    // component of folder matches, inner is folder itself or lies below it.
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), inner.begin(), inner.end());
    return end == folder.end();
}

// The path with every link on the way resolved, as far as it exists.
std::filesystem::path Resolved(const std::filesystem::path& path)
{
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists and keeps the rest; after any error
    // the absolute, lexically normalised path is used, with no links resolved.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::filesystem::absolute(path).lexically_normal() : resolved;
}

}  // namespace

Tamrovel::Message CSelectDestDirPageLogic::Refusal(const std::string& dir) const
{
    if (dir.empty())
        return {"请您选择导出路径！", "提示", Tamrovel::MessageIcon::Warning};
    const ComposeCommandLine& line = m_wizard.GetCommandLine();
    const std::filesystem::path target = Resolved(dir);
    // An empty project is not part of the run. Each project folder is tested both ways; a target
    // equal to the course folder gets the first message.
    for (const std::string& project : {line.m_strBookProject, line.m_strApplyProject}) {
        if (project.empty())
            continue;
        const std::filesystem::path folder = std::filesystem::path(project).parent_path();
        const std::filesystem::path course = Resolved(folder);
        if (IsWithin(target, course))
            return {"目标文件夹 " + dir + " 在课程文件夹 " + folder.string() +
                        " 之内：合成会把课程复制到它自己里面，并替换课程的文件。请您另选目标文件夹！",
                    "提示", Tamrovel::MessageIcon::Warning};
        if (IsWithin(course, target))
            return {"目标文件夹 " + dir + " 包含课程文件夹 " + folder.string() +
                        "：合成会替换这个文件夹中的文件，课程的文件也在其中。请您另选目标文件夹！",
                    "提示", Tamrovel::MessageIcon::Warning};
    }
    return {};
}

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
    // A message with text counts as true: a refused folder gets its refusal from Next instead, and
    // a run with an application website gets ApplicationSiteRefusal there.
    if (Refusal(dir) || ComposesApplicationSite() || !CComposingFolder::HoldsOthersFiles(dir))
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
    // The folder is stored before any check, refused or not; SaveLastDir runs only once every
    // check has passed.
    m_strDestDir = dir;
    if (Tamrovel::Message refusal = Refusal(dir))
        return refusal;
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
    // A course-site run adds an application website only when the course-site page exists and
    // chose an application project.
    return line.m_nMode == ComposeCommandLine::ModeHtmlSite && m_pBookHtml && !m_pBookHtml->m_strApplyProject.empty();
}

std::string CSelectDestDirPageLogic::ChosenFolderText(const std::string& folder)
{
    // A folder made only of separators, such as "/", would become empty and is then shown as
    // chosen.
    const std::string text = Tamrovel::RemoveSeparator(folder, '/');
    return text.empty() ? folder : text;
}
