/*
 * The folder dialog's rules without a window. Browse chooses the browser by mustExist and returns
 * its result as text. Confirm checks the path text against the folder's existence and stores the
 * path only when it accepts it.
 */
#include "promptkit/SelectFolderLogic.h"

#include "foundation/FolderOps.h"

namespace Tamrovel::Dialog::MFC {

std::string CSelectFolderLogic::Browse(const std::string& pathText, const Browsers& browsers) const
{
    std::filesystem::path result;
    // The browsers' return values are not used. A cancel yields the empty result.
    if (m_bMustExist)
        browsers.selectDir(result, pathText);
    else
        browsers.selectNotExistDir(result, pathText, m_strNewName);
    return result.string();
}

CSelectFolderLogic::Verdict CSelectFolderLogic::Confirm(const std::string& pathText)
{
    Verdict verdict;
    if (pathText.empty()) {
        verdict.message = {"请您选择一个文件夹", "提示", MessageIcon::Warning};
        return verdict;
    }
    // Only a folder counts as existing here.
    const bool exists = File::IsFolder(pathText);
    if (m_bMustExist && !exists) {
        verdict.message = {"您选择的文件夹不存在，请您重新选择!", "提示", MessageIcon::Information};
        verdict.focusPath = true;
        return verdict;
    }
    if (!m_bMustExist && exists) {
        verdict.message = {"已有同名文件夹存在，请您重新选择!", "提示", MessageIcon::Information};
        verdict.focusPath = true;
        return verdict;
    }
    // GetPath stays empty until a Confirm succeeds.
    m_strPath = pathText;
    verdict.close = true;
    return verdict;
}

}  // namespace Tamrovel::Dialog::MFC
