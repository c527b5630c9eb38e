/*
 * Backs the tool-button view of a file or video section. GetTexts turns the section's type into
 * the kind, name, comment and button texts, and ViewButtonAction picks what the view button does
 * from the content type and whether the player is present. SaveCopy and SaveAsHtml both ask the
 * node for a refusal of its content first and stop with that text. SaveCopy then copies the file
 * inside a status job, and SaveAsHtml converts through COfficePreview and hands the page to
 * CreateContent as an outside file. Each method that can fail returns the message to show, empty
 * on success.
 */
#include "coursestudio/ToolBtnViewLogic.h"

#include "coursestore/BookDatabase.h"
#include "desktop/DocBridge.h"
#include "desktop/FileType.h"
#include "coursestore/NodeFile.h"
#include "coursestore/NodeFileParam.h"
#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"
#include "coursestudio/OfficePreview.h"
#include "coursestudio/PromptViewText.h"
#include "foundation/PathUtil.h"
#include "foundation/ThreadTask.h"
#include "coursestore/PageUtil.h"

#include <exception>

CToolBtnViewLogic::Texts CToolBtnViewLogic::GetTexts(CNodeFile& node)
{
    Texts texts;
    // Only file and video sections fill anything; any other type returns the defaults, all texts
    // empty and bOffice false.
    switch (node.GetType()) {
    case NodeContentFile: {
        const std::string path = node.GetContentPath();
        // A file whose name says Office but whose content does not is shown as what it holds.
        texts.strKind = Tamrovel::OfficeExtensionMismatch(path).empty() ? Tamrovel::GetFileKindName(path)
                                                                        : Tamrovel::GetFileContentKindName(path);
        texts.strFileName = node.GetDatabase().GetFileName(node.GetId());
        texts.strComment = node.GetDatabase().GetComment(node.GetId());
        texts.strViewButton = "下载(&D)";
        texts.strEditButton = "编辑(&E)";
        // bOffice goes by the path's own Office test, not by the content kind chosen above.
        texts.bOffice = Tamrovel::IsOfficeFile(path);
        break;
    }
    case NodeContentVideo:
        texts.strKind = "视频";
        texts.strViewButton = "预览(&V)";
        texts.strEditButton = "重录(&E)";
        break;
    default:
        break;
    }
    return texts;
}

CToolBtnViewLogic::ViewAction CToolBtnViewLogic::ViewButtonAction(int contentType, bool hasPlayer)
{
    switch (contentType) {
    case NodeContentFile:
        // A file section opens no view; the third field asks the caller to offer a saved copy
        // instead.
        return {std::nullopt, {}, true};
    case NodeContentVideo:
        // Without the player the frame has no video preview to show.
        if (!hasPlayer)
            return {std::nullopt, "系统检测到您的计算机没有安装Windows Media Player 9, 无法预览视频。"};
        return {ViewVideoPreview, {}};
    default:
        return {};
    }
}

std::string CToolBtnViewLogic::CopyName(CNodeFile& node)
{
    // filename() drops any folder parts of the stored name, so "a/b.doc" is offered as "b.doc"; an
    // empty stored name falls back to the name of the content file itself.
    const std::string name = std::filesystem::path(node.GetDatabase().GetFileName(node.GetId())).filename().string();
    return name.empty() ? std::filesystem::path(node.GetContentPath()).filename().string() : name;
}

std::string CToolBtnViewLogic::SaveCopy(CNodeFile& node, const std::filesystem::path& target,
                                        Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    // A file out of the course or through a link is not copied out.
    if (std::string why = node.ContentRefusal(); !why.empty())
        return why + "，已拒绝。";
    const std::filesystem::path source = node.GetContentPath();
    std::string failure;
    // failure is written only when the copy throws, so it carries the copy's own error text out of
    // the job to the caller.
    Tamrovel::RunStatusJob(
        "正在保存文件...",
        [&] {
            try {
                Tamrovel::File::CopyOneFile(source, target, true);
                return true;
            } catch (const std::exception& error) {
                failure = error.what();
                return false;
            }
        },
        callBack);
    return failure;
}

std::string CToolBtnViewLogic::RecordRefusal(bool hasEncoder, bool hasPlayer)
{
    if (hasEncoder && hasPlayer)
        return {};
    // Only one program is named: with both missing, hasEncoder is false and the encoder is the one
    // reported.
    const char* missing = hasEncoder ? "Windows Media Player 9" : "Windows Media Encoder 9";
    return std::string("系统检测到您的计算机没有安装") + missing + ", 无法启动视频制作工具。\n 请您安装后再次运行。";
}

std::string CToolBtnViewLogic::SaveAsHtml(CNodeFile& node, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    // The page goes into the section under a plain name, whatever the document's; a document out
    // of the course or through a link is not brought in.
    if (std::string why = node.ContentRefusal(); !why.empty())
        return why + "，已拒绝。";
    COfficePreview converted;
    const std::filesystem::path source = node.GetContentPath();
    const std::filesystem::path page = converted.Make(source, callBack, "a.htm");
    // A cancelled conversion returns empty, the same as success, so the caller shows nothing.
    if (converted.GetState() == Tamrovel::CThreadTask::stateCancelled)
        return {};
    if (page.empty())
        return Tamrovel::OfficeFailureMessage("另存为HTML失败！", source, converted.GetFailure());
    // The converted page is passed by its path as an outside file for CreateContent to take into
    // the section.
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.nOpenType = 0;
    param.strOutsideFile = page.string();
    try {
        node.CreateContent(param);
    } catch (const std::exception&) {
        return "创建栏目文件失败！";
    }
    return {};
}
