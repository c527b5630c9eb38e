/*
 * Holds the upgrade dialog's logic. Construction clears scratch left behind by killed upgrades,
 * the static helpers check the chosen project and propose the target folder name, and Upgrade runs
 * CProjectUpgrade and turns its outcome into the box that ends the run. m_bSucceeded is reset at
 * the start of every Upgrade and set only when nothing was skipped.
 */
#include "converters/UpgradeDlgLogic.h"

#include "converters/ProjectUpgrade.h"

#include "coursestore/CourseProjectFile.h"
#include "foundation/Exception.h"

CUpgradeDlgLogic::CUpgradeDlgLogic(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder))
{
    CProjectUpgrade::RemoveKilledScratches(CProjectUpgrade::ScratchListFolder(m_programFolder));
}

std::optional<Tamrovel::Message> CUpgradeDlgLogic::CheckProjectChosen(const std::string& project)
{
    if (project.empty())
        return Tamrovel::Message{"请您先选择工程文件！", "提示", Tamrovel::MessageIcon::Information};
    return std::nullopt;
}

std::string CUpgradeDlgLogic::TargetFolderName(const std::filesystem::path& project)
{
    CCourseProjectFile file;
    file.SetFileName(project);
    // Exceptions from reading the project are not caught here and reach the caller.
    file.Read();
    return FolderNameOf(file.GetCourseInfo().Name, project);
}

// Separators become "_" before the leading dots go, so "../../etc" becomes ".._.._etc" and then
// "_.._etc". A name that is empty after that falls back to the project's stem, stripped the same
// way. For "/x/..ktp" the stem is ".", which strips to empty, giving "课程".
std::string CUpgradeDlgLogic::FolderNameOf(const std::string& courseName, const std::filesystem::path& project)
{
    std::string name = courseName;
    for (char& ch : name)
        if (ch == '/' || ch == '\\' || ch == '\0')
            ch = '_';
    while (!name.empty() && name.front() == '.')
        name.erase(0, 1);
    if (name.empty())
        name = project.stem().string();
    while (!name.empty() && name.front() == '.')
        name.erase(0, 1);
    return name.empty() ? "课程" : name;
}

Tamrovel::Message CUpgradeDlgLogic::Upgrade(const std::string& project, const std::string& target,
                                            Tamrovel::IProgress* progress)
{
    // Reset first, so a failed run never reports an earlier success.
    m_bSucceeded = false;
    try {
        CProjectUpgrade upgrade(m_programFolder, progress);
        upgrade.UpgradeProject(project, target);
        if (upgrade.GetSkipped().empty()) {
            m_bSucceeded = true;
            return {"升级成功完成！", "提示", Tamrovel::MessageIcon::Information};
        }
        // Skipped items still finish the run, but with the Warning icon and with m_bSucceeded left
        // false.
        std::string text = "升级完成，但以下内容没有转换：";
        for (const std::string& line : upgrade.GetSkipped())
            text += "\n" + line;
        return {text, "提示", Tamrovel::MessageIcon::Warning};
    } catch (const Tamrovel::CRunException& e) {
        return {e.Message(), "错误", Tamrovel::MessageIcon::Error};
    } catch (const std::exception&) {
        return {"发生异常", "错误", Tamrovel::MessageIcon::Error};
    }
}
