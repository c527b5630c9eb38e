#include "sitecomposer/BookHtmlCompiler.h"

#include "sitecomposer/ResolveLinkPath.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/FileUtil.h"
#include "coursestore/PageUtil.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/ScriptString.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"
#include "foundation/WorkQueue.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";

// A stored path as the link of a page, "\" read as "/". The quotes would end the page's quoted
// attribute or script text; in a file of the section folders "%" and "#" are part of the name,
// not an escape or an anchor. An outside or in-site link keeps its own escapes and anchor.
std::string ToLink(std::string_view storedPath, bool sectionFile)
{
    std::string link(storedPath);
    std::replace(link.begin(), link.end(), '\\', '/');
    // In a file name ":" could make the link a scheme (javascript:) and "?" a query.
    return EscapeUrlCharacters(link, sectionFile ? "'\"%#:?" : "'\"");
}

// The walk of the top of the section folders into Content, which makes Content and takes nothing
// itself: the folders it finds are copied each on its own. Files at the top and the htm folder
// stay in the course; their bytes still count as done. A section folder goes into the site only
// when a section in the tree owns it or names it in its path; the template's other folders
// always do.
class CSectionFolders : public File::CFolderWalkCallBack {
public:
    CSectionFolders(CThreadTask& task, const std::unordered_set<std::string>& shipped)
        : m_task(task),
          m_shipped(shipped)
    {
    }
    bool IsCancelled() override { return m_task.IsCancelled(); }
    bool OnFileFound(const fs::path&, const File::FindData& data) override
    {
        m_stayingBytes += data.isRegular ? data.size : 0;
        return false;
    }
    bool OnFolder(const fs::path& path) override
    {
        const std::string name = path.filename().string();
        if (EqualsNoCase(name, "htm"))
            m_stayingBytes += static_cast<uint64_t>(File::GetFolderSizeNoThrow(path));
        else if (CCourseFolder::SectionIdOfFolderName(name) < 0 || m_shipped.count(name))
            m_folders.push_back(path.native());
        return false;
    }
    const std::vector<std::string>& Folders() const { return m_folders; }
    uint64_t StayingBytes() const { return m_stayingBytes; }

private:
    CThreadTask& m_task;
    const std::unordered_set<std::string>& m_shipped;
    // Thousands of them: as text, not as paths that keep each of their parts.
    std::vector<std::string> m_folders;
    uint64_t m_stayingBytes = 0;
};

// Section folders and pages a job takes: a small section costs little more than handing it to a
// thread, so each job takes a few.
constexpr size_t kFoldersPerJob = 8;
constexpr size_t kPagesPerJob = 8;

// Each folder listed as File::CopyFolder walks it, a few at a time.
std::vector<std::unique_ptr<File::CListedFolder>> ListFolders(const std::vector<std::string>& folders)
{
    std::vector<std::unique_ptr<File::CListedFolder>> trees(folders.size());
    CWorkQueue threads(CWorkQueue::FileJobThreads());
    for (size_t first = 0; first < folders.size(); first += kFoldersPerJob)
        threads.Add([&trees, &folders, first] {
            for (size_t i = first; i < std::min(first + kFoldersPerJob, folders.size()); ++i)
                trees[i] = std::make_unique<File::CListedFolder>(folders[i]);
        });
    threads.Finish();
    return trees;
}

// Writes the bytes as a file that did not exist yet; false, with nothing written, when the name
// is taken. A failed write removes the file again.
bool WriteNewFile(const fs::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return false;
    int error = fd < 0 ? errno : 0;
    for (size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n >= 0)
            done += static_cast<size_t>(n);
        else if (errno != EINTR)
            error = errno;
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        if (fd >= 0)
            ::unlink(path.c_str());
        throw File::CFileException(std::error_code(error, std::generic_category()), "无法写入文件 %s ！", path.c_str());
    }
    return true;
}

void AppendUtf16Ref(std::string& out, unsigned unit)
{
    out += "&#";
    out += std::to_string(unit);
    out += ';';
}

}  // namespace

CBookHtmlCompiler::~CBookHtmlCompiler()
{
    CloseSiteDatabase();
}

void CBookHtmlCompiler::DoWork()
{
    m_strErrorText.clear();
    if (IsCancelled())
        return;
    if (!m_pParam)
        throw CRunException("没有合成任务！");
    m_strTarget = m_pParam->TargetFolder;
    if (m_pParam->BookProject.empty())
        throw CRunException("无法读取课程工程文件！");
    if (TargetHoldsCourseDatabase())
        throw CRunException("目标文件夹 " + m_strTarget.string() + " 存放着课程数据库，请您另选目标文件夹！");
    if (!CSiteTemplates::IsTemplateName(m_strTemplate))
        throw CRunException("网站模板名称“" + m_strTemplate + "”无效！");

    // The site is made beside the target and takes its place when whole: a cancel, a failure or
    // a kill leaves the earlier site as it was.
    ShowStatus("正在拷贝课程网站文件到目标目录...");
    m_work.Prepare(m_strTarget);
    CopySiteFiles();

    if (IsCancelled())
        return;
    ShowStatus("正在合成内容...");
    m_nNodeCount = CountNodes();
    m_nNodesDone = 0;
    PrepareNodes();

    if (IsCancelled())
        return;
    ShowStatus("正在转换为HTML格式...");
    m_nNodesDone = 0;
    WriteNodePages(CBookDatabase::RootId);
    CloseSiteDatabase();

    if (IsCancelled())
        return;
    FillCourseNames();

    if (IsCancelled())
        return;
    File::DeleteOneFile(SiteDatabasePath(), true);
    std::error_code ec;
    fs::remove(SiteDatabasePath().string() + "-journal", ec);
    // The section folders were copied whole; what the sections left out goes before the site is
    // the target's.
    RemoveLeftOutFiles(ContentFolder());
    // A site with problems is still the site as far as it goes; the run reports them as failed.
    // The teacher's own files in the target stay; what an earlier site had and this one has not
    // (the pages of a deleted section) goes.
    CommitWork(CComposingFolder::Keep::OthersFiles);
}

void CBookHtmlCompiler::DiscardWork()
{
    CloseSiteDatabase();
    DiscardWorkFolder();
}

void CBookHtmlCompiler::CopySiteFiles()
{
    if (IsCancelled())
        return;
    const CCourseFolder course(m_pParam->BookProject);
    const fs::path nodeResource = course.GetNodeResourceFolder();
    const fs::path database = course.GetDatabasePath();
    const fs::path skin = GetTemplates().GetSkinFolder(m_strTemplate);
    if (!File::IsFolder(skin))
        throw CRunException("找不到网站模板“" + m_strTemplate + "”的文件夹 " + skin.string() + " ！");
    if (!File::IsFile(database))
        throw CRunException("找不到课程数据库 " + database.string() + " ！");

    // The working copy first: only the folders of the sections in its tree (and the folders their
    // paths name) go into the site, not folders whose rows are gone (an import that was killed
    // leaves such folders behind).
    File::CopyOneFile(database, SiteDatabasePath(), true);
    ResetSiteDatabaseAttributes();
    OpenSiteDatabase();
    m_reachable = m_tree->FindReachable();
    std::unordered_set<std::string> shipped;
    for (const int id : m_reachable)
        shipped.insert("N" + std::to_string(id));
    m_sections = m_tree->GetSections();
    for (const CourseTreeRow& row : m_sections)
        if (m_reachable.count(row.Id) && row.Type != NodeContentLink && !row.PathIsNull)
            shipped.insert(row.Path.substr(0, row.Path.find('\\')));

    // The total counts every byte the copy passes to OnFile and what stays in the course, so
    // the bar ends at 100. Each tree is listed once: the listing gives the total and is what the
    // copy walks. The section folders are listed and copied each on its own, a few at a time.
    const File::CListedFolder skinTree(skin);
    CSectionFolders sections(*this, shipped);
    File::CopyFolder(nodeResource, ContentFolder(), true, &sections);
    const std::vector<std::unique_ptr<File::CListedFolder>> sectionTrees = ListFolders(sections.Folders());
    const uint64_t databaseBytes = fs::file_size(SiteDatabasePath());
    m_dwTotalBytes = skinTree.Bytes() + databaseBytes + sections.StayingBytes();
    for (const auto& tree : sectionTrees)
        m_dwTotalBytes += tree->Bytes();
    m_dwDoneBytes = sections.StayingBytes() + databaseBytes;

    if (IsCancelled())
        return;
    File::CopyFolder(skinTree, m_work.Folder(), true, this);
    if (IsCancelled())
        return;
    CopySectionFolders(sectionTrees);
    m_dwTotalBytes = 0;
}

void CBookHtmlCompiler::CopySectionFolders(const std::vector<std::unique_ptr<File::CListedFolder>>& trees)
{
    // A cancel drops the copies not yet started and ends the running ones before their next
    // file, as it ends a walk.
    CWorkQueue threads(CWorkQueue::FileJobThreads());
    for (size_t first = 0; first < trees.size(); first += kFoldersPerJob) {
        if (IsCancelled())
            return;
        threads.Add([this, &trees, first] {
            for (size_t i = first; i < std::min(first + kFoldersPerJob, trees.size()); ++i) {
                // Pages and text files changed outside the suite since they came in read right too:
                // the copy marks them as it writes them.
                File::CopyFolderIntoNew(*trees[i], ContentFolder() / trees[i]->Root().filename(), true, this,
                                        &File::Utf8MarkPrefix());
            }
        });
    }
    if (!IsCancelled())
        threads.Finish();
}

bool CBookHtmlCompiler::OnFileFound(const fs::path& path, const File::FindData& data)
{
    const std::lock_guard lock(m_progressMutex);
    return CBookCompiler::OnFileFound(path, data);
}

bool CBookHtmlCompiler::TargetHoldsCourseDatabase() const
{
    // The site takes the target's place as a whole: a target at or above the course's database
    // would take the course along.
    if (!m_pParam || m_pParam->BookProject.empty())
        return false;
    std::error_code ec;
    const fs::path database = fs::weakly_canonical(CCourseFolder(m_pParam->BookProject).GetDatabasePath(), ec);
    const fs::path target = fs::weakly_canonical(fs::absolute(m_strTarget), ec);
    if (ec || target.empty())
        return false;
    const fs::path relative = database.lexically_relative(target);
    return !relative.empty() && *relative.begin() != "..";
}

void CBookHtmlCompiler::ResetSiteDatabaseAttributes()
{
    File::ResetAttributes(SiteDatabasePath());
}

void CBookHtmlCompiler::OpenSiteDatabase()
{
    m_tree = std::make_unique<CCourseTreeReader>(SiteDatabasePath(), TitleCipher());
    try {
        m_tree->Open();
    } catch (const CRunException&) {
        m_tree.reset();
        throw CRunException("对不起，无法打开数据库！");
    }
}

void CBookHtmlCompiler::CloseSiteDatabase()
{
    m_tree.reset();
    m_sections = {};
}

long CBookHtmlCompiler::CountNodes()
{
    return m_tree->CountSections();
}

void CBookHtmlCompiler::PrepareNodes()
{
    // The titles come deciphered from the reader; what stays to do here is the video step, whose
    // new paths the pages take from m_videoPaths (the working copy is only read).
    ComposeProblems problems;
    m_videoPaths.clear();
    for (const CourseTreeRow& row : m_sections) {
        ShowProgress("正在处理节点 " + row.Title,
                     m_nNodeCount > 0 ? static_cast<int>(m_nNodesDone * 100 / m_nNodeCount) : 0);
        ++m_nNodesDone;
        if (!row.TitleIsText)
            problems.UndecipheredTitles.emplace_back(row.Id, row.Title);
        if (row.Type == NodeContentVideo && !row.PathIsNull && m_reachable.count(row.Id)) {
            try {
                const fs::path folder = ResolveLinkInside(ContentFolder(), ContentFolder() / "test.txt", row.Path);
                ComposeVideoNode(folder / "Template.prj");
                m_videoPaths[row.Id] = RemoveSeparator(row.Path, '\\') + "\\index.htm";
            } catch (const CRunException& e) {
                ReportLostSection(row.Id, FormatText("对节点【%s】进行视频合成时出现错误. 错误信息为: %s",
                                                     row.Title.c_str(), e.what()));
            }
        }
        if (IsCancelled())
            return;
    }
    problems.Cycles = m_tree->FindCycles();
    ReportProblems(problems);
    m_problems.Unreachable = m_tree->FindUnreachable();
    if (!m_problems.Unreachable.empty()) {
        std::string ids;
        for (const int id : m_problems.Unreachable)
            ids += (ids.empty() ? "" : "、") + std::to_string(id);
        AddMessage("课程数据库中有栏目的上级栏目不存在：栏目 " + ids + "，这些栏目和它们的下级栏目没有合成。");
    }
}

void CBookHtmlCompiler::WriteNodePages(int rootId)
{
    // Depth first, a section's pages before its children's; a row reached twice (a damaged tree)
    // is written once. The sections are the rows read at the start, their titles deciphered once;
    // of the database only the tree's shape is asked, in one query, and the rows outside the
    // sections (the root, fixed rows a damaged tree holds below a section) one by one.
    const CSqliteTransaction reading = m_tree->Reading();
    const std::unordered_map<int, std::vector<int>> childIds = m_tree->GetChildIds();
    // A video section whose step succeeded is shown through its player page.
    const auto withSitePath = [this](CourseTreeRow& row) {
        if (const auto video = m_videoPaths.find(row.Id); video != m_videoPaths.end())
            row.Path = video->second;
    };
    for (CourseTreeRow& row : m_sections)
        withSitePath(row);
    std::deque<CourseTreeRow> otherRows;
    const auto rowOf = [this, &otherRows, &withSitePath](int id) -> const CourseTreeRow* {
        const auto section = std::lower_bound(m_sections.begin(), m_sections.end(), id,
                                              [](const CourseTreeRow& row, int wanted) { return row.Id < wanted; });
        if (section != m_sections.end() && section->Id == id)
            return &*section;
        CourseTreeRow& row = otherRows.emplace_back(m_tree->GetRow(id));
        withSitePath(row);
        return row.Id == -1 ? nullptr : &row;
    };
    std::vector<const CourseTreeRow*> pending{rowOf(rootId)};
    if (!pending.back())
        throw CRunException(FormatText("找不到节点 %d ！", rootId));
    // Read once for the run: every section's page is made from the same two templates.
    m_fileInfoTemplate = ReadTemplateText(TempLibFolder() / "FileInfo.htm");
    m_childrenListTemplate = ReadTemplateText(TempLibFolder() / "ChildrenList.htm");
    const std::string content = ContentFolder().native() + "/";
    // Every page goes into Content, whose entries the file system makes one at a time: one thread
    // writes them while this one makes the next, and more threads would only wait on each other.
    CWorkQueue writer(1);
    std::vector<std::pair<std::string, std::string>> pages;
    const auto writePages = [&writer, &pages] {
        writer.Add([pages = std::move(pages)] {
            for (const auto& [path, page] : pages)
                SavePage(path, page);
        });
        pages.clear();
    };
    const auto addPage = [&pages, &writePages, &content](const char* kind, int id, std::string page) {
        pages.emplace_back(content + kind + std::to_string(id) + ".htm", std::move(page));
        if (pages.size() == kPagesPerJob)
            writePages();
    };
    std::unordered_set<int> seen;
    std::vector<const CourseTreeRow*> children;
    while (!pending.empty()) {
        const CourseTreeRow& row = *pending.back();
        pending.pop_back();
        if (IsCancelled())
            return;
        if (!seen.insert(row.Id).second)
            continue;
        if (row.ChildCount <= 0) {
            addPage("ViewContent", row.Id, MakeContentPage(row));
            continue;
        }
        ShowProgress("", m_nNodeCount > 0 ? static_cast<int>(std::min(m_nNodesDone * 100 / m_nNodeCount, 100L)) : 0);
        ++m_nNodesDone;
        children.clear();
        if (const auto ids = childIds.find(row.Id); ids != childIds.end()) {
            for (const int id : ids->second)
                if (const CourseTreeRow* child = rowOf(id))
                    children.push_back(child);
        }
        addPage("ViewContent", row.Id,
                row.Type == NodeContentNone ? MakeChildrenListPage(row.Id, children) : MakeContentPage(row));
        addPage("LoadNode", row.Id, MakeLoadNodePage(row.Id, children));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    writePages();
    writer.Finish();
}

std::string CBookHtmlCompiler::MakeContentPage(const CourseTreeRow& row)
{
    const bool noContent = row.Type == NodeContentNone || row.PathIsNull || !AcceptSectionPath(row) ||
                           !AcceptSectionFiles(row);
    if (noContent) {
        return WrapPage(
            "<br><br><br><center><div style='width:250px;height:320px;background-color:#e1e1e1;border-style:groove' "
            "align='center'><br><br><img src='../Images/Sorry.jpg'><br><br><font "
            "style='{font-size:16px;font-family:courier}'>栏目【" +
            EscapeHtml(row.Title) + "】暂无内容！</font></div></center>");
    }
    const std::string link = ToLink(row.Path, row.Type != NodeContentLink && row.Type != NodeContentInSiteLink);
    if (row.OpenType != OpenInContentPane)
        return MakeNewWindowPage(row.OpenType, link);
    if (row.Type == NodeContentLink || row.Type == NodeContentInSiteLink ||
        IsBrowserFileType(GetPathExtension(link, '/')))
        return MakeFramePage(link);
    return MakeFileInfoPage(row.FileName, row.Size, row.Comment, link, row.TimeLastModified);
}

std::string CBookHtmlCompiler::WrapPage(std::string_view body)
{
    std::string page = "<html>\r\n<head>\r\n<title>课文内容</title>\r\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                       "<link rel=\"stylesheet\" href=\"../Css/Public.css\">\r\n</head>\r\n<body>\r\n";
    page += body;
    page += "</body>\r\n</html>\r\n";
    return page;
}

std::string CBookHtmlCompiler::MakeNewWindowPage(int openType, std::string_view link)
{
    const std::string script = EscapeScriptString(link, ScriptStringIn::InPage);
    std::string call;
    if (openType == OpenInScreenSizeWindow)
        call = "window.open('" + script +
               "', null, 'fullscreen=0, left=0, top=0, width=' + screen.availWidth + ', height=' + screen.availHeight);";
    else if (openType == OpenFullScreen)
        call = "window.open('" + script +
               "', null , 'fullscreen=1,directories=1,location=1,menubar=1,resizable=1,scrollbars=1,status=1,"
               "titlebar=1,toolbar=1');";
    else
        call = "window.open('" + script + "')";
    const std::string lines[] = {
        "<script language='JavaScript'>",
        call,
        "</script>",
        "<table align='center' cellspacing='0' cellpadding='0' width='80%' border='0' height='100%'>",
        "  <tr>",
        "\t<td valign='middle' align='center'>",
        "\t<table class='FunctionPanel' align='center'>",
        "\t <tr>",
        "\t  <td style='font-size:16px;padding-right:30px;padding-left:30px;line-height:150%;'>",
        "\t\t正在打开新窗口....<br>",
        "\t\t网址：" + EscapeHtml(link) + "\t  </td>",
        "\t </tr>",
        "\t</td>",
        "  </tr>",
        "</table>",
    };
    std::string body;
    for (const std::string& line : lines)
        body += line + kCrLf;
    return WrapPage(body);
}

std::string CBookHtmlCompiler::MakeFramePage(std::string_view link)
{
    const std::string lines[] = {
        "<table cellpadding='0' cellspacing='0' align='center' width='100%' height='100%'>",
        "  <tr>",
        "\t<td colspan='3'><iframe frameborder='0' width='100%' height='100%' src='" + EscapeHtml(link) +
            "'></iframe></td>",
        "  </tr>",
        "</table>",
        "<script language='JavaScript'>",
        "\tdocument.body.scroll = 'no';",
        "</script>",
    };
    std::string body;
    for (const std::string& line : lines)
        body += line + kCrLf;
    return WrapPage(body);
}

std::string CBookHtmlCompiler::MakeFileInfoPage(const std::string& fileName, double size, const std::string& comment,
                                                std::string_view link, const std::string& timeLastModified)
{
    const std::string name = fileName.empty() ? "&nbsp;" : EscapeHtml(fileName);
    const std::string sizeText = DoubleToString(size * 0.001, 2) + "KB";
    const std::string commentText = comment.empty() ? "&nbsp;" : EscapeHtml(comment);
    const std::string time = EscapeHtml(FormatFileTime(timeLastModified));
    return FillPlaceholders(m_fileInfoTemplate, {{"@Name@", name},
                                                 {"@Size@", sizeText},
                                                 {"@Comment@", commentText},
                                                 {"@Link@", EscapeHtml(link)},
                                                 {"@CreateTime@", time}});
}

std::string CBookHtmlCompiler::MakeChildrenListPage(int id, const std::vector<const CourseTreeRow*>& children)
{
    const std::string& tpl = m_childrenListTemplate;
    const size_t start = tpl.find("<%");
    if (start == std::string::npos)
        return {};
    const size_t end = tpl.find("%>", start + 2);
    if (end == std::string::npos)
        return {};
    const std::string block = tpl.substr(start, end + 2 - start);
    const std::string row = block.substr(2, block.size() - 4);

    std::string rows;
    for (const CourseTreeRow* entry : children) {
        const CourseTreeRow& child = *entry;
        const std::string icon = child.ChildCount > 0 ? "<img src='../Images/BookNodeIcon/iDefFolder.gif'>"
                                                      : "<img src='../Images/BookNodeIcon/iDefault.gif'>";
        const std::string link = FormatText("javascript:GotoNode(%d, %d)", id, child.Id);
        std::string down = "&nbsp;";
        if (!child.Path.empty() && child.Type != NodeContentLink && child.Type != NodeContentInSiteLink &&
            !IsBrowserFileType(GetPathExtension(child.Path, '\\')) && IsConfinedPath(child.Path))
            down = "<a href='" + EscapeHtml(ToLink(child.Path, true)) +
                   "'><img src='../Images/Download.gif' border='0'></a>";
        rows += FillPlaceholders(
            row, {{"@Icon@", icon}, {"@Link@", link}, {"@Title@", EscapeHtml(child.Title)}, {"@Down@", down}});
        rows += kCrLf;
    }
    return ReplaceAll(tpl, block, rows);
}

std::string CBookHtmlCompiler::MakeLoadNodePage(int id, const std::vector<const CourseTreeRow*>& children)
{
    // The titles go into script strings as character references only ("&#N;"): nothing in them
    // can end the string or the script, and the tree decodes them as text.
    std::string page = "<html>\r\n<head>\r\n<script language=\"javascript\">\r\n";
    long position = 0;
    for (const CourseTreeRow* entry : children) {
        const CourseTreeRow& child = *entry;
        const bool hasChildren = child.ChildCount > 0;
        page += FormatText("\tvar oNode = parent.newTreeNode(%d, \"%s\", %ld, %d, \"%s\", true, 1, true);\r\n",
                           child.Id, EncodeCharRefs(child.Title).c_str(), ++position, hasChildren ? 1 : 0,
                           hasChildren ? "iDefFolder.gif" : "iDefault.gif");
        page += FormatText("\tparent.GetTreeNodeObject(%d).AddChild( oNode );\r\n", id);
    }
    page += FormatText("\tparent.GetTreeNodeObject(%d).LoadEnd();\r\n", id);
    page += "</script>\r\n</head>\r\n<body></body>\r\n</html>";
    return page;
}

void CBookHtmlCompiler::FillCourseNames()
{
    const CourseInfo info = m_pParam->Project.GetCourseInfo();
    const fs::path leftMenu = ContentFolder() / "Leftmenu.htm";
    const std::string school = EncodeCharRefs(m_strSchoolName);
    const std::string course = EncodeCharRefs(info.Name);
    const std::string teacher = EncodeCharRefs(info.TeacherName);
    SavePage(leftMenu,
             FillPlaceholders(ReadTemplateText(leftMenu),
                              {{"%SchoolName%", school}, {"%CourseName%", course}, {"%TeacherName%", teacher}}));
    const fs::path index = m_work.Folder() / "Index.htm";
    SavePage(index, FillPlaceholders(ReadTemplateText(index), {{"%SchoolName%", EscapeHtml(m_strSchoolName)},
                                                               {"%CourseName%", EscapeHtml(info.Name)}}));
}

std::string CBookHtmlCompiler::EncodeCharRefs(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 6);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        i += DecodeUtf8At(text, i, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUtf16Ref(out, 0xD800 + (cp >> 10));
            AppendUtf16Ref(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUtf16Ref(out, cp);
        }
    }
    return out;
}

std::string CBookHtmlCompiler::FormatFileTime(const std::string& value)
{
    const std::time_t t = ParseBookTime(value);
    if (t == -1)
        return value;
    std::tm local{};
    localtime_r(&t, &local);
    return FormatText("%d-%d-%d %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

std::string CBookHtmlCompiler::FillPlaceholders(std::string_view text,
                                                std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [mark, value] : values) {
            if (!mark.empty() && text.compare(i, mark.size(), mark) == 0) {
                out += value;
                i += mark.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

fs::path CBookHtmlCompiler::TempLibFolder() const
{
    return GetTemplates().GetTempLibFolder(m_strTemplate);
}

void CBookHtmlCompiler::SavePage(const fs::path& path, std::string_view utf8)
{
    // Pages are output that a new run makes again, so they are not flushed to the disk one by one.
    // A page of an earlier run is replaced through a temporary and stays whole until the new one
    // is; a new page is written in place, as a copy writes a new file, and removed again when the
    // write fails. The page is written as it declares, as every page of a course is.
    const std::string bytes = PageBytesFromUtf8(utf8);
    const auto save = [&] {
        if (!WriteNewFile(path, bytes))
            File::WriteWholeFile(path, bytes, File::CAtomicFile::Flush::No);
    };
    try {
        save();
    } catch (const File::CFileException&) {
        File::CreateFolderPath(path.parent_path());
        save();
    }
}

std::string CBookHtmlCompiler::ReadTemplateText(const fs::path& path)
{
    return PageTextToUtf8(Tamrovel::ReadTextFileOrEmpty(path), true);
}

int ComposeHtmlCourseSite(const HtmlSiteJob& job, Win32::MFC::CThreadCallBackBasic* callback, std::string& errorText)
{
    HtmlSiteResult result = ComposeHtmlCourseSite(job, callback);
    errorText = std::move(result.ErrorText);
    return result.State;
}

HtmlSiteResult ComposeHtmlCourseSite(const HtmlSiteJob& job, Win32::MFC::CThreadCallBackBasic* callback)
{
    CBookHtmlCompiler compiler;
    return ComposeJob<HtmlSiteResult>(compiler, job, callback);
}
