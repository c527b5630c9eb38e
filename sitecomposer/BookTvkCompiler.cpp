#include "sitecomposer/BookTvkCompiler.h"

#include "sitecomposer/OutsideSectionFiles.h"

#include "bookstore/BookNode.h"
#include "bookstore/NodeContent.h"
#include "bookstore/XmlBookStore.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/FileUtil.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/MD5Digest.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

// A page section's own page in its folder.
constexpr std::string_view kPageName = "Content.htm";

// The copy's mark for pages and text files, counting the files it marks: a mark is part of its
// section's size. The section's page is kept as copied, mark and all, as the node's content is
// made from it.
class CCountedMarks : public File::CCopyPrefix {
public:
    bool Takes(std::string_view name) const override { return File::Utf8MarkPrefix().Takes(name); }
    std::string_view Prefix(std::string_view name, std::string_view bytes) const override
    {
        const std::string_view mark = File::Utf8MarkPrefix().Prefix(name, bytes);
        if (!mark.empty())
            ++m_marked;
        return mark;
    }
    void Written(std::string_view relative, std::string_view prefix, std::string_view bytes) const override
    {
        if (relative != kPageName)
            return;
        m_page.emplace(prefix);
        m_page->append(bytes);
    }
    size_t Marked() const { return m_marked; }
    std::optional<std::string> TakePage() { return std::exchange(m_page, std::nullopt); }

private:
    mutable std::atomic<size_t> m_marked{0};
    mutable std::optional<std::string> m_page;
};

constexpr const char* kNodeLinkPrefix = "../../Courseware/Book/";

// "res/" at pos opens an attribute value: "=" before it, then an optional quote.
bool StartsAttributeValue(std::string_view text, size_t pos)
{
    size_t j = pos;
    if (j > 0 && (text[j - 1] == '"' || text[j - 1] == '\''))
        --j;
    while (j > 0 && std::isspace(static_cast<unsigned char>(text[j - 1])))
        --j;
    return j > 0 && text[j - 1] == '=';
}

// The stored path after its first backslash; the whole path when it has none.
std::string AfterFirstComponent(std::string_view path)
{
    const size_t slash = path.find('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A course's section folder: "N" (or "n") and the section's Book Id.
bool IsSectionFolderName(std::string_view name)
{
    return name.size() > 1 && (name[0] == 'N' || name[0] == 'n') &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

CBookTvkCompiler::CBookTvkCompiler() = default;

CBookTvkCompiler::~CBookTvkCompiler()
{
    CloseCourseDatabase();
}

long CBookTvkCompiler::MakeNodeId(long bookId)
{
    const std::string digest = MD5HexOfBytes(std::to_string(bookId));
    return std::stol(digest.substr(0, 7), nullptr, 16);
}

std::string CBookTvkCompiler::ConvertPageText(std::string_view text, long nodeId)
{
    const std::string resource = kNodeLinkPrefix + std::to_string(nodeId) + "/res/";
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find("res/"); at != std::string_view::npos; at = text.find("res/", at + 4)) {
        if (!StartsAttributeValue(text, at))
            continue;
        out.append(text.substr(start, at - start));
        out.append(resource);
        start = at + 4;
    }
    out.append(text.substr(start));
    return ReplaceAll(out, "../Css/", "../../Courseware/Book/KTSkin/Book/Css/");
}

void CBookTvkCompiler::CollectInnerLinks(std::string_view pageText, InnerLinkMap& links)
{
    for (size_t start = pageText.find("../n"); start != std::string_view::npos && start > 0;) {
        const size_t quote = pageText.find('"', start);
        if (quote == std::string_view::npos)
            break;
        const std::string_view link = pageText.substr(start, quote - start);
        // Only a link into a section folder: "../n", the Book Id's digits, "/".
        const size_t slash = link.find('/', 4);
        const bool sectionLink = slash != std::string_view::npos && slash > 4 &&
                                 std::all_of(link.begin() + 4, link.begin() + static_cast<long>(slash),
                                             [](char c) { return c >= '0' && c <= '9'; });
        if (sectionLink)
            links[std::string(link)].clear();
        start = pageText.find("../n", quote + 1);
    }
}

void CBookTvkCompiler::DoWork()
{
    m_strErrorText.clear();
    if (IsCancelled())
        return;
    if (!m_pParam)
        throw CRunException("没有合成任务！");
    m_strTarget = m_pParam->TargetFolder;
    if (m_pParam->BookProject.empty())
        throw CRunException("无法读取课程工程文件！");
    if (!CCourseFolder::IsUsableFolderName(m_strTemplate))
        throw CRunException("网站模板名称“" + m_strTemplate + "”无效！");

    ShowStatus("正在拷贝课程网站文件到目标目录...");
    m_work.Prepare(m_strTarget);
    m_workFolder = m_work.Folder();
    m_resourceFolderText = (m_workFolder / "Data" / "Courseware" / "Book" / "").native();
    CopyEmptyPackage();
    if (IsCancelled())
        return;

    ShowStatus("正在合成内容...");
    OpenCourseDatabase();
    m_nSectionCount = m_tree->CountSections();
    m_nSectionsDone = 0;
    WriteNodeTree();
    CloseCourseDatabase();
    if (IsCancelled() || !m_problems.Empty())
        return;
    ShowProgress("", 100);
    CommitPackage();
}

void CBookTvkCompiler::CopyEmptyPackage()
{
    if (IsCancelled())
        return;
    const fs::path empty = m_emptyPackage.empty() ? CAppInfo::GetInstance().GetSysDataFolder() / "TVKEmptyData"
                                                  : m_emptyPackage;
    if (!File::IsFile(empty / "DataBase" / "Book" / "NodeList.xml"))
        throw CRunException("找不到空白的课堂数据包 " + (empty / "DataBase" / "Book" / "NodeList.xml").string() + " ！");
    const CSiteTemplates templates = GetTemplates();
    const fs::path eht = templates.GetPageFolder(m_strTemplate).parent_path().parent_path();
    const fs::path css = templates.GetSkinFolder(m_strTemplate) / "Css";
    if (!File::IsFolder(templates.GetTemplateFolder(m_strTemplate)))
        throw CRunException("找不到网站模板“" + m_strTemplate + "”的文件夹 " +
                            templates.GetTemplateFolder(m_strTemplate).string() + " ！");

    // Each tree is listed once: the listing gives the total and is what the copy walks.
    std::vector<std::pair<File::CListedFolder, fs::path>> copies;
    copies.emplace_back(File::CListedFolder(empty), m_workFolder / "Data");
    if (File::IsFolder(eht)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(eht)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && !entry.is_symlink() && !EqualsNoCase(name, "htm") && !File::IsHiddenName(name))
                copies.emplace_back(File::CListedFolder(entry.path()), m_workFolder / "KTSkin" / "Book" / name);
        }
    }
    if (File::IsFolder(css))
        copies.emplace_back(File::CListedFolder(css), m_workFolder / "KTSkin" / "Css");
    // Each section folder is listed here and copied straight into its node's resource folder when
    // the walk reaches its section: no copy beside the package, no move of each. The bar runs over
    // the bytes of all of it.
    m_sectionTrees.clear();
    m_sectionTreeBytes = 0;
    const fs::path nodeResource = CCourseFolder(m_pParam->BookProject).GetNodeResourceFolder();
    if (File::IsFolder(nodeResource)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(nodeResource)) {
            const std::string name = entry.path().filename().string();
            if (IsSectionFolderName(name) && entry.is_directory() && !entry.is_symlink()) {
                const auto tree = m_sectionTrees.emplace(name, File::CListedFolder(entry.path())).first;
                m_sectionTreeBytes += tree->second.Bytes();
            }
        }
    }
    m_dwTotalBytes = m_sectionTreeBytes;
    for (const auto& copy : copies)
        m_dwTotalBytes += copy.first.Bytes();
    m_dwDoneBytes = 0;
    for (const auto& [tree, to] : copies) {
        if (IsCancelled())
            return;
        File::CopyFolder(tree, to, true, this);
    }
}

void CBookTvkCompiler::OpenCourseDatabase()
{
    const CCourseFolder course(m_pParam->BookProject);
    m_tree = std::make_unique<CCourseTreeReader>(course.GetDatabasePath(), TitleCipher());
    try {
        m_tree->Open();
    } catch (const CRunException&) {
        CloseCourseDatabase();
        throw CRunException("对不起，无法打开数据库！");
    }
}

void CBookTvkCompiler::CloseCourseDatabase()
{
    m_tree.reset();
}

const File::CListedFolder* CBookTvkCompiler::SectionTree(int bookId) const
{
    for (const char* prefix : {"N", "n"}) {
        const auto it = m_sectionTrees.find(prefix + std::to_string(bookId));
        if (it != m_sectionTrees.end())
            return &it->second;
    }
    return nullptr;
}

size_t CBookTvkCompiler::CopySection(const File::CListedFolder& tree, const fs::path& resource, bool page,
                                     std::optional<std::string>& pageBytes)
{
    // A folder the empty package has for this node gives way to the section's; pages and text
    // files get their mark as they are copied.
    CCountedMarks marks;
    File::CopyFolderIntoNew(tree, resource, true, this, &marks, File::ExistingTarget::Replace);
    if (page) {
        pageBytes = marks.TakePage();
        // A page the copy did not read (none listed, or one beyond the bound) is read as it lies there.
        if (!pageBytes)
            pageBytes = File::ReadPageIfAny(resource / std::string(kPageName));
    }
    return marks.Marked();
}

fs::path CBookTvkCompiler::PackageResourceFolder(long nodeId) const
{
    return fs::path(m_resourceFolderText + std::to_string(nodeId));
}

long CBookTvkCompiler::SectionNodeId(long bookId) const
{
    const auto it = m_SectionNodeIds.find(bookId);
    return it == m_SectionNodeIds.end() ? 0 : it->second;
}

void CBookTvkCompiler::ShowSectionProgress()
{
    // The copies of the section folders move the bar by their bytes; sections without any are
    // counted instead.
    if (m_sectionTreeBytes == 0)
        ShowProgress("", m_nSectionCount > 0 ? static_cast<int>(std::min(m_nSectionsDone * 100 / m_nSectionCount, 100L))
                                             : 0);
    ++m_nSectionsDone;
}

void CBookTvkCompiler::WriteNodeTree()
{
    CXmlBookStore store;
    try {
        store.Open(m_workFolder / "Data" / "DataBase" / "Book", m_workFolder / "Data" / "Courseware" / "Book");
    } catch (const CRunException& e) {
        throw CRunException(std::string("打开目标数据库出错! ") + e.what());
    }
    // The package moves into place only when whole: its files need no flush one by one, and the
    // node list is written once at the end.
    store.SetDeferredSave(true);
    store.SetFlushMode(File::CAtomicFile::Flush::No);
    store.SetWritesInPlace(true);
    store.UseIdIndex(true);
    store.OnIdChanged = [this](long oldId, long newId) {
        for (auto& entry : m_SectionNodeIds) {
            if (entry.second == oldId)
                entry.second = newId;
        }
    };
    if (!store.SelectNodeById(0))
        throw CRunException("打开目标数据库出错! 空白数据包的节点列表中没有编号为 0 的根节点。");

    const CSqliteTransaction reading = m_tree->Reading();
    m_rows.clear();
    m_pageLinks.clear();
    ComposeProblems problems;
    for (CourseTreeRow& row : m_tree->GetSections()) {
        if (!row.TitleIsText)
            problems.UndecipheredTitles.emplace_back(row.Id, row.Title);
        const int id = row.Id;
        m_rows.emplace(id, std::move(row));
    }
    ReportProblems(problems);
    // The tree is walked from the rows read once, not with a query for each section.
    m_children.clear();
    for (const auto& [id, row] : m_rows)
        m_children[row.ParentId].push_back(id);
    for (auto& [parentId, ids] : m_children) {
        std::sort(ids.begin(), ids.end(), [this](int a, int b) {
            const int indexA = m_rows.at(a).Index;
            const int indexB = m_rows.at(b).Index;
            return indexA != indexB ? indexA < indexB : a < b;
        });
    }

    AppendSections(store, CBookDatabase::RootId);
    if (IsCancelled())
        return;
    WriteInSiteLinkSections(store);
    if (IsCancelled())
        return;
    RewriteInnerLinks(store);
    store.Close();
    m_dwTotalBytes = 0;
}

void CBookTvkCompiler::AppendSections(CXmlBookStore& store, int bookParentId)
{
    // Depth first, each section before its children, siblings in their order; a row reached
    // twice (a damaged tree) gets one node.
    std::vector<std::pair<int, int>> pending;
    const auto pushChildren = [&](int parentId) {
        const auto children = m_children.find(parentId);
        if (children == m_children.end())
            return;
        for (auto it = children->second.rbegin(); it != children->second.rend(); ++it)
            pending.emplace_back(parentId, *it);
    };
    m_reached.clear();
    pushChildren(bookParentId);
    while (!pending.empty()) {
        const auto [parentId, id] = pending.back();
        pending.pop_back();
        if (IsCancelled())
            return;
        if (!m_reached.insert(id).second)
            continue;
        const CourseTreeRow& row = m_rows.at(id);
        const long parentNodeId = parentId == bookParentId ? 0 : SectionNodeId(parentId);
        CBookNode parent;
        if (!parent.Open(&store, &parentNodeId))
            throw CRunException(FormatText("节点列表中找不到编号为 %ld 的节点！", parentNodeId));
        CBookNode node;
        // Id 0 is the root's: a section whose digest gives 0 gets a fresh Id instead of moving the root.
        if (const long id = MakeNodeId(row.Id); id != 0)
            node.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(id)));
        node.SetAttribute("Title", CXmlValue::Text(row.Title));
        parent.AppendChild(node);
        m_SectionNodeIds[row.Id] = node.GetId();
        if (row.Type != NodeContentInSiteLink)
            WriteSectionContent(row, node);
        pushChildren(row.Id);
    }
}

void CBookTvkCompiler::WriteInSiteLinkSections(CXmlBookStore& store)
{
    // After the walk, so that every section a link names already has its node.
    std::vector<int> ids;
    for (const auto& [id, row] : m_rows) {
        if (row.Type == NodeContentInSiteLink && m_reached.count(id))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (const int id : ids) {
        if (IsCancelled())
            return;
        const long nodeId = SectionNodeId(id);
        CBookNode node;
        if (node.Open(&store, &nodeId))
            WriteSectionContent(m_rows.at(id), node);
    }
}

void CBookTvkCompiler::WriteSectionContent(const CourseTreeRow& row, CBookNode& node)
{
    ShowSectionProgress();
    // A path or link the site would refuse goes into no node either, nor a section whose files
    // lie behind a link or whose page is beyond the bound; the run then ends as failed.
    const bool pathWritten = row.Type == NodeContentFile || row.Type == NodeContentSite ||
                             row.Type == NodeContentCourseware || row.Type == NodeContentLink ||
                             row.Type == NodeContentInSiteLink;
    if ((pathWritten && !row.PathIsNull && !AcceptSectionPath(row)) || !AcceptSectionFiles(row))
        return;
    CopiedSection copied;
    if (!CopySectionFiles(row, node.GetId(), copied))
        return;
    WriteNodeContent(row, node, copied);
    // A row whose time is empty or unreadable is taken as changed now: every node carries a time,
    // by which the synchronisation tells whether the server's copy is older.
    std::time_t modified = ParseBookTime(row.TimeLastModified);
    if (modified == -1)
        modified = std::time(nullptr);
    node.SetAttribute("TimeLastModified", CXmlValue::Int(static_cast<int32_t>(modified)));
    node.Save();
}

bool CBookTvkCompiler::CopySectionFiles(const CourseTreeRow& row, long nodeId, CopiedSection& copied)
{
    const fs::path resource = PackageResourceFolder(nodeId);
    // A page's folder is copied even when empty, another section's only when it holds something.
    // Pages and text files changed outside the suite since they came in read right too; a mark is
    // part of its file's size.
    const File::CListedFolder* tree = SectionTree(row.Id);
    size_t marked = 0;
    if (tree && (row.Type == NodeContentPage || !tree->CopiesNothing())) {
        marked = CopySection(*tree, resource, row.Type == NodeContentPage, copied.page);
        if (IsCancelled())
            return false;
    }
    copied.size = tree ? static_cast<double>(tree->Bytes() + marked * kUtf8Mark.size()) : -1.0;
    copied.content = AfterFirstComponent(row.Path);
    if (!IsOutsideSection(row))
        return true;
    try {
        const uint64_t bytes = CopyOutsideSection(row, resource, copied.content);
        copied.size = std::max(copied.size, 0.0) + static_cast<double>(bytes);
    } catch (const CRunException& e) {
        ReportLostSection(row.Id, "栏目【" + row.Title + "】的内容没有合成：" + e.Message() + "。");
        return false;
    }
    return !IsCancelled();
}

bool CBookTvkCompiler::IsOutsideSection(const CourseTreeRow& row)
{
    if (row.PathIsNull ||
        (row.Type != NodeContentFile && row.Type != NodeContentSite && row.Type != NodeContentCourseware))
        return false;
    const std::string_view folder = std::string_view(row.Path).substr(0, row.Path.find_first_of("/\\"));
    return !EqualsNoCase(folder, "N" + std::to_string(row.Id));
}

uint64_t CBookTvkCompiler::CopyOutsideSection(const CourseTreeRow& row, const fs::path& resource, std::string& content)
{
    // The files go below the node's folder as they lie below the folder the path names first, so
    // that the page's links between them hold; the node's content is the section's file there.
    const OutsideSectionFiles files = CollectOutsideSectionFiles(NodeResourceFolder(), row.Path);
    uint64_t bytes = 0;
    for (const std::string& file : files.Files) {
        if (IsCancelled())
            return bytes;
        const fs::path to = resource / file;
        File::CreateFolderPath(to.parent_path());
        File::CopyOneFile(files.Root / file, to, true);
        std::error_code ec;
        bytes += fs::file_size(to, ec);
    }
    content = files.Start;
    std::replace(content.begin(), content.end(), '/', '\\');
    return bytes;
}

void CBookTvkCompiler::WriteNodeContent(const CourseTreeRow& row, CBookNode& node, CopiedSection& copied)
{
    const long nodeId = node.GetId();
    const bool newWindow = row.OpenType != OpenInContentPane;
    const std::string windowSize = row.OpenType == OpenInScreenSizeWindow ? "Maximized" : "";
    const auto write = [&](CNodeContent&& content) {
        node.SetContent(content);
        node.SetWindow(newWindow, windowSize);
    };
    switch (row.Type) {
    case NodeContentPage: {
        const std::string page = PageTextToUtf8(copied.page ? TextOfFileBytes(*copied.page) : std::string(), true);
        InnerLinkMap links;
        CollectInnerLinks(page, links);
        if (!links.empty())
            m_pageLinks[row.Id] = std::move(links);
        // The node was just appended: it has no content file to remove first, and its resource
        // folder holds just the section's files, whose bytes the listing counted.
        write(CPageContent(ConvertPageText(page, nodeId), std::max(copied.size, 0.0)));
        break;
    }
    case NodeContentFile:
    case NodeContentSite:
    case NodeContentCourseware:
        write(CFixedContent(1, copied.size, copied.content));
        break;
    case NodeContentLink:
        write(CUrlContent(row.Path));
        break;
    case NodeContentVideo:
        WriteVideoNode(row, node, copied.size, write);
        break;
    case NodeContentInSiteLink:
        WriteInSiteLinkNode(row, node, newWindow, windowSize);
        break;
    default:
        break;
    }
}

void CBookTvkCompiler::WriteVideoNode(const CourseTreeRow& row, CBookNode& node, double size,
                                      const std::function<void(CNodeContent&&)>& write)
{
    const std::string name = GetLastComponent(row.Path, '\\');
    try {
        if (!CCourseFolder::IsUsableFolderName(name))
            throw CRunException("视频文件夹名称“" + name + "”无效！");
        ComposeVideoNode(PackageResourceFolder(node.GetId()) / name / "Template.prj");
    } catch (const CRunException& e) {
        ReportLostSection(row.Id,
                          FormatText("对节点【%s】进行视频合成时出现错误. 错误信息为: %s", row.Title.c_str(), e.what()));
        return;
    }
    write(CFixedContent(4, size, name + "\\index.htm"));
}

void CBookTvkCompiler::WriteInSiteLinkNode(const CourseTreeRow& row, CBookNode& node, bool newWindow,
                                           const std::string& windowSize)
{
    if (row.Path.empty() || (row.Path[0] != 'n' && row.Path[0] != 'N'))
        return;
    const long target = LeadingLong(std::string_view(row.Path).substr(1, row.Path.find('\\') - 1));
    std::string text = row.Path.find('\\') == std::string::npos ? "" : AfterFirstComponent(row.Path);
    std::replace(text.begin(), text.end(), '\\', '/');
    CFixedContent content(6, 0.0, text);
    node.SetContent(content);
    node.SetAttribute("ContentNodeId", CXmlValue::Text(std::to_string(SectionNodeId(target))));
    node.SetWindow(newWindow, windowSize);
}

void CBookTvkCompiler::RewriteInnerLinks(CXmlBookStore& store)
{
    // The links were collected from the course pages as the walk read them; a page the walk did
    // not reach has no node and no entry.
    for (auto& [id, links] : m_pageLinks) {
        if (IsCancelled())
            return;
        MapInnerLinks(links);
        WriteNodeXml(store, SectionNodeId(id), links);
    }
}

void CBookTvkCompiler::MapInnerLinks(InnerLinkMap& links)
{
    for (auto& [link, target] : links) {
        const size_t slash = link.find('/', 4);
        const long oldId = LeadingLong(std::string_view(link).substr(4, slash - 4));
        const std::string rest = link.substr(slash + 1);
        const long newId = SectionNodeId(oldId);
        if (GetBookType(oldId) == NodeContentPage && EqualsNoCase(rest, "content.htm"))
            target = FormatText("ViewInnerHtml.asp?NodeId=%ld", newId);
        else if (GetBookType(oldId) == NodeContentPage && StartsWithNoCase(rest, "content.htm#"))
            target = FormatText("ViewInnerHtml.asp?NodeId=%ld", newId) + rest.substr(11);
        else
            target = kNodeLinkPrefix + std::to_string(newId) + "/" + rest;
    }
}

long CBookTvkCompiler::GetBookType(long bookId) const
{
    const auto it = m_rows.find(static_cast<int>(bookId));
    return it == m_rows.end() ? -1 : it->second.Type;
}

void CBookTvkCompiler::WriteNodeXml(CXmlBookStore& store, long nodeId, const InnerLinkMap& links)
{
    CBookNode node;
    if (!node.Open(&store, &nodeId))
        return;
    // A document that cannot be read throws here, so it is never written back empty.
    std::string text = node.GetContent();
    for (const auto& [link, target] : links)
        text = ReplaceAll(text, link, target);
    node.SetContentText(std::move(text));
    node.SetAttribute("InnerLinkCount", CXmlValue::Int(static_cast<int32_t>(links.size())));
    node.WriteAttributes();
    node.Touch();
}

void CBookTvkCompiler::CommitPackage()
{
    if (IsCancelled())
        return;
    // A package keeps what earlier compositions (and the classroom) put into it, but no link and
    // no stray file a sync would send.
    CommitWork(CComposingFolder::Keep::PackageFiles);
    m_workFolder.clear();
}

void CBookTvkCompiler::DiscardWork()
{
    CloseCourseDatabase();
    DiscardWorkFolder();
    m_workFolder.clear();
    // Nothing of a failed run reaches the target: the teacher must not take it for a package.
    if (!m_strErrorText.empty() && m_strErrorText.back() != '\n')
        m_strErrorText += "\r\n";
    AddMessage("数据包没有写入，目标文件夹 " + m_strTarget.string() + " 保持原样。");
}

ClassroomPackageResult ComposeClassroomPackage(const ClassroomPackageJob& job, Win32::MFC::CThreadCallBackBasic* callback)
{
    CBookTvkCompiler compiler;
    if (!job.EmptyPackageFolder.empty())
        compiler.SetEmptyPackageFolder(job.EmptyPackageFolder);
    return ComposeJob<ClassroomPackageResult>(compiler, job, callback);
}
