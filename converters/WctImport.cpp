/*
 * Imports a WebCT export into an existing course. Import first resets the counters, then picks the
 * export's content folder and chooses where its copy goes. Inside one database batch it adds a
 * section for each manifest item, recursively below RootId, and gives web-content items a path
 * below WebCT/. Only after the batch commits is the content folder copied. The import folder must
 * be chosen before items are linked, because each stored path includes m_strImportFolder. A throw
 * before the commit leaves nothing copied. m_nDone and m_nTotal drive Step's percentage, and
 * m_problems collects the lines that ResultText appends.
 */
#include "converters/WctImport.h"

#include "coursestore/CourseDatabaseCheck.h"
#include "converters/LegacyFolder.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

namespace fs = std::filesystem;
using Tamrovel::CRunException;

namespace {

// The HRESULT E_FAIL as a long, given to CCOMException when the manifest cannot be read.
constexpr long E_FAIL_CODE = static_cast<long>(0x80004005L);

bool IsElement(xmlNode* node, const char* name)
{
    // libxml keeps the local name in node->name, so an element with a namespace prefix still
    // matches by its local name.
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Element children only: whitespace text, comments and processing instructions are passed over.
std::vector<xmlNode*> ChildElements(xmlNode* parent, const char* name = nullptr)
{
    std::vector<xmlNode*> children;
    if (!parent)
        return children;
    for (xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (!name || IsElement(child, name)))
            children.push_back(child);
    return children;
}

// Text and CDATA below the node; entity references are never expanded.
void AppendText(xmlNode* node, std::string& text)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char*>(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            AppendText(child, text);
    }
}

std::string Trimmed(std::string text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // Cuts spaces, tabs and line ends from both ends: "  a b \n" gives "a b", and all blanks give
    // "".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string ItemTitle(xmlNode* item)
{
    // Only the first title element counts, including the text of elements nested in it; an item
    // without one gets "".
    const auto titles = ChildElements(item, "title");
    std::string text;
    if (!titles.empty())
        AppendText(titles.front(), text);
    return Trimmed(text);
}

int CountItems(xmlNode* parent)
{
    int count = 0;
    for (xmlNode* item : ChildElements(parent, "item"))
        count += 1 + CountItems(item);
    return count;
}

// The organization whose items become sections: the first one with items in the last
// "organizations". A manifest without one has nothing to import, which is a failure, not an
// import of no sections.
xmlNode* ImportedOrganization(xmlNode* manifest, const fs::path& path)
{
    const auto organizations = ChildElements(manifest, "organizations");
    if (organizations.empty())
        throw CRunException("清单文件 " + path.string() + " 中没有 organizations 元素，没有可导入的栏目！");
    for (xmlNode* organization : ChildElements(organizations.back(), "organization"))
        if (!ChildElements(organization, "item").empty())
            return organization;
    throw CRunException("清单文件 " + path.string() +
                        " 的 organizations 中没有含有项目（item）的 organization，"
                        "没有可导入的栏目！");
}

}  // namespace

CManifestDocument::CManifestDocument(const fs::path& path)
{
    m_document.SetDocumentTypeAllowed(true);
    std::optional<std::string> bytes;
    try {
        // A file that is missing gives no bytes rather than a throw; other read errors arrive as
        // CRunException and become COM exceptions carrying their message.
        bytes = Tamrovel::File::ReadPageIfAny(path);
    } catch (const CRunException& e) {
        throw Tamrovel::COM::CCOMException(E_FAIL_CODE, "无法读取清单文件：" + e.Message());
    }
    if (!bytes)
        throw Tamrovel::COM::CCOMException(E_FAIL_CODE, "无法读取清单文件 " + path.string() + "：文件不存在。");
    m_document.LoadBytes(*bytes, path.string());
}

xmlNode* CManifestDocument::GetDocumentElement() const
{
    return m_document.GetRoot();
}

std::string GetNodeAttribute(xmlNode* node, const char* name)
{
    // Only an attribute without a namespace matches. The returned copy is owned by the caller and
    // is freed with xmlFree after being copied into the string.
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

CWctImport::CWctImport(fs::path programFolder, Tamrovel::IProgress* progress)
    : m_programFolder(std::move(programFolder)),
      m_progress(progress)
{
}

std::string CWctImport::CheckInput(const std::string& exportFolder, const std::string& project)
{
    if (exportFolder.empty())
        return "请您选择WCT数据路径！";
    if (!Tamrovel::File::IsFolder(exportFolder))
        return "您选择WCT的数据路径不存在！";
    if (project.empty())
        return "请您选择砚湖课程路径！";
    if (!Tamrovel::File::IsFile(project))
        return "您选择砚湖课程工程文件不存在！";
    return {};
}

fs::path CWctImport::DatabasePath(const fs::path& project)
{
    return fs::absolute(project).parent_path() / "Data" / "DataBase" / "KTCourse.mdb";
}

fs::path CWctImport::WebContentFolder(const fs::path& project)
{
    return fs::absolute(project).parent_path() / "Data" / "Courseware" / "NodeResource" / "WebCT";
}

void CWctImport::Import(const fs::path& exportFolder, const fs::path& project)
{
    // Reset so that a second Import on the same object starts counting from zero.
    m_nTotal = m_nDone = m_nImported = m_nSkipped = 0;
    m_problems.clear();
    m_strContentFolder.clear();
    m_strImportFolder.clear();
    FindContentFolder(exportFolder);
    ChooseImportFolder(project);
    OpenTargetDatabase(exportFolder, project);
    CopyWebContent(exportFolder, project);
}

void CWctImport::FindContentFolder(const fs::path& exportFolder)
{
    std::vector<std::string> folders;
    std::error_code error;
    // With an error code, a folder that cannot be opened yields no entries and sets error, which
    // is checked after the loop.
    for (const auto& entry : fs::directory_iterator(exportFolder, error)) {
        const std::string name = entry.path().filename().string();
        // Hidden entries and "wct_files", in any letter case, are never taken as the content
        // folder.
        if (Tamrovel::File::IsHiddenName(name) || strcasecmp(name.c_str(), "wct_files") == 0)
            continue;
        // An entry that cannot be looked at is no content folder.
        std::error_code unread;
        if (entry.is_symlink(unread)) {
            // A link would bring whatever it points to into the course.
            if (entry.is_directory(unread))
                m_problems.push_back("文件夹 " + entry.path().string() + " 是符号链接，为安全起见没有拷贝。");
            continue;
        }
        if (entry.is_directory(unread))
            folders.push_back(name);
    }
    if (error)
        throw CRunException("无法读取文件夹 " + exportFolder.string() + " ：" + error.message());
    if (folders.empty())
        return;
    // Sorted without regard to case and the last one taken, so of "a", "B" and "c" only "c" is
    // copied.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    m_strContentFolder = folders.back();
}

void CWctImport::ChooseImportFolder(const fs::path& project)
{
    // Each import's pages go where no earlier import's are, so that sections imported before keep
    // showing their own pages: beside the earlier ones while the content folder's name is free,
    // else in a numbered folder of its own.
    const fs::path web = WebContentFolder(project);
    std::error_code error;
    // symlink_status makes a link at the name count as taken, even one that points nowhere.
    if (m_strContentFolder.empty() || !fs::exists(fs::symlink_status(web / m_strContentFolder, error)))
        return;
    // The first free number from 2 up is used. If "course", "2" and "3" exist, the copy goes to
    // WebCT/4/course.
    for (int n = 2;; ++n)
        if (!fs::exists(fs::symlink_status(web / std::to_string(n), error))) {
            m_strImportFolder = std::to_string(n);
            return;
        }
}

fs::path CWctImport::ContentCopy(const fs::path& project) const
{
    const fs::path web = WebContentFolder(project);
    return (m_strImportFolder.empty() ? web : web / m_strImportFolder) / m_strContentFolder;
}

void CWctImport::OpenTargetDatabase(const fs::path& exportFolder, const fs::path& project)
{
    const fs::path path = DatabasePath(project);
    CCourseProjectFile file;
    file.SetFileName(project);
    file.Read();
    const CAppInfo settings(m_programFolder / "PackLoader");
    std::unique_ptr<CBookDatabase> database;
    try {
        database = std::make_unique<CBookDatabase>(path, settings.GetProvince(), settings.GetSchoolName(),
                                                   file.GetCourseInfo().Id);
    } catch (const std::exception& e) {
        throw CRunException("打开目标数据库失败！\n" + std::string(e.what()));
    }
    // A missing file is reported through DescribeDatabaseFailure before any Open is tried.
    if (!Tamrovel::File::IsFile(path) || !database->Open())
        throw CRunException(DescribeDatabaseFailure(path, "打开目标数据库失败！", database->GetLastError()));
    {
        CBookDatabase::CBatch batch(*database);
        ImportManifest(*database, exportFolder);
        // A commit that fails ends the import here, so CopyWebContent never runs.
        if (!batch.Commit())
            throw CRunException("无法写入课程数据库 " + path.string() + " ：" + database->GetLastError());
    }
    database->Close();
}

void CWctImport::ImportManifest(CBookDatabase& database, const fs::path& exportFolder)
{
    const fs::path path = exportFolder / "imsmanifest.xml";
    const CManifestDocument document(path);
    xmlNode* manifest = document.GetDocumentElement();
    xmlNode* organization = ImportedOrganization(manifest, path);
    const auto resources = ChildElements(manifest, "resources");
    // Without a resources element the list is null; ChildElements gives nothing for null, so no
    // item gets content and no problem is recorded.
    xmlNode* resourceList = resources.empty() ? nullptr : resources.front();
    m_nTotal = CountItems(organization);
    // Reports 0% once the total is known; the total is at least 1, since ImportedOrganization
    // returned an organization holding items.
    Step();
    for (xmlNode* item : ChildElements(organization, "item"))
        ImportItemTree(database, item, CBookDatabase::RootId, resourceList);
}

void CWctImport::ImportItemTree(CBookDatabase& database, xmlNode* item, int parentId, xmlNode* resources)
{
    const int id = ImportItem(database, item, parentId, resources);
    // A section that could not be added takes its whole subtree with it. The item itself was
    // counted in ImportItem, and its descendants are counted here as skipped and done, so progress
    // still reaches the total. A failed item with 3 descendants adds 4 to m_nSkipped.
    if (id < 0) {
        // The sub-items have no section to go under.
        const int below = CountItems(item);
        m_nSkipped += below;
        m_nDone += below;
        if (below > 0)
            m_problems.push_back("“" + ItemTitle(item) + "”的 " + std::to_string(below) + " 个下级项目随之跳过。");
        Step();
        return;
    }
    for (xmlNode* child : ChildElements(item, "item"))
        ImportItemTree(database, child, id, resources);
}

int CWctImport::ImportItem(CBookDatabase& database, xmlNode* item, int parentId, xmlNode* resources)
{
    const std::string title = ItemTitle(item);
    const int id = database.AddNode(parentId, title);
    ++m_nDone;
    if (id < 0) {
        ++m_nSkipped;
        m_problems.push_back("项目“" + title + "”未能加入课程：" + database.GetLastError());
        return id;
    }
    ++m_nImported;
    // Linked only after the section exists, since content is written onto its new id.
    LinkItemResource(database, resources, GetNodeAttribute(item, "identifierref"), id, title);
    Step();
    return id;
}

void CWctImport::LinkItemResource(CBookDatabase& database, xmlNode* resources, const std::string& identifierRef,
                                  int sectionId, const std::string& title)
{
    if (identifierRef.empty())
        return;
    for (xmlNode* resource : ChildElements(resources, "resource")) {
        // The first resource with a matching identifier decides; a resource of any type other than
        // webcontent leaves the section empty without a problem line.
        if (GetNodeAttribute(resource, "identifier") != identifierRef)
            continue;
        if (GetNodeAttribute(resource, "type") != "webcontent")
            return;
        std::string refusal;
        // The file inside the copied content, as manifests write addresses.
        const std::optional<std::string> path = Tamrovel::AddressPath(GetNodeAttribute(resource, "href"), "", refusal);
        if (!path) {
            m_problems.push_back("项目“" + title + "”的地址不能使用，栏目没有内容：" + refusal);
            return;
        }
        // The stored path is relative to NodeResource: with import folder "2" and href
        // "course/a.html" it becomes "WebCT/2/course/a.html".
        const std::string folder = m_strImportFolder.empty() ? "WebCT/" : "WebCT/" + m_strImportFolder + "/";
        if (!database.SetNodeContent(sectionId, 1, folder + *path, 0, "", ""))
            m_problems.push_back("项目“" + title + "”的内容未能写入：" + database.GetLastError());
        return;
    }
}

void CWctImport::CopyWebContent(const fs::path& exportFolder, const fs::path& project)
{
    if (m_strContentFolder.empty())
        return;
    const fs::path copy = ContentCopy(project);
    std::vector<fs::path> links;
    // Symbolic links in the content are not copied; their paths are collected in links and each
    // one is reported as a problem.
    CopyFolderContent(exportFolder / m_strContentFolder, copy, &links);
    for (const fs::path& link : links)
        m_problems.push_back("文件 " + link.string() + " 是符号链接，为安全起见没有拷贝。");
    // The course's copy of the export's pages reads right wherever the course is shown.
    Tamrovel::File::MarkUtf8Text(copy);
}

void CWctImport::Step()
{
    if (m_progress)
        m_progress->OnStatus("", Tamrovel::ProgressPercent(m_nDone, m_nTotal));
}

std::string CWctImport::ResultText() const
{
    // The counts line always comes first, then the note on a missing content folder, then each
    // problem on its own line.
    std::string text = "ok!\n导入了 " + std::to_string(m_nImported) + " 个栏目";
    text += m_nSkipped > 0 ? "，跳过了 " + std::to_string(m_nSkipped) + " 个项目。" : "。";
    if (m_strContentFolder.empty())
        text += "\n导出文件夹中没有课程内容文件夹，没有拷贝内容。";
    for (const std::string& problem : m_problems)
        text += "\n" + problem;
    return text;
}
