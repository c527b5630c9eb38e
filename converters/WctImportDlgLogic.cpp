/*
 * Turns CWctImport's input check and import into the boxes PackLoader's dialog shows. Any import
 * that completes shows ResultText under "完成" with no icon. Succeeded is true only when nothing was
 * skipped and no problem was recorded.
 */
#include "converters/WctImportDlgLogic.h"

#include "converters/WctImport.h"

#include "foundation/Exception.h"

std::optional<Tamrovel::Message> CWctImportDlgLogic::CheckInput(const std::string& exportFolder,
                                                                const std::string& project)
{
    const std::string warning = CWctImport::CheckInput(exportFolder, project);
    if (warning.empty())
        return std::nullopt;
    return Tamrovel::Message{warning, "提示", Tamrovel::MessageIcon::Warning};
}

Tamrovel::Message CWctImportDlgLogic::Import(const std::string& exportFolder, const std::string& project,
                                             Tamrovel::IProgress* progress)
{
    m_bSucceeded = false;
    try {
        CWctImport import(m_programFolder, progress);
        import.Import(exportFolder, project);
        // Set only after Import returns, so a throw leaves it false.
        m_bSucceeded = import.GetSkipped() == 0 && import.GetProblems().empty();
        return {import.ResultText(), "完成", Tamrovel::MessageIcon::None};
    } catch (const Tamrovel::CRunException& e) {
        return {e.Message(), "错误", Tamrovel::MessageIcon::Error};
    } catch (const std::exception&) {
        return {"发生异常！", "错误", Tamrovel::MessageIcon::Error};
    }
}
