/*
 * The wizard's tables and checks without any window: the choice, filter and layout tables feed the
 * two pages, and ValidateNodeFileParam, run on Finish, checks the chosen create type's input,
 * returning the first failing check as a hint naming the control to focus, or filling
 * NodeFileParam. The file-system helpers take an error_code, so a path that cannot be queried
 * reads as missing rather than throwing.
 */
#include "coursestudio/CreateNodeFileWizardLogic.h"

#include "coursestore/PageUtil.h"
#include "foundation/StringUtil.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Logic = CCreateNodeFileWizardLogic;

// Every failed check becomes an information box titled "提示" whose focus id is the control the page
// returns to.
DialogMessage Hint(const char* text, int focusId)
{
    return {{text, "提示", Tamrovel::MessageIcon::Information}, focusId};
}

// Empty paths are refused before the file system is asked; a query error reads as not a folder.
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// Only regular files count, so a folder chosen as outside file or home page fails the check.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// Whether the folder holds a file with each of the extensions (case ignored).
bool HoldsFilesOf(const std::string& folder, std::vector<std::string> extensions)
{
    std::error_code ec;
    // Iteration stops at the first error, so an unreadable folder leaves extensions unmatched and
    // the check fails; subfolders are not searched.
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string extension = it->path().extension().string();
        // Each regular file removes every wanted extension it matches, e.g. a.CML, b.arx and c.htm
        // clear {.cml, .arx, .htm}, while x.html clears none because its extension is ".html".
        std::erase_if(extensions, [&](const std::string& wanted) { return Tamrovel::EqualsNoCase(wanted, extension); });
    }
    return extensions.empty();
}

}  // namespace

const std::vector<Logic::CreateChoice>& CCreateNodeFileWizardLogic::CreateChoices()
{
    // Entries are indexed by create type, as RadioForPreset reads them; the function-local static
    // is built once on first call.
    static const std::vector<CreateChoice> choices = {
        {IDC_EDITOR, "内部编辑器(&I)： 使用内建的HTML编辑器编辑",
         "创建内部编辑器类型的栏目。内部编辑器里，您可以象使用Word一样编辑网页。"},
        {IDC_OUTSIDE_FILE, "外部文件(&O)  ： 插入您已编辑好的外部文件", "插入一个您已编辑好的文件作为栏目内容。"},
        {IDC_OUTSIDE_EDITOR, "外部编辑器(&N)： 创建指定类型的空外部文件",
         "创建一个空的Word、PowerPoint或Excel文件，并用它的程序编辑。"},
        {IDC_SITE, "导入站点(&S)  ： 导入一组网页，及其相关资源", "导入一个站点目录，并指定站点首页。"},
        {IDC_LINK, "外部链接(&L)  ： 添加链接，指向外部网站", "栏目内容是指向外部网站的链接。"},
        {IDC_COURSEWARE, "导入奥思(&A)  ： 导入由“方正奥思”导出的网页", "导入由“方正奥思”导出的网页课件。"},
        {IDC_VIDEO, "新建视频(&V)  ： 录制PowerPoint授课实况", "新建视频。您可以录制Powerpoint授课实况。"},
        {IDC_FOLDER, "导入目录(&D)  ： 导入整个目录，按照目录结构创建栏目", "导入整个目录，按照目录结构创建子栏目。"},
        {IDC_IN_SITE_LINK, "站内链接(R)  ： 设置指向站内其他栏目内容的链接", "栏目内容是指向本课程其他栏目的链接。"},
    };
    return choices;
}

int CCreateNodeFileWizardLogic::RadioForPreset(int createType)
{
    const auto& choices = CreateChoices();
    // Out-of-range types, -1 among them, fall back to the internal editor radio; e.g. 2 gives
    // IDC_OUTSIDE_EDITOR.
    return createType >= 0 && createType < static_cast<int>(choices.size()) ? choices[createType].nRadioId : IDC_EDITOR;
}

std::string CCreateNodeFileWizardLogic::TipFor(const CreateChoice& choice, const Preset& preset)
{
    // Only the preset's own radio gets the suggestion, joined by "。"; with preset -1 that is the
    // internal editor radio. E.g. preset 3 with suggestion "建议导入" gives IDC_SITE the tip
    // "建议导入。导入一个站点目录，并指定站点首页。".
    if (choice.nRadioId != RadioForPreset(preset.nCreateType) || preset.strSuggestion.empty())
        return choice.tip;
    return preset.strSuggestion + "。" + choice.tip;
}

const std::vector<std::pair<std::string, std::string>>& CCreateNodeFileWizardLogic::ImportFilters()
{
    // HTML files take both extensions (not "*.htm;*.htm;", which took files without one). The
    // Office kinds take the newer formats too: the conversion reads both.
    static const std::vector<std::pair<std::string, std::string>> filters = {
        {"所有文件(*.*)", "*.*"},
        {"Office文件(*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx)", "*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx"},
        {"图片文件(*.gif;*.jpg)", "*.gif;*.jpg"},
        {"Word文件(*.doc;*.docx)", "*.doc;*.docx"},
        {"PowerPoint文件(*.ppt;*.pptx)", "*.ppt;*.pptx"},
        {"Excel文件(*.xls;*.xlsx)", "*.xls;*.xlsx"},
        {"HTML文件(*.htm;*.html)", "*.htm;*.html"},
        {"自定义...", SelfDefining},
    };
    return filters;
}

std::vector<Logic::PlacedControl> CCreateNodeFileWizardLogic::ControlsForType(int createType)
{
    // Tops are offsets below the group box, and controls sharing a top sit on one row; an unknown
    // type shows no controls.
    switch (createType) {
    case CreateBlankPage:
        return {{1247, 20}};
    case CreateOutsideFile:
        return {{1092, 15}, {IDC_FILE_EDIT, 40}, {IDC_FILE_BROWSE, 40}, {1237, 65}, {IDC_COMMENT, 90}};
    case CreateOfficeDocument:
        return {{1223, 15}, {IDC_WORD, 40}, {IDC_POWERPOINT, 40}, {IDC_EXCEL, 40}, {IDC_WEB_PAGE, 65}};
    case CreateSite:
        return {{1224, 15}, {1225, 40},          {IDC_SITE_FOLDER, 40}, {IDC_SITE_BROWSE, 40},
                {1094, 65}, {IDC_HOME_PAGE, 65}, {IDC_HOME_BROWSE, 65}};
    case CreateOutsideLink:
        return {{1095, 20}, {IDC_LINK_EDIT, 45}};
    case CreateCourseware:
        return {{1097, 20}, {IDC_COURSEWARE_FOLDER, 45}, {IDC_COURSEWARE_BROWSE, 45}};
    case CreateVideo:
        return {{1248, 20}};
    case CreateFromFolderTree:
        return {{1151, 15},       {IDC_IMPORT_FOLDER, 40}, {IDC_IMPORT_BROWSE, 40}, {1233, 65},
                {IDC_FILTER, 65}, {IDC_CUSTOM_LABEL, 90},  {IDC_CUSTOM_FILTER, 90}};
    case CreateInSiteLink:
        return {{1188, 20}, {IDC_IN_SITE_EDIT, 45}, {IDC_IN_SITE_BROWSE, 45}};
    default:
        return {};
    }
}

bool CCreateNodeFileWizardLogic::IsValidCustomFilter(const std::string& filter)
{
    // Splits at every ';', empties included: "*.doc;" fails on its empty last piece, "*.doc;*.x"
    // passes, and "*." alone or an empty filter fails.
    size_t start = 0;
    for (;;) {
        const size_t end = filter.find(';', start);
        const std::string piece = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.size() < 3 || piece.compare(0, 2, "*.") != 0)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool CCreateNodeFileWizardLogic::HasKnownScheme(const std::string& link)
{
    for (const char* scheme :
         {"http://", "https://", "ftp://", "file://", "gopher://", "mailto:", "news:", "telnet:", "wais:"}) {
        if (Tamrovel::StartsWithNoCase(link, scheme))
            return true;
    }
    return false;
}

bool CCreateNodeFileWizardLogic::IsInsideFolder(const std::string& folder, const std::string& page)
{
    // Both paths are normalized lexically, so "a/./b/../c" compares as "a/c"; no symbolic link is
    // resolved.
    std::string prefix = fs::path(folder).lexically_normal().string();
    if (prefix.empty())
        return false;
    // The trailing separator makes the match end at a folder boundary: folder /s does not contain
    // /site/x.htm.
    if (prefix.back() != '/')
        prefix += '/';
    const std::string path = fs::path(page).lexically_normal().string();
    // The strict length test refuses the folder itself as its own page.
    return path.size() > prefix.size() && Tamrovel::StartsWithNoCase(path, prefix);
}

int CCreateNodeFileWizardLogic::OpenTypeOf(const NodeFileWizardInput& input)
{
    // Radios 0-2 map to open types 1-3 only with the new-window box checked; the box checked with
    // no radio (-1) still gives 0.
    return input.bNewWindow && input.nOpenRadio >= 0 && input.nOpenRadio <= 2 ? input.nOpenRadio + 1 : 0;
}

DialogMessage CCreateNodeFileWizardLogic::ValidateNodeFileParam(NodeFileWizardInput& input, NodeFileParam& param)
{
    // param is reset first, so fields from an earlier call or another create type never carry
    // over; only the chosen type's fields are set.
    param = NodeFileParam{};
    param.nCreateType = input.nCreateType;
    switch (input.nCreateType) {
    case CreateBlankPage:
    case CreateVideo:
        break;
    case CreateOutsideFile:
        if (input.strOutsideFile.empty())
            return Hint("请您选择外部文件！", IDC_FILE_EDIT);
        if (!IsFile(input.strOutsideFile)) {
            // The missing path is cleared in input so the page shows an empty edit; no other check
            // changes input.
            input.strOutsideFile.clear();
            return Hint("您选择外部文件不存在, 请您重新选择！", IDC_FILE_EDIT);
        }
        param.strOutsideFile = input.strOutsideFile;
        param.strComment = input.strComment;
        break;
    case CreateOfficeDocument:
        // Office types outside Word to Excel, the -1 of no radio included, fail here.
        if (input.nOfficeType < OfficeWord || input.nOfficeType > OfficeExcel)
            return Hint("请您选择新建类型, 如果无法选择，请检查您的Office是否正确安装！", IDC_WORD);
        param.nOfficeType = input.nOfficeType;
        param.bSaveAsWebPage = input.bSaveAsWebPage;
        break;
    case CreateSite:
        if (input.strSiteFolder.empty())
            return Hint("请您选择站点目录！", IDC_SITE_FOLDER);
        if (!IsFolder(input.strSiteFolder))
            return Hint("站点目录文件夹不存在，请你重新选择！", IDC_SITE_FOLDER);
        if (input.strSiteHomePage.empty())
            return Hint("请您选择站点首页！", IDC_HOME_PAGE);
        if (!IsFile(input.strSiteHomePage))
            return Hint("站点首页不存在，请你重新选择！", IDC_HOME_PAGE);
        // Runs only after both paths are known to exist.
        if (!IsInsideFolder(input.strSiteFolder, input.strSiteHomePage))
            return Hint("站点首页不在站点目录内，请您重新选择!", IDC_HOME_PAGE);
        param.strSiteFolder = input.strSiteFolder;
        param.strSiteHomePage = input.strSiteHomePage;
        break;
    case CreateOutsideLink:
        if (input.strLink.empty())
            return Hint("链接地址不能为空！", IDC_LINK_EDIT);
        // A link the composed site would refuse (file:, news:, javascript: ...) is refused here.
        if (!HasKnownScheme(input.strLink) || !Tamrovel::IsAllowedOutsideLink(input.strLink))
            return Hint("系统检测到您输入的网址不合法，您希望更正输入吗！", IDC_LINK_EDIT);
        param.strOutsideLink = input.strLink;
        break;
    case CreateCourseware:
        if (input.strCoursewareFolder.empty())
            return Hint("请您选择方正奥思课件目录！", IDC_COURSEWARE_FOLDER);
        if (!IsFolder(input.strCoursewareFolder))
            return Hint("奥思课件目录不存在，请你重新选择！", IDC_COURSEWARE_FOLDER);
        // The folder must directly hold at least one .cml, one .arx and one .htm file.
        if (!HoldsFilesOf(input.strCoursewareFolder, {".cml", ".arx", ".htm"}))
            return Hint("您选择的目录不是奥思课件目录, 请您重新选择！", IDC_COURSEWARE_FOLDER);
        param.strCoursewareFolder = input.strCoursewareFolder;
        break;
    case CreateFromFolderTree:
        if (input.strImportFolder.empty())
            return Hint("请您选择导入目录！", IDC_IMPORT_FOLDER);
        if (!IsFolder(input.strImportFolder))
            return Hint("导入目录不存在，请你重新选择！", IDC_IMPORT_FOLDER);
        param.strImportFolder = input.strImportFolder;
        // The combo's value is kept as the filter unless it is the SelfDefining marker, which the
        // checked custom text then replaces.
        param.strImportFilter = input.strFilterValue;
        if (input.strFilterValue == SelfDefining) {
            if (input.strCustomFilter.empty())
                return Hint("请您输入过滤文件类型", IDC_CUSTOM_FILTER);
            if (!IsValidCustomFilter(input.strCustomFilter))
                return Hint("请您正确输入过滤文件类型", IDC_CUSTOM_FILTER);
            param.strImportFilter = input.strCustomFilter;
        }
        break;
    case CreateInSiteLink:
        if (input.strInSiteLink.empty())
            return Hint("对不起，链接地址不能为空！请您选择。", IDC_IN_SITE_EDIT);
        param.strInSiteLink = input.strInSiteLink;
        break;
    default:
        // An unknown create type fails with a general error and focus id 0.
        return Hint("参数错误！", 0);
    }
    // Reached only when every check of the type passed; the open type is set for all create types,
    // and the empty message lets the wizard finish.
    param.nOpenType = OpenTypeOf(input);
    return {};
}
