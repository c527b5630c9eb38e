#include "sitecomposer/BookHtmlCompiler.h"

#include "sitecomposer/ResolveLinkPath.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/FileUtil.h"
#include "coursestore/PageUtil.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <algorithm>
#include <fstream>
#include <ctime>
#include <system_error>
#include <unordered_set>
#include <vector>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

constexpr long kRootId = 3;
constexpr const char* kCrLf = "\r\n";

struct ChildRow {
    long Id = 0;
    std::string Title;
    int Type = -1;
    bool PathIsNull = true;
    std::string Path;
};

// A stored path as the link of a page, "\" read as "/". The quotes would end the page's quoted
// attribute or script text; in a file of the section folders "%" and "#" are part of the name,
// not an escape or an anchor. An outside or in-site link keeps its own escapes and anchor.
std::string ToLink(std::string_view storedPath, bool sectionFile)
{
    std::string link;
    link.reserve(storedPath.size());
    for (const char c : storedPath) {
        if (c == '\\')
            link += '/';
        else if (c == '\'')
            link += "%27";
        else if (c == '"')
            link += "%22";
        else if (sectionFile && c == '%')
            link += "%25";
        else if (sectionFile && c == '#')
            link += "%23";
        else
            link += c;
    }
    return link;
}

// A site template is named by one folder of the template library.
bool IsTemplateName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// A stored section path that is a file of the site: relative and inside the section folders.
bool IsConfinedPath(std::string_view stored)
{
    if (stored.empty())
        return false;
    try {
        CheckRelativePath(stored);
        return true;
    } catch (const CRunException&) {
        return false;
    }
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

    ShowStatus("正在拷贝课程网站文件到目标目录...");
    CopySiteFiles();
    ResetSiteDatabaseAttributes();

    if (IsCancelled())
        return;
    ShowStatus("正在合成内容...");
    OpenSiteDatabase();
    m_nNodeCount = CountNodes();
    m_nNodesDone = 0;
    PrepareNodes();

    if (IsCancelled())
        return;
    ShowStatus("正在转换为HTML格式...");
    m_nNodesDone = 0;
    WriteNodePages(kRootId);
    CloseSiteDatabase();

    if (IsCancelled())
        return;
    FillCourseNames();

    if (IsCancelled())
        return;
    std::error_code ec;
    fs::remove(SiteDatabasePath(), ec);
    ShowProgress("", 100);
}

void CBookHtmlCompiler::DiscardWork()
{
    CloseSiteDatabase();
    if (m_strTarget.empty() || TargetHoldsCourseDatabase())
        return;
    std::error_code ec;
    fs::remove(SiteDatabasePath(), ec);
    fs::remove(m_strTarget / (std::string(SiteDatabaseName) + "-journal"), ec);
}

void CBookHtmlCompiler::CopySiteFiles()
{
    if (IsCancelled())
        return;
    if (m_pParam->BookProject.empty())
        throw CRunException("无法读取课程工程文件！");
    if (TargetHoldsCourseDatabase())
        throw CRunException("目标文件夹 " + m_strTarget.string() + " 存放着课程数据库，请您另选目标文件夹！");
    if (!IsTemplateName(m_strTemplate))
        throw CRunException("网站模板名称“" + m_strTemplate + "”无效！");
    const CCourseFolder course(m_pParam->BookProject);
    const fs::path nodeResource = course.GetNodeResourceFolder();
    const fs::path database = course.GetDatabasePath();
    const fs::path skin = CSiteTemplates(GetTemplatesFolder()).GetSkinFolder(m_strTemplate);
    if (!File::IsFolder(skin))
        throw CRunException("找不到网站模板“" + m_strTemplate + "”的文件夹 " + skin.string() + " ！");
    if (!File::IsFile(database))
        throw CRunException("找不到课程数据库 " + database.string() + " ！");

    // The total counts every byte the copy passes to OnFile, so the bar ends at 100.
    m_dwTotalBytes = static_cast<uint64_t>(File::GetFolderSize(skin)) + fs::file_size(database) +
                     static_cast<uint64_t>(File::GetFolderSize(nodeResource));
    m_dwDoneBytes = 0;

    if (IsCancelled())
        return;
    File::CopyFolder(skin, m_strTarget, true, this);

    // One copy of the section folders into Content; OnFile and OnFolder leave out what stays.
    if (IsCancelled())
        return;
    m_nodeResource = nodeResource;
    try {
        File::CopyFolder(nodeResource, ContentFolder(), true, this);
    } catch (...) {
        m_nodeResource.clear();
        throw;
    }
    m_nodeResource.clear();
    if (IsCancelled())
        return;
    File::CopyOneFile(database, SiteDatabasePath(), true);
    OnFile(SiteDatabasePath());
    m_dwTotalBytes = 0;
}

bool CBookHtmlCompiler::OnFile(const fs::path& path)
{
    if (!m_nodeResource.empty() && path.parent_path() == m_nodeResource) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        m_dwDoneBytes += ec ? 0 : size;
        return false;
    }
    return CBookCompiler::OnFile(path);
}

bool CBookHtmlCompiler::OnFolder(const fs::path& path)
{
    if (!m_nodeResource.empty() && path.parent_path() == m_nodeResource &&
        EqualsNoCase(path.filename().string(), "htm")) {
        m_dwDoneBytes += static_cast<uint64_t>(File::GetFolderSizeNoThrow(path));
        return false;
    }
    return true;
}

bool CBookHtmlCompiler::TargetHoldsCourseDatabase() const
{
    if (!m_pParam || m_pParam->BookProject.empty())
        return false;
    std::error_code ec;
    return fs::equivalent(CCourseFolder(m_pParam->BookProject).GetDatabasePath(), SiteDatabasePath(), ec);
}

void CBookHtmlCompiler::ResetSiteDatabaseAttributes()
{
    File::ResetAttributes(SiteDatabasePath());
}

void CBookHtmlCompiler::OpenSiteDatabase()
{
    try {
        m_pConnection.Open(SiteDatabasePath());
        m_pConnection.Prepare("SELECT COUNT(*) FROM Book").Step();
    } catch (...) {
        CloseSiteDatabase();
        throw CRunException("对不起，无法打开数据库！");
    }
}

void CBookHtmlCompiler::CloseSiteDatabase()
{
    m_pConnection.Close();
}

long CBookHtmlCompiler::CountNodes()
{
    auto st = m_pConnection.Prepare("SELECT COUNT(*) AS NodeCount FROM Book WHERE Id > ?1");
    st.Bind(1, static_cast<int64_t>(kRootId));
    return st.Step() ? static_cast<long>(st.ColumnInt64(0)) : 0;
}

void CBookHtmlCompiler::PrepareNodes()
{
    struct Row {
        long Id;
        std::string Title;
        int Type;
        std::string Path;
        bool PathIsNull;
    };
    std::vector<Row> rows;
    {
        auto st = m_pConnection.Prepare("SELECT Id, Title, Type, Path FROM Book WHERE Id > ?1 ORDER BY Id ASC");
        st.Bind(1, static_cast<int64_t>(kRootId));
        while (st.Step())
            rows.push_back({static_cast<long>(st.ColumnInt64(0)), st.ColumnText(1), st.ColumnInt(2), st.ColumnText(3),
                            st.IsNull(3)});
    }

    CSqliteTransaction transaction(m_pConnection);
    for (const Row& row : rows) {
        const std::string plain = DecryptTitle(row.Title);
        ShowProgress("正在处理节点 " + plain, m_nNodeCount > 0 ? static_cast<int>(m_nNodesDone * 100 / m_nNodeCount) : 0);
        ++m_nNodesDone;

        std::string path = row.Path;
        if (row.Type == NodeContentVideo && !row.PathIsNull) {
            try {
                const fs::path folder = ResolveLinkInside(ContentFolder(), ContentFolder() / "test.txt", row.Path);
                ComposeVideoNode(folder / "Template.prj");
                path = RemoveSeparator(row.Path, '\\') + "\\index.htm";
            } catch (const CRunException& e) {
                AddMessage(FormatText("对节点【%s】进行视频合成时出现错误. 错误信息为: %s", plain.c_str(), e.what()));
            }
        }
        auto update = m_pConnection.Prepare("UPDATE Book SET Title = ?1, Path = ?2 WHERE Id = ?3");
        update.Bind(1, plain);
        if (row.PathIsNull)
            update.BindNull(2);
        else
            update.Bind(2, path);
        update.Bind(3, static_cast<int64_t>(row.Id));
        update.Execute();
        if (IsCancelled())
            break;
    }
    transaction.Commit();
}

void CBookHtmlCompiler::WriteNodePages(long rootId)
{
    // Depth first, a section's pages before its children's; a row reached twice (a damaged tree)
    // is written once.
    // One transaction over all the page queries: SQLite takes and checks its file lock once
    // instead of once a query.
    CSqliteTransaction reading(m_pConnection);
    std::unordered_set<long> seen;
    std::vector<long> pending{rootId};
    while (!pending.empty()) {
        const long id = pending.back();
        pending.pop_back();
        if (IsCancelled())
            return;
        if (!seen.insert(id).second)
            continue;
        if (CountChildren(id) <= 0) {
            SavePage(ContentFolder() / FormatText("ViewContent%ld.htm", id), MakeContentPage(id));
            continue;
        }
        ShowProgress("", m_nNodeCount > 0 ? static_cast<int>(std::min(m_nNodesDone * 100 / m_nNodeCount, 100L)) : 0);
        ++m_nNodesDone;
        const std::string page = GetNodeType(id) == NodeContentNone ? MakeChildrenListPage(id) : MakeContentPage(id);
        SavePage(ContentFolder() / FormatText("ViewContent%ld.htm", id), page);
        SavePage(ContentFolder() / FormatText("LoadNode%ld.htm", id), MakeLoadNodePage(id));

        std::vector<long> children;
        auto st = m_pConnection.Prepare("SELECT Id FROM Book WHERE ParentId = ?1 ORDER BY [Index] ASC, Id ASC");
        st.Bind(1, static_cast<int64_t>(id));
        while (st.Step())
            children.push_back(static_cast<long>(st.ColumnInt64(0)));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    reading.Commit();
}

long CBookHtmlCompiler::CountChildren(long id)
{
    auto st = m_pConnection.Prepare("SELECT COUNT(*) AS ChildrenCount FROM Book WHERE ParentId = ?1");
    st.Bind(1, static_cast<int64_t>(id));
    return st.Step() ? static_cast<long>(st.ColumnInt64(0)) : 0;
}

int CBookHtmlCompiler::GetNodeType(long id)
{
    auto st = m_pConnection.Prepare("SELECT Type From Book WHERE Id = ?1");
    st.Bind(1, static_cast<int64_t>(id));
    return st.Step() ? st.ColumnInt(0) : -1;
}

std::string CBookHtmlCompiler::MakeContentPage(long id)
{
    auto st = m_pConnection.Prepare(
        "SELECT Title, Type, Path, OpenType, Size, FileName, Comment, TimeLastModified FROM Book WHERE Id = ?1");
    st.Bind(1, static_cast<int64_t>(id));
    if (!st.Step())
        throw CRunException(FormatText("找不到节点 %ld ！", id));
    const std::string title = st.ColumnText(0);
    const int type = st.IsNull(1) ? -1 : st.ColumnInt(1);
    const bool pathIsNull = st.IsNull(2);
    const std::string path = st.ColumnText(2);
    const int openType = st.ColumnInt(3);
    const double size = st.ColumnDouble(4);
    const std::string fileName = st.ColumnText(5);
    const std::string comment = st.ColumnText(6);
    const std::string time = st.ColumnText(7);

    bool noContent = type == NodeContentNone || pathIsNull;
    if (!noContent && type != NodeContentLink && !IsConfinedPath(path)) {
        AddMessage("栏目【" + title + "】的路径 " + path + " 不在课程文件夹之内，已拒绝。");
        noContent = true;
    }
    if (noContent) {
        return WrapPage(
            "<br><br><br><center><div style='width:250px;height:320px;background-color:#e1e1e1;border-style:groove' "
            "align='center'><br><br><img src='../Images/Sorry.jpg'><br><br><font "
            "style='{font-size:16px;font-family:courier}'>栏目【" +
            title + "】暂无内容！</font></div></center>");
    }
    const std::string link = ToLink(path, type != NodeContentLink && type != NodeContentInSiteLink);
    if (openType != OpenInContentPane)
        return MakeNewWindowPage(openType, link);
    if (type == NodeContentLink || type == NodeContentInSiteLink || IsBrowserFileType(GetPathExtension(link, '/')))
        return MakeFramePage(link);
    return MakeFileInfoPage(fileName, size, comment, link, time);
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
    const std::string l(link);
    std::string call;
    if (openType == OpenInScreenSizeWindow)
        call = "window.open('" + l +
               "', null, 'fullscreen=0, left=0, top=0, width=' + screen.availWidth + ', height=' + screen.availHeight);";
    else if (openType == OpenFullScreen)
        call = "window.open('" + l +
               "', null , 'fullscreen=1,directories=1,location=1,menubar=1,resizable=1,scrollbars=1,status=1,"
               "titlebar=1,toolbar=1');";
    else
        call = "window.open('" + l + "')";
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
        "\t\t网址：" + l + "\t  </td>",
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
        "\t<td colspan='3'><iframe frameborder='0' width='100%' height='100%' src='" + std::string(link) +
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
    const std::string name = fileName.empty() ? "&nbsp;" : fileName;
    const std::string sizeText = DoubleToString(size * 0.001, 2) + "KB";
    const std::string commentText = comment.empty() ? "&nbsp;" : comment;
    const std::string time = FormatFileTime(timeLastModified);
    const std::string text = ReadTemplateText(TempLibFolder() / "FileInfo.htm");
    return FillPlaceholders(text, {{"@Name@", name},
                                   {"@Size@", sizeText},
                                   {"@Comment@", commentText},
                                   {"@Link@", link},
                                   {"@CreateTime@", time}});
}

std::string CBookHtmlCompiler::MakeChildrenListPage(long id)
{
    const std::string tpl = ReadTemplateText(TempLibFolder() / "ChildrenList.htm");
    const size_t start = tpl.find("<%");
    if (start == std::string::npos)
        return {};
    const size_t end = tpl.find("%>", start + 2);
    if (end == std::string::npos)
        return {};
    const std::string block = tpl.substr(start, end + 2 - start);
    const std::string row = block.substr(2, block.size() - 4);

    std::vector<ChildRow> children;
    {
        auto st = m_pConnection.Prepare(
            "SELECT Id, Title, Type, Path FROM Book WHERE ParentId = ?1 ORDER BY [Index] ASC, Id ASC");
        st.Bind(1, static_cast<int64_t>(id));
        while (st.Step())
            children.push_back({static_cast<long>(st.ColumnInt64(0)), st.ColumnText(1),
                                st.IsNull(2) ? -1 : st.ColumnInt(2), st.IsNull(3), st.ColumnText(3)});
    }
    std::string rows;
    for (const ChildRow& child : children) {
        const std::string icon = CountChildren(child.Id) > 0 ? "<img src='../Images/BookNodeIcon/iDefFolder.gif'>"
                                                             : "<img src='../Images/BookNodeIcon/iDefault.gif'>";
        const std::string link = FormatText("javascript:GotoNode(%ld, %ld)", id, child.Id);
        std::string down = "&nbsp;";
        if (!child.Path.empty() && child.Type != NodeContentLink && child.Type != NodeContentInSiteLink &&
            !IsBrowserFileType(GetPathExtension(child.Path, '\\')) && IsConfinedPath(child.Path))
            down = "<a href='" + ToLink(child.Path, true) + "'><img src='../Images/Download.gif' border='0'></a>";
        rows += FillPlaceholders(row, {{"@Icon@", icon}, {"@Link@", link}, {"@Title@", child.Title}, {"@Down@", down}});
        rows += kCrLf;
    }
    return ReplaceAll(tpl, block, rows);
}

std::string CBookHtmlCompiler::MakeLoadNodePage(long id)
{
    std::vector<std::pair<long, std::string>> children;
    {
        auto st = m_pConnection.Prepare("SELECT Id, Title FROM Book WHERE ParentId = ?1 ORDER BY [Index] ASC, Id ASC");
        st.Bind(1, static_cast<int64_t>(id));
        while (st.Step())
            children.emplace_back(static_cast<long>(st.ColumnInt64(0)), st.ColumnText(1));
    }
    std::string page = "<html>\r\n<head>\r\n<script language=\"javascript\">\r\n";
    long position = 0;
    for (const auto& [childId, title] : children) {
        const bool hasChildren = CountChildren(childId) > 0;
        page += FormatText("\tvar oNode = parent.newTreeNode(%ld, \"%s\", %ld, %d, \"%s\", true, 1, true);\r\n", childId,
                           EncodeCharRefs(title).c_str(), ++position, hasChildren ? 1 : 0,
                           hasChildren ? "iDefFolder.gif" : "iDefault.gif");
        page += FormatText("\tparent.GetTreeNodeObject(%ld).AddChild( oNode );\r\n", id);
    }
    page += FormatText("\tparent.GetTreeNodeObject(%ld).LoadEnd();\r\n", id);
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
    SavePage(leftMenu, FillPlaceholders(ReadTemplateText(leftMenu), {{"%SchoolName%", school},
                                                                     {"%CourseName%", course},
                                                                     {"%TeacherName%", teacher}}));
    const fs::path index = m_strTarget / "Index.htm";
    SavePage(index, FillPlaceholders(ReadTemplateText(index),
                                     {{"%SchoolName%", m_strSchoolName}, {"%CourseName%", info.Name}}));
}

std::string CBookHtmlCompiler::EncodeCharRefs(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 6);
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += len;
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

std::string CBookHtmlCompiler::FillPlaceholders(
    std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values)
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
    return CSiteTemplates(GetTemplatesFolder()).GetTempLibFolder(m_strTemplate);
}

void CBookHtmlCompiler::SavePage(const fs::path& path, std::string_view utf8)
{
    // Pages are output that a new run makes again, so they are not flushed to the disk one by one;
    // a page still appears whole or not at all (written beside, then renamed).
    const std::string bytes = ToCp936CharRefs(utf8);
    const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            File::CreateFolderPath(path.parent_path());
            out.open(temp, std::ios::binary | std::ios::trunc);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            throw File::CFileException("无法写入文件 %s ！", path.c_str());
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw File::CFileException("无法写入文件 %s ！", path.c_str());
    }
}

std::string CBookHtmlCompiler::ReadTemplateText(const fs::path& path)
{
    return FromCp936(Tamrovel::ReadTextFileOrEmpty(path));
}

int ComposeHtmlCourseSite(const HtmlSiteJob& job, Win32::MFC::CThreadCallBackBasic* callback, std::string& errorText)
{
    BookCompileParam param;
    param.Project.SetFileName(job.Project);
    if (param.Project.Read())
        param.BookProject = job.Project;
    param.TargetFolder = job.Target;
    CBookHtmlCompiler compiler;
    compiler.SetSchoolInfo(job.Province, job.SchoolName);
    compiler.SetTemplateName(param.Project.GetTemplateName());
    if (!job.TemplatesFolder.empty())
        compiler.SetTemplatesFolder(job.TemplatesFolder);
    compiler.SetCompileParam(&param);
    const int state = compiler.Compose(callback);
    errorText = compiler.GetErrorText();
    return state;
}
