/*
 * Reads and writes the nodes of an XML book store. Each CBookNode wraps one Node element of the
 * store's node list; a page (ContentType 0) also has a content document named by its Id in the
 * data folder, and each node can have a resource folder. Page text is loaded lazily into
 * m_strContent and tracked by a loaded flag and a written flag, so Save rewrites the document only
 * when loaded text has not been written yet. Text goes into the document's body as CDATA sections,
 * or as text nodes for characters CP936 lacks; a precomputed byte frame lets CP936-only text skip
 * building a DOM. ChangeId moves the files, rewrites the page and saves the list, undoing the Id
 * and files if a step throws, then updates references held by other nodes.
 */
#include "bookstore/BookNode.h"

#include "bookstore/BookNodeList.h"
#include "bookstore/DomDocument.h"
#include "bookstore/NodeContent.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/RandomSeed.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <mutex>
#include <set>

using namespace Tamrovel;
namespace fs = std::filesystem;

// Empty page document whose body holds one empty CDATA section; it serves both as a new node's
// content file and as the source of the byte frame.
const char* const NewContentDocumentText =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Content><body><![CDATA[]]></body></Content>";

namespace {

int32_t Now()
{
    // Seconds since the epoch, narrowed to the 32-bit int the time attributes are written as.
    return static_cast<int32_t>(std::time(nullptr));
}

CXmlBookStore& StoreOf(CXmlBookStore* store)
{
    // Every operation that reaches the store goes through here, so a node not opened on a store
    // throws instead of dereferencing null.
    if (!store)
        throw CRunException("节点没有打开在节点库上。");
    return *store;
}

// XML 1.0 cannot hold these characters at all, not even in CDATA.
bool IsXmlChar(char32_t cp)
{
    // Allowed are tab, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 upward; surrogates,
    // U+FFFE, U+FFFF and the other control characters are refused.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           cp >= 0x10000;
}

void AppendCData(xmlNodePtr body, std::string_view text)
{
    // The bytes are passed with their length, so the view need not be NUL-terminated.
    xmlNodePtr node = xmlNewCDataBlock(body->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                       static_cast<int>(text.size()));
    if (!node || !xmlAddChild(body, node))
        throw COM::CCOMException(static_cast<long>(0x8007000EL), "无法写入内容文档。");
}

void AppendText(xmlNodePtr body, std::string_view text)
{
    xmlNodePtr node = xmlNewDocTextLen(body->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                       static_cast<int>(text.size()));
    if (!node || !xmlAddChild(body, node))
        throw COM::CCOMException(static_cast<long>(0x8007000EL), "无法写入内容文档。");
}

// CDATA sections of the text, split after each "]]" of a "]]>" so none ends early.
void AppendCDataRun(xmlNodePtr body, std::string_view text)
{
    size_t start = 0;
    // For "a]]>b" the first section is "a]]" and the second ">b", written as
    // <![CDATA[a]]]]><![CDATA[>b]]>, so no section contains "]]>".
    for (size_t at; (at = text.find("]]>", start)) != std::string_view::npos; start = at + 2)
        AppendCData(body, text.substr(start, at + 2 - start));
    // At least one section is always appended, so even empty text leaves one CDATA child in body,
    // which LoadContent requires.
    AppendCData(body, text.substr(start));
}

// The page text as the children of body: CDATA sections for what the document's encoding
// (CP936) holds, text nodes (saved as character references) for characters it lacks.
// Characters XML cannot hold become U+FFFD.
void FillBody(xmlNodePtr body, std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size());
    // This first pass replaces characters XML cannot hold with U+FFFD, so the split below sees
    // only legal characters.
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8At(utf8, i, cp);
        if (IsXmlChar(cp))
            text.append(utf8.substr(i, len));
        else
            AppendUtf8(text, 0xFFFD);
        i += len;
    }
    // The whole text fits CP936, so it goes in as CDATA with no per-character split.
    if (FitsCp936(text)) {
        AppendCDataRun(body, text);
        return;
    }
    std::string run;
    bool runFits = true;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8At(text, i, cp);
        const std::string_view one(text.data() + i, len);
        // ASCII is taken as fitting without a call; any other character is checked with FitsCp936
        // on its own.
        const bool fits = cp < 0x80 || FitsCp936(one);
        // A run closes when the fit changes: for text A B X C where only X lacks a CP936 form,
        // body gets CDATA "AB", a text node "X" and CDATA "C".
        if (fits != runFits && !run.empty()) {
            // Text nodes are escaped by libxml2 when saved, so only CDATA runs need the "]]>"
            // split.
            runFits ? AppendCDataRun(body, run) : AppendText(body, run);
            run.clear();
        }
        runFits = fits;
        run.append(one);
        i += len;
    }
    if (runFits)
        AppendCDataRun(body, run);
    else
        AppendText(body, run);
}

xmlNodePtr BodyOf(const CDomDocument& document, const fs::path& path)
{
    xmlNodePtr body = FirstChildElement(document.GetRoot(), "body");
    // A document without a body element is reported as a load failure, naming the file.
    if (!body)
        throw COM::CCOMException(CDomDocument::LoadFailed, "内容文档 " + path.string() + " 没有 body 元素。");
    return body;
}

// The new content document's bytes around its body's CDATA sections, as libxml2 writes them;
// made once, so that a page whose text the encoding holds needs no document of its own.
struct ContentDocumentFrame {
    std::string before, after;
};

const ContentDocumentFrame& NewContentDocumentFrame()
{
    // Initialized once, on first call, as a function-local static: the template is saved with a
    // single "@" section and cut around it.
    static const ContentDocumentFrame frame = [] {
        const std::string marker = "<![CDATA[@]]>";
        CDomDocument document;
        document.LoadBytes(NewContentDocumentText, "template");
        const xmlNodePtr body = BodyOf(document, "template");
        while (xmlNodePtr child = body->children) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        AppendCData(body, "@");
        const std::string bytes = document.SaveToBytes(false);
        const size_t at = bytes.find(marker);
        // The marker must occur exactly once, or the cut point would be ambiguous; the frame is
        // then refused with an exception.
        if (at == std::string::npos || bytes.find(marker, at + 1) != std::string::npos)
            throw COM::CCOMException(CDomDocument::LoadFailed, "无法生成内容文档模板。");
        return ContentDocumentFrame{bytes.substr(0, at), bytes.substr(at + marker.size())};
    }();
    return frame;
}

}  // namespace

// Returns the complete saved bytes of a new page document, or nullopt when the text needs FillBody
// because it holds a character XML cannot hold or CP936 lacks. The sections are assembled by hand
// in CP936 between the frame's two halves.
std::optional<std::string> NewContentDocumentBytes(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8At(utf8, i, cp);
        if (!IsXmlChar(cp))
            return std::nullopt;
        i += len;
    }
    if (!FitsCp936(utf8))
        return std::nullopt;
    const ContentDocumentFrame& frame = NewContentDocumentFrame();
    std::string bytes = frame.before;
    // As AppendCDataRun splits it, and as libxml2 writes each section.
    size_t start = 0;
    for (size_t at; (at = utf8.find("]]>", start)) != std::string_view::npos; start = at + 2)
        bytes.append("<![CDATA[").append(ToCp936(utf8.substr(start, at + 2 - start))).append("]]>");
    bytes.append("<![CDATA[").append(ToCp936(utf8.substr(start))).append("]]>");
    bytes.append(frame.after);
    return bytes;
}

long GenerateRandomId()
{
    static std::once_flag seeded;
    // Seeding runs once per process, even if several threads call this at the same time.
    std::call_once(seeded, [] { CRandomSeed seed(0); });
    const long high = std::rand() & 0x7FFF;
    const long low = std::rand() & 0x7FFF;
    // Two 15-bit draws give a non-negative id below 2^31 that fits the int32_t Id attribute: high
    // 1 and low 2 give 1 * 65536 + 2 = 65538.
    return high * 65536 + low;
}

// Rewrites prefix+oldId to prefix+newId only where no digit follows, so with prefix "NodeId=" and
// oldId 12, "NodeId=12" changes but "NodeId=123" does not.
std::string ReplaceIdReferences(std::string_view text, std::string_view prefix, long oldId, long newId)
{
    const std::string from = std::string(prefix) + std::to_string(oldId);
    const std::string to = std::string(prefix) + std::to_string(newId);
    // Nothing to rewrite when the two ids are the same.
    if (from == to)
        return std::string(text);
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at + 1)) {
        const size_t end = at + from.size();
        if (end < text.size() && text[end] >= '0' && text[end] <= '9')
            continue;
        out.append(text.substr(start, at - start));
        out.append(to);
        start = end;
        // With at set to end - 1, the loop's at + 1 resumes the search just past the replaced
        // match, so matches never overlap.
        at = end - 1;
    }
    out.append(text.substr(start));
    return out;
}

long CBookNode::GetId() const
{
    // -1 marks a node without an Id, which GetChildren and GetChildCount treat as not opened.
    return GetLongAttribute("Id", -1);
}

bool CBookNode::IsNodeElement() const
{
    // True only for an element named Node; the walk in DeleteFilesBelow uses it to skip other
    // children of the list.
    return m_pElement && m_pElement->type == XML_ELEMENT_NODE &&
           xmlStrcmp(m_pElement->name, reinterpret_cast<const xmlChar*>("Node")) == 0;
}

void CBookNode::Attach(const long* key)
{
    m_pElement = StoreOf(m_pStore).SelectNodeById(key ? *key : -1);
}

void CBookNode::Clear()
{
    // The content flags are reset with the element, so a reused node object never saves text
    // loaded for an earlier element.
    CXmlElement::Clear();
    m_bContentLoaded = false;
    m_bContentWritten = false;
    m_bAppended = false;
}

void CBookNode::Touch()
{
    SetAttribute("TimeLastModified", CXmlValue::Int(Now()));
    Save();
}

void CBookNode::Save()
{
    CXmlBookStore& store = StoreOf(m_pStore);
    WriteAttributes();
    store.SaveNodeList();
    // Only a page whose text was loaded or set but not yet written gets its content document
    // rewritten; other types keep their text in the Content attribute.
    if (m_bContentLoaded && !m_bContentWritten && GetContentType() == 0)
        WriteContentDocument();
}

fs::path CBookNode::GetContentFile() const
{
    return StoreOf(m_pStore).GetDataFolder() / (std::to_string(GetId()) + ".xml");
}

fs::path CBookNode::GetResourceFolder() const
{
    // The trailing empty component gives the path a trailing separator.
    return StoreOf(m_pStore).GetResourceFolder() / std::to_string(GetId()) / "";
}

bool CBookNode::GetChildren(CBookNodeList& list) const
{
    const long id = GetId();
    if (id == -1)
        return false;
    list.m_pStore = m_pStore;
    // Children are queried by this node's Id; the result is false for an unopened node or one
    // without children, and otherwise m_nCurrent starts at the first child.
    list.Query(m_pStore, &id);
    if (list.GetCount() == 0)
        return false;
    list.m_nCurrent = 0;
    return true;
}

long CBookNode::GetChildCount() const
{
    if (GetId() == -1 || !m_pElement)
        return 0;
    long count = 0;
    for (xmlNodePtr child = m_pElement->children; child; child = child->next) {
        // Every child but blank text is counted, so elements other than Node count too;
        // DeleteFilesBelow filters those itself.
        if (!IsBlankText(child))
            ++count;
    }
    return count;
}

void CBookNode::DeleteFiles()
{
    // The start node counts as walked, so a child element repeating its Id is not descended into.
    std::set<long> walked{GetId()};
    DeleteFilesBelow(walked);
}

void CBookNode::DeleteFilesBelow(std::set<long>& walked)
{
    if (GetChildCount() > 0) {
        CBookChildList children;
        if (GetChildren(children)) {
            for (long i = children.m_nCurrent; i < children.GetCount(); ++i) {
                CBookNode child;
                children.GetAt(child, i);
                // Only nodes are walked, each once: an element of a damaged list that repeats an
                // Id would lead back up the tree or to another node's files.
                if (child.IsNodeElement() && (child.GetId() == -1 || walked.insert(child.GetId()).second))
                    child.DeleteFilesBelow(walked);
            }
        }
        // The list is closed whether or not GetChildren found anything.
        children.Close();
    }
    // Children are handled before this node's own files, so the deepest nodes lose their files
    // first.
    DeleteOwnFiles();
}

void CBookNode::DeleteOwnFiles()
{
    DeleteContentFile();
    DeleteResourceFolder();
}

void CBookNode::DeleteContentFile()
{
    const fs::path file = GetContentFile();
    if (File::IsFile(file))
        File::DeleteOneFile(file, true);
    // Cleared so a later Save writes the page document again while the text is still loaded.
    m_bContentWritten = false;
}

void CBookNode::DeleteResourceFolder()
{
    const fs::path folder = GetResourceFolder();
    if (File::IsFolder(folder))
        File::DeleteFolder(folder, true);
}

long CBookNode::GetContentType() const
{
    return GetLongAttribute("ContentType", -1);
}

std::string CBookNode::GetContent()
{
    if (!m_bContentLoaded)
        LoadContent();
    return m_strContent;
}

void CBookNode::LoadContent()
{
    // Only ContentType 0 has a content document; every other type reads its text from the Content
    // attribute.
    if (GetContentType() != 0) {
        m_strContent = GetAttribute("Content", CXmlValue::Text("")).ToText();
        m_bContentLoaded = true;
        return;
    }
    const fs::path path = GetContentFile();
    CDomDocument document;
    document.Load(path);
    const xmlNodePtr body = BodyOf(document, path);
    // An empty body is refused; a written page always holds at least one CDATA section, even for
    // empty text.
    if (!body->children)
        throw COM::CCOMException(CDomDocument::LoadFailed, "内容文档 " + path.string() + " 的 body 是空的。");
    std::string text;
    for (xmlNodePtr child = body->children; child; child = child->next) {
        // CDATA and text children are joined in order, undoing FillBody's split; text saved as
        // character references comes back as the characters.
        if (child->type == XML_CDATA_SECTION_NODE || child->type == XML_TEXT_NODE)
            text += child->content ? reinterpret_cast<const char*>(child->content) : "";
    }
    m_strContent = std::move(text);
    m_bContentLoaded = true;
    // The loaded text matches the file, so Save has nothing to write.
    m_bContentWritten = true;
}

void CBookNode::SetContent(CNodeContent& content)
{
    content.Prepare(*this);
    const int type = content.GetType();
    std::string text = content.GetContent();
    SetAttribute("ContentType", CXmlValue::Int(type));
    SetAttribute("ContentSize", CXmlValue::Double(content.GetSize()));
    // Only non-page text goes to the Content attribute; page text waits in m_strContent until
    // Save, which Touch runs, writes the document.
    if (type != 0)
        SetAttribute("Content", CXmlValue::Text(text));
    SetContentText(std::move(text));
    // Touch writes the attributes with the time.
    Touch();
}

void CBookNode::SetWindow(bool newWindow, const std::string& windowSize)
{
    SetAttribute("NewWindow", CXmlValue::Bool(newWindow));
    SetAttribute("WindowSize", CXmlValue::Text(windowSize));
    Touch();
}

void CBookNode::ReplaceContent(CNodeContent& content, bool newWindow, const std::string& windowSize)
{
    // The old content file and resources are removed first; the node list is then saved twice,
    // once by each Touch.
    DeleteOwnFiles();
    SetContent(content);
    SetWindow(newWindow, windowSize);
}

void CBookNode::SetContentText(std::string text)
{
    m_strContent = std::move(text);
    m_bContentLoaded = true;
    m_bContentWritten = false;
}

void CBookNode::WriteContentDocument()
{
    if (GetContentType() != 0)
        return;
    const fs::path path = GetContentFile();
    const CXmlBookStore& store = StoreOf(m_pStore);
    // A node just appended has no content document of its own yet: nothing is read.
    const std::optional<std::string> existing = m_bAppended ? std::nullopt : File::ReadWholeFileIfAny(path);
    m_bAppended = false;
    // With no existing file, text that fits the fast path is written directly from the precomputed
    // frame.
    if (!existing) {
        if (std::optional<std::string> bytes = NewContentDocumentBytes(m_strContent)) {
            CDomDocument::SaveBytes(path, *bytes, store.GetFlushMode(), store.GetWritesInPlace());
            m_bContentWritten = true;
            return;
        }
    }
    CDomDocument document;
    // An existing document is reused so whatever surrounds the body is kept; only the body's
    // children are replaced.
    document.LoadBytes(existing ? *existing : std::string_view(NewContentDocumentText), path.string());
    const xmlNodePtr body = BodyOf(document, path);
    while (xmlNodePtr child = body->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    FillBody(body, m_strContent);
    document.Save(path, store.GetFlushMode(), store.GetWritesInPlace());
    m_bContentWritten = true;
}

bool CBookNode::NodeIdExists(long id) const
{
    return StoreOf(m_pStore).SelectNodeById(id) != nullptr;
}

long CBookNode::NewNodeId() const
{
    for (;;) {
        const long id = GenerateRandomId();
        if (!NodeIdExists(id))
            return id;
    }
}

void CBookNode::AppendChild(CBookNode& child)
{
    CXmlBookStore& store = StoreOf(m_pStore);
    if (!m_pElement)
        throw CRunException("节点没有打开在节点库上。");
    const long id = child.GetId();
    if (id == -1) {
        // A child without an Id gets a random unused one; when its Id is already taken, the
        // resident node is moved to a fresh Id instead, so the appended child keeps its own.
        child.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(NewNodeId())));
        child.SetAttribute("TimeCreated", CXmlValue::Int(Now()));
    } else if (NodeIdExists(id)) {
        CBookNode resident;
        resident.Open(&store, &id);
        resident.ChangeId(NewNodeId());
    }
    child.m_pStore = &store;
    xmlNodePtr element = xmlNewDocNode(store.GetDocument().GetDocument(), nullptr,
                                       reinterpret_cast<const xmlChar*>("Node"), nullptr);
    if (!element || !xmlAddChild(m_pElement, element)) {
        xmlFreeNode(element);
        throw COM::CCOMException(static_cast<long>(0x8007000EL), "无法在节点列表中加入节点。");
    }
    child.m_pElement = element;
    child.m_bAppended = true;
    // Saving the new element writes its attributes and, for a page with loaded text, its first
    // content document.
    child.Save();
    child.m_nIndex = -1;
}

void CBookNode::ChangeId(long newId)
{
    CXmlBookStore& store = StoreOf(m_pStore);
    const long oldId = GetId();
    // Refused: the same Id, a negative one, or one already in use.
    if (newId == oldId || newId < 0 || NodeIdExists(newId))
        throw CRunException(FormatText("节点编号 %ld 不能改为 %ld：新编号无效或已被占用。", oldId, newId));
    const bool page = GetContentType() == 0;
    if (page)
        GetContent();  // a page whose document cannot be read stops here, before anything changed
    const fs::path oldFolder = GetResourceFolder();
    const fs::path oldFile = GetContentFile();

    // Kept for the rollback and for rewriting the page's references.
    const std::string oldContent = m_strContent;
    // From here the Id attribute holds newId, so GetResourceFolder and GetContentFile give the new
    // paths.
    SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(newId)));
    const fs::path newFolder = GetResourceFolder();
    const fs::path newFile = GetContentFile();
    bool folderMoved = false;
    try {
        if (File::IsFolder(oldFolder)) {
            File::MoveFolder(oldFolder, newFolder, true);
            folderMoved = true;
        }
        if (page) {
            // In the page's own text, references to oldId after "../../Courseware/Book/" are
            // rewritten to newId.
            SetContentText(ReplaceIdReferences(oldContent, "../../Courseware/Book/", oldId, newId));
            WriteContentDocument();
        }
        WriteAttributes();
        store.SaveNodeList();
    } catch (...) {
        SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(oldId)));
        WriteAttributes();
        if (page) {
            SetContentText(oldContent);
            m_bContentWritten = true;
        }
        try {
            if (page && File::IsFile(newFile))
                File::DeleteOneFile(newFile, true);
            if (folderMoved)
                File::MoveFolder(newFolder, oldFolder, true);
        } catch (const std::exception&) {
            // The first failure is the one to report; the files stay where this one left them.
        }
        throw;
    }
    // The old page document is deleted only after every step succeeded, so a failure above always
    // leaves it for the rollback.
    if (page && File::IsFile(oldFile))
        File::DeleteOneFile(oldFile, true);
    // References held by other nodes are updated after the move; a failure there does not undo the
    // new Id.
    UpdateContentNodeIdReferences(oldId);
    UpdateInnerLinks(oldId);
    if (store.OnIdChanged)
        store.OnIdChanged(oldId, newId);
}

void CBookNode::UpdateContentNodeIdReferences(long oldId)
{
    CXmlBookStore& store = StoreOf(m_pStore);
    const std::string old = std::to_string(oldId);
    const std::vector<xmlNodePtr> links = store.SelectNodes([&](xmlNodePtr node) {
        const char* type = AttributeText(node, "ContentType");
        const char* target = AttributeText(node, "ContentNodeId");
        // Matches nodes of ContentType 6 whose ContentNodeId equals the old Id as text, so "12"
        // matches but "012" does not.
        return type && target && std::string_view(type) == "6" && old == target;
    });
    if (links.empty())
        return;
    for (xmlNodePtr node : links)
        SetAttributeText(node, "ContentNodeId", std::to_string(GetId()));
    // The node list is saved once, and only when some link changed.
    store.SaveNodeList();
}

void CBookNode::UpdateInnerLinks(long oldId)
{
    const std::vector<xmlNodePtr> pages = StoreOf(m_pStore).SelectNodes(
        [](xmlNodePtr node) { return AttributeText(node, "InnerLinkCount") != nullptr; });
    const long newId = GetId();
    for (xmlNodePtr element : pages) {
        CBookNode page;
        page.m_pStore = m_pStore;
        page.m_pElement = element;
        page.ReadAttributes();
        if (page.GetContentType() != 0)
            continue;
        const std::string content = page.GetContent();
        std::string text = ReplaceIdReferences(content, "ViewInnerHtml.asp?NodeId=", oldId, newId);
        text = ReplaceIdReferences(text, "../../Courseware/Book/", oldId, newId);
        // A page is written again only when one of the two prefixes referred to the old Id.
        if (text == content)
            continue;
        page.SetContentText(std::move(text));
        page.WriteContentDocument();
    }
}

std::string CBookNode::GetTitle() const
{
    return GetAttribute("Title", CXmlValue::Text("")).ToText();
}

bool CBookNode::IsSystemNode() const
{
    return GetLongAttribute("SystemNode", 0) != 0;
}

long CBookNode::GetTimeLastModified() const
{
    return GetLongAttribute("TimeLastModified", 0);
}

namespace {

// A system node's title without its marker. The marker is one character of the stored text; its
// UTF-8 form may take several bytes.
std::string ComparisonTitle(std::string title, bool systemNode)
{
    if (systemNode && !title.empty()) {
        size_t length = 1;
        // With a marker of three UTF-8 bytes, the lead byte and both continuation bytes (10xxxxxx)
        // are erased.
        while (length < title.size() && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80)
            ++length;
        title.erase(0, length);
    }
    return title;
}

}  // namespace

std::string CBookNode::GetComparisonTitle() const
{
    return ComparisonTitle(GetTitle(), IsSystemNode());
}

std::string ReadComparisonTitle(xmlNodePtr element)
{
    // The same rule applied to a raw element, without opening a node on it.
    return ComparisonTitle(ReadAttributeText(element, "Title", ""), ReadLongAttribute(element, "SystemNode", 0) != 0);
}

bool CBookNode::FindChildByTitle(CBookNode& out, const char* title) const
{
    CBookChildList children;
    if (!GetChildren(children))
        return false;
    // Children are compared in order and the first match wins; each child's title is compared
    // without its system marker.
    for (long i = 0; i < children.GetCount(); ++i) {
        CBookNode child;
        children.GetAt(child, i);
        if (child.GetComparisonTitle() == title) {
            out = child;
            return true;
        }
    }
    return false;
}

long CBookNode::GetParentId() const
{
    // -1 when the parent is not an element, as for the document itself, or when it has no numeric
    // Id.
    if (!m_pElement || !m_pElement->parent || m_pElement->parent->type != XML_ELEMENT_NODE)
        return -1;
    xmlChar* value = xmlGetProp(m_pElement->parent, reinterpret_cast<const xmlChar*>("Id"));
    if (!value)
        return -1;
    long id = -1;
    const bool parsed = ParseLong(reinterpret_cast<const char*>(value), id);
    xmlFree(value);
    return parsed ? id : -1;
}

void CBookNode::GetParent(CBookNode& out) const
{
    const long parentId = GetParentId();
    // The parent is opened by looking up its Id in the store, not taken from the element.
    out.Open(m_pStore, &parentId);
}

void CBookNode::SetIdMovingOther(long newId)
{
    if (GetId() == newId)
        return;
    // A node already holding newId is first moved to a fresh random Id, which frees newId for this
    // one.
    if (NodeIdExists(newId)) {
        CBookNode other;
        other.Open(m_pStore, &newId);
        other.ChangeId(NewNodeId());
    }
    ChangeId(newId);
}
