/*
 * Composes the application website as a thread task: DoWork reads the template name, mirrors the
 * template's Skin folder into the target once CheckTarget has written the marker, then rewrites
 * each top-level .htm page, section tokens first and text tokens after. Progress goes through
 * ShowStatus: OnFile moves a byte bar only while CopyTemplate has set m_dwTotalBytes, and the page
 * loop moves a page-count bar. Section replacements are cached for the run in m_sectionTexts, and
 * a section's files are mirrored under res/<Id> when its token is first met. ThreadProc turns
 * exceptions into m_strErrorText and the done state.
 */
#include "sitecomposer/ApplyCompiler.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/PageUtil.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <system_error>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view SectionOpen = "<%";
constexpr std::string_view SectionClose = "%>";
constexpr std::string_view TextOpen = "<@";
constexpr std::string_view TextClose = "@>";
constexpr const char* CourseSiteToken = "课程网站";
constexpr const char* LeftBehind = "目标文件夹中留有未完成的申报网站，再次合成到这个文件夹时会重新生成。";

// An outside link the page may carry: an allowed one with a scheme, since the page does not lie
// where a link without one would lead.
bool IsWebLink(std::string_view link)
{
    return !LinkScheme(link).empty() && IsAllowedOutsideLink(link);
}

// A link for an href attribute: quotes, "%", "#", ":" and "?" of a file name escaped, then the
// whole escaped for HTML.
std::string HrefOfFile(std::string_view relative)
{
    // Characters are URL-escaped first, then the result is HTML-escaped for the attribute.
    return EscapeHtml(EscapeUrlCharacters(relative, "'\"%#:?<> "));
}

// The inside of the page's body element: a section page is a whole document, whose head (title,
// style sheets of the course) has no place inside another page. A text without body is taken whole.
std::string BodyOf(const std::string& page)
{
    // The search runs on a lowered copy so "<BODY" matches; ASCII lowering keeps every byte in
    // place, so its positions index the original text too.
    const std::string lower = ToLowerAscii(page);
    const size_t open = lower.find("<body");
    if (open == std::string::npos)
        return page;
    // A "<body" without a closing '>' leaves the text whole.
    const size_t start = lower.find('>', open);
    if (start == std::string::npos)
        return page;
    const size_t end = lower.rfind("</body");
    // The last "</body" ends the inside; a missing one, or one before the start, takes the text to
    // its end. Example: "<html><BODY class=x>Hi</body>" has '>' at 19 and "</body" at 22, giving
    // substr(20, 2) = "Hi".
    return page.substr(start + 1, (end == std::string::npos || end < start ? page.size() : end) - start - 1);
}

}  // namespace

// The search resumes after each closing mark; an opening without a closing ends the scan. Example
// with "<%" and "%>": "a<%x%>b<%y" yields just "x", "<%%>" yields an empty token, and "<%a<%b%>"
// yields "a<%b".
void ExtractTokens(std::vector<std::string>& tokens, std::string_view text, std::string_view open, std::string_view close)
{
    size_t pos = 0;
    for (;;) {
        const size_t start = text.find(open, pos);
        if (start == std::string_view::npos)
            return;
        const size_t end = text.find(close, start + open.size());
        if (end == std::string_view::npos)
            return;
        tokens.emplace_back(text.substr(start + open.size(), end - start - open.size()));
        pos = end + close.size();
    }
}

std::string GetCustomTitle(const fs::path& iniFile, std::string_view defaultTitle)
{
    return GetSelfDefineTitle(iniFile, defaultTitle);
}

CApplyCompiler::CApplyCompiler() = default;
CApplyCompiler::~CApplyCompiler() = default;

void CApplyCompiler::SetParam(const ApplyCompileParam& param)
{
    m_param = param;
}

unsigned CApplyCompiler::ThreadProc(void* task)
{
    // The task pointer passed to Run is this compiler.
    auto* self = static_cast<CApplyCompiler*>(task);
    bool failed = false;
    try {
        self->DoWork();
    } catch (const std::exception& e) {
        self->m_strErrorText = e.what();
        failed = true;
    } catch (...) {
        self->m_strErrorText = "合成失败。";
        failed = true;
    }
    // Done only when nothing was thrown and no cancel came; a cancel without an exception counts
    // as not done.
    const bool done = !failed && !self->IsCancelled();
    // The leftover note is added only once CheckTarget has written the marker, so a refused
    // target, a bad template name or a missing skin adds nothing.
    if (!done && self->m_bTargetTouched) {
        if (!self->m_strErrorText.empty())
            self->m_strErrorText += "\n";
        self->m_strErrorText += LeftBehind;
    }
    self->SetDone(done);
    return 0;
}

int CApplyCompiler::Compose(Win32::MFC::CThreadCallBackBasic* callback)
{
    Run(&CApplyCompiler::ThreadProc, callback);
    return GetState();
}

void CApplyCompiler::DoWork()
{
    ReadTemplateName();
    // Clears any earlier run's text before the steps that may fail.
    m_strErrorText.clear();
    if (IsCancelled())
        return;
    ShowStatus("正在拷贝申报网站模板...");
    CopyTemplate();
    if (IsCancelled())
        return;
    ShowStatus("正在合成申报网站页面...");
    // The pages are counted before rewriting so the page bar has its total.
    m_nPageCount = CountPages();
    m_nPagesDone = 0;
    RewritePages();
}

void CApplyCompiler::ReadTemplateName()
{
    CCourseProjectFile project;
    project.SetFileName(m_param.ApplyProject);
    // A project that cannot be read leaves an empty name for CopyTemplate to judge.
    m_strTemplate = project.Read() ? project.GetTemplateName() : std::string();
}

CSiteTemplates CApplyCompiler::Templates() const
{
    // A folder set with SetTemplatesFolder takes the place of the program's installed library.
    if (!m_templatesFolder.empty())
        return CSiteTemplates(m_templatesFolder);
    return CAppInfo::GetInstance().GetSiteTemplates(CAppInfo::Variant::ApplicationSite);
}

void CApplyCompiler::CheckTarget()
{
    const fs::path& target = m_param.TargetFolder;
    if (target.empty())
        throw CRunException("请您选择申报网站的目标文件夹！");
    // The target page refuses such a folder already; this holds for any other caller.
    if (const std::string refusal = CComposingFolder::ApplicationSiteRefusal(target); !refusal.empty()) {
        // Set before the throw so the caller can tell a refusal from other failures;
        // m_bTargetTouched stays false, so no leftover note is added.
        m_bTargetRefused = true;
        throw CRunException(refusal);
    }
    File::CreateFolderPath(target);
    // The marker goes in before any mirrored file; m_bTargetTouched is set only once it is
    // written.
    File::WriteWholeFile(target / MarkerName, "This folder holds an application website composed by SiteComposer.\n");
    m_bTargetTouched = true;
}

void CApplyCompiler::CopyTemplate()
{
    // The template is checked before CheckTarget, so a bad name or a missing skin leaves the
    // target untouched.
    if (!CSiteTemplates::IsTemplateName(m_strTemplate))
        throw CRunException("申报网站模板名称“" + m_strTemplate + "”无效！");
    const fs::path skin = Templates().GetSkinFolder(m_strTemplate);
    if (!File::IsFolder(skin))
        throw CRunException("找不到申报网站模板“" + m_strTemplate + "”的文件夹 " + skin.string() + " ！");
    CheckTarget();
    m_dwTotalBytes = static_cast<uint64_t>(File::GetFolderSize(skin));
    m_dwDoneBytes = 0;
    // This compiler is the walk's callback: OnFile moves the bar and IsCancelled can stop the
    // mirror.
    File::MirrorFolder(skin, m_param.TargetFolder, this);
    // The section files mirrored later move the page bar, not this one.
    m_dwTotalBytes = 0;
}

bool CApplyCompiler::OnFile(const fs::path& path)
{
    // A zero total marks the section mirrors: no status is shown and no division by zero happens.
    // Returning true keeps the walk going.
    if (m_dwTotalBytes == 0)
        return true;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A file whose size cannot be read adds nothing and the walk goes on.
    m_dwDoneBytes += ec ? 0 : size;
    ShowStatus("正在处理文件 " + CompactPath(path.string(), 40, '/'), ProgressPercent(m_dwDoneBytes, m_dwTotalBytes));
    return true;
}

std::vector<fs::path> CApplyCompiler::TopLevelPages() const
{
    std::vector<fs::path> pages;
    std::error_code ec;
    // Only the target's own level is listed; with the error_code overloads an unreadable target
    // gives no pages instead of throwing. ".htm" matches in any case, ".html" does not.
    for (const auto& entry : fs::directory_iterator(m_param.TargetFolder, ec)) {
        std::error_code kind;
        if (entry.is_regular_file(kind) && EqualsNoCase(entry.path().extension().string(), ".htm"))
            pages.push_back(entry.path());
    }
    // Sorting by file name, case ignored, gives the same page order whatever order the folder
    // lists them in.
    std::sort(pages.begin(), pages.end(), [](const fs::path& a, const fs::path& b) {
        return LessNoCase(a.filename().string(), b.filename().string());
    });
    return pages;
}

int CApplyCompiler::CountPages() const
{
    return static_cast<int>(TopLevelPages().size());
}

void CApplyCompiler::RewritePages()
{
    CCourseProjectFile project;
    project.SetFileName(m_param.ApplyProject);
    // -1 when the project cannot be read.
    const long courseId = project.Read() ? project.GetCourseInfo().Id : -1;
    const CCourseFolder course(m_param.ApplyProject);
    CBookDatabase database(course.GetDatabasePath(), m_param.Province, m_param.SchoolName, courseId);
    // A database that cannot be opened finds no section: every section token becomes empty.
    database.Open();
    // The cache holds one run's section texts only.
    m_sectionTexts.clear();
    for (const fs::path& page : TopLevelPages()) {
        if (IsCancelled())
            break;
        // The percent is shown before the count goes up: with 4 pages the bar reads 0, 25, 50, 75.
        ShowStatus("", m_nPageCount > 0 ? m_nPagesDone * 100 / m_nPageCount : 0);
        ++m_nPagesDone;
        // A missing page is rewritten as empty text.
        std::string text = PageTextToUtf8(File::ReadPageIfAny(page).value_or(std::string()), true);
        // Sections come first, so "<@name@>" marks inside a section's inserted content are
        // replaced as well.
        text = ReplaceSectionTokens(std::move(text), m_param.ApplyProject, database);
        text = ReplaceTextTokens(std::move(text), m_param.ApplyProject);
        // Like the copied files, the pages of a site that is composed again at will are not flushed one by one.
        File::WriteWholeFile(page, PageBytesFromUtf8(text), File::CAtomicFile::Flush::No);
    }
    database.Close();
}

std::string CApplyCompiler::ReplaceSectionTokens(std::string page, const fs::path& projectFile, CBookDatabase& database)
{
    std::vector<std::string> tokens;
    ExtractTokens(tokens, page, SectionOpen, SectionClose);
    for (const std::string& token : tokens) {
        // An empty token is skipped; after a cancel the remaining tokens stay in the page as they
        // are.
        if (token.empty() || IsCancelled())
            continue;
        const std::string replacement = SectionReplacement(token, projectFile, database);
        // ReplaceAll replaces every occurrence, so a token listed twice finds nothing left the
        // second time.
        page = ReplaceAll(page, std::string(SectionOpen) + token + std::string(SectionClose), replacement);
    }
    return page;
}

std::string CApplyCompiler::SectionReplacement(const std::string& token, const fs::path& projectFile,
                                               CBookDatabase& database)
{
    // A cached token is not looked up or mirrored again.
    if (const auto known = m_sectionTexts.find(token); known != m_sectionTexts.end())
        return known->second;
    const fs::path titles = CCourseFolder(projectFile).GetDataFolder() / SelfDefineTitleFileName;
    // A token that has a custom title in the file is found by the Id stored there; any other token
    // by its section title.
    const BookNodeInfo node = GetCustomTitle(titles, token).empty()
                                  ? database.FindSectionByTitle(token)
                                  : database.GetNode(GetSelfDefineTitleId(titles, token));
    // An Id of 0 or less means no section was found, and the token becomes empty.
    std::string text = node.Id > 0 ? SectionContent(node, projectFile, database) : std::string();
    m_sectionTexts[token] = text;
    return text;
}

std::string CApplyCompiler::SectionContent(const BookNodeInfo& node, const fs::path& projectFile, CBookDatabase& database)
{
    const std::string stored = database.GetPath(node.Id);
    // A section without a stored path or without content gives no text.
    if (stored.empty() || node.Type == NodeContentNone)
        return {};
    const std::string title = EscapeHtml(node.Title);
    if (node.Type == NodeContentLink) {
        // A link section is kept only as an allowed outside link with a scheme; anything else
        // gives no text.
        if (!IsWebLink(stored))
            return {};
        return "<a href=\"" + EscapeHtml(EscapeUrlCharacters(stored, "'\"<> ")) + "\" target=\"_blank\">" + title +
               "</a>";
    }
    // A stored path names a file of the section folders and nothing outside them.
    const fs::path nodeResource = CCourseFolder(projectFile).GetNodeResourceFolder();
    // An empty result means the stored path matched no file, case ignored, and the token becomes
    // empty.
    const fs::path file = FindPathIgnoringCase(nodeResource, stored);
    if (file.empty())
        return {};
    const std::string id = std::to_string(node.Id);
    const fs::path sectionFolder = m_param.TargetFolder / ResourceFolder / id;

    if (node.Type == NodeContentPage) {
        // The page's sibling "res" folder, if any, goes to res/<Id>/res in the target.
        const fs::path resources = file.parent_path() / "res";
        if (File::IsFolder(resources))
            File::MirrorFolder(resources, sectionFolder / "res", this);
        std::string text = BodyOf(PageTextToUtf8(File::ReadPageIfAny(file).value_or(std::string()), true));
        const std::string rebased = std::string(ResourceFolder) + "/" + id + "/res/";
        // Both quoted and unquoted attribute forms are rebased: with Id 12, src="res/a.png"
        // becomes src="res/12/res/a.png".
        text = ReplaceAll(text, "\"res/", "\"" + rebased);
        return ReplaceAll(text, "=res/", "=" + rebased);
    }
    // Any other kind gets a link to its file (or folder), copied with the folder it stands in.
    const bool isFolder = File::IsFolder(file);
    const fs::path folder = isFolder ? file : file.parent_path();
    // A file lying right in the resource folder would mirror the whole folder, so it gives no
    // text.
    if (folder == nodeResource)
        return {};
    File::MirrorFolder(folder, sectionFolder / "content", this);
    // Example with Id 7: file "doc.pdf" links to res/7/content/doc.pdf; a folder links to
    // res/7/content/index.htm if it has one, else to res/7/content/.
    std::string link = std::string(ResourceFolder) + "/" + id + "/content/";
    if (!isFolder)
        link += file.filename().string();
    else if (File::IsFile(folder / "index.htm"))
        link += "index.htm";
    return "<a href=\"" + HrefOfFile(link) + "\" target=\"_blank\">" + title + "</a>";
}

std::string CApplyCompiler::ReplaceTextTokens(std::string page, const fs::path& projectFile)
{
    std::vector<std::string> tokens;
    ExtractTokens(tokens, page, TextOpen, TextClose);
    // A page without text tokens is returned before the project is read.
    if (tokens.empty())
        return page;
    CCourseProjectFile project;
    project.SetFileName(projectFile);
    // An unreadable project leaves the course and teacher names empty.
    const CourseInfo info = project.Read() ? project.GetCourseInfo() : CourseInfo{};
    const fs::path titles = CCourseFolder(projectFile).GetDataFolder() / SelfDefineTitleFileName;
    for (const std::string& token : tokens) {
        if (token.empty())
            continue;
        std::string value;
        // The three names match in any case; the course-site token only exactly.
        if (EqualsNoCase(token, "SchoolName"))
            value = EscapeHtml(m_param.SchoolName);
        else if (EqualsNoCase(token, "CourseName"))
            value = EscapeHtml(info.Name);
        else if (EqualsNoCase(token, "TeacherName"))
            value = EscapeHtml(info.TeacherName);
        else if (token == CourseSiteToken)
            value = EscapeHtml(GetCourseSiteLink());
        else {
            // Any other token becomes its custom title, or its own text when there is none, so its
            // marks are always removed.
            const std::string custom = GetCustomTitle(titles, token);
            value = EscapeHtml(custom.empty() ? token : custom);
        }
        page = ReplaceAll(page, std::string(TextOpen) + token + std::string(TextClose), value);
    }
    return page;
}

std::string CApplyCompiler::GetCourseSiteLink() const
{
    // Mode 1 links to the fixed relative path, mode 2 to the URL given; any other mode gives an
    // empty link.
    if (m_param.LinkMode == 1)
        return "Course/Index.htm";
    if (m_param.LinkMode == 2)
        return m_param.LinkUrl;
    return {};
}
