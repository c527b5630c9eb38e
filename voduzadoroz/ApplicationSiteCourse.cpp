/*
 * Reads the initial-section table, builds a new application-website course's first data, decides
 * template changes and proposes a content type for a section. LoadInitialNodes gets its file from
 * InitialNodesFile and hands the text to ParseInitialNodeLines. CopyInitialData runs the base
 * course copy first, then the template's skin folders, then the custom-title file, and throws
 * CRunException with a message to show when either later step fails. ChangeApplicationSiteTemplate
 * refuses a template whose sections differ and otherwise leaves storing and copying to
 * StoreAndCopyTemplate.
 */
#include "voduzadoroz/ApplicationSiteCourse.h"

#include "coursestore/AppInfo.h"
#include "coursestore/NodeFileParam.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/SiteTemplates.h"
#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/InitialNodes.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

namespace fs = std::filesystem;
using Tamrovel::CRunException;

// A missing file or any exception from the check or the read gives false before parsing, with
// nodes left as they were.
bool LoadInitialNodeTable(const fs::path& file, std::vector<InitialNode>& nodes)
{
    std::string text;
    try {
        if (!Tamrovel::File::IsFile(file))
            return false;
        text = Tamrovel::File::ReadCp936TextFile(file);
    } catch (const std::exception&) {
        return false;
    }
    return ParseInitialNodeLines(text, nodes);
}

fs::path InitialNodesFile(const CAppInfo& settings, const std::string& templateName)
{
    const fs::path own = settings.GetSiteTemplates().GetTemplateFolder(templateName) / "InitialNodes.txt";
    // Both conditions must hold: a name IsPlainName rejects, or a template without its own table,
    // falls back to the shared table in SysData.
    if (IsPlainName(templateName) && Tamrovel::File::IsFile(own))
        return own;
    return settings.GetSysDataFolder() / "VoduzadorozInitialNodes.txt";
}

bool LoadInitialNodes(const CAppInfo& settings, const std::string& templateName, std::vector<InitialNode>& nodes)
{
    return LoadInitialNodeTable(InitialNodesFile(settings, templateName), nodes);
}

void CApplicationSiteSession::CopyInitialData(const NewCourseParams& params, std::vector<fs::path>& made)
{
    // The base course data comes first; the skin and title steps add to the course it made.
    CopyCourseData(params, made);
    CAppInfo& settings = GetAppInfo();
    const CSiteTemplates templates = settings.GetSiteTemplates();
    // The result is only checked after the title source is chosen, so a failed skin copy still
    // throws before anything is written to the Data folder.
    const bool skinCopied = CopyTemplateSkinFolders(templates, params.TemplateName, GetNodeResourceFolder());

    fs::path titles = templates.GetTemplateFolder(params.TemplateName) / SelfDefineTitleFileName;
    if (!IsPlainName(params.TemplateName) || !Tamrovel::File::IsFile(titles))
        titles = settings.GetSysDataFolder() / SelfDefineTitleFileName;
    if (!skinCopied)
        throw CRunException("拷贝Skin文件夹失败！");
    // A missing source is thrown into the same catch, so every failure here ends as the one
    // custom-title message.
    try {
        if (!Tamrovel::File::IsFile(titles))
            throw CRunException("no file");
        Tamrovel::File::WriteWholeFile(GetDataFolder() / SelfDefineTitleFileName, Tamrovel::File::ReadWholeFile(titles));
    } catch (const std::exception&) {
        throw CRunException("拷贝自定义标题配置文件失败！");
    }
}

TemplateChange ChangeApplicationSiteTemplate(const std::string& current, const std::string& chosen,
                                             const CSiteTemplates& templates, const fs::path& nodeResource,
                                             const std::function<bool(const std::string&)>& storeName)
{
    TemplateChange change;
    // Choosing the current template returns the default change, with no caption and no message,
    // and never calls storeName.
    if (chosen == current)
        return change;
    change.caption = "提示";
    // A name IsPlainName rejects is refused with the same message as a template of other sections.
    if (!IsPlainName(chosen) || !templates.IsSameInitialNodes(current, chosen)) {
        change.result = TemplateChange::Refused;
        change.message = "源模板和目标模板栏目不同，如果您要选择该模板，请使用如下方法:\r\n"
                         "1. 选择教师名节点，右键，导出。\r\n"
                         "2.新建课程，选择新的模板\r\n"
                         "3.选择教师名节点，导入。";
        return change;
    }
    // An empty string means the copy succeeded; any other text is the failure message. The pending
    // journal entry goes through to CopyTemplateSkinFolders.
    const auto copyFiles = [&](std::optional<COperationJournal::CEntry>& pending) -> std::string {
        return CopyTemplateSkinFolders(templates, chosen, nodeResource, &pending) ? "" : "拷贝Skin相关文件夹失败！";
    };
    return StoreAndCopyTemplate(current, chosen, storeName, copyFiles, "提示");
}

bool SuggestCreateType(const std::string& title, int& createType, std::string& hint)
{
    // Only this exact title gets the outside link; any other title, the empty one included, gets a
    // blank page. The function always returns true.
    if (title == "参考文献") {
        createType = CreateOutsideLink;
        hint = Tamrovel::FormatText("您选择的栏目是%s, 我们建议您采用外部链接的形势；", title.c_str());
    } else {
        createType = CreateBlankPage;
        hint = Tamrovel::FormatText("您选择的栏目是%s, 我们建议您采用内部编辑器形势；", title.c_str());
    }
    return true;
}
