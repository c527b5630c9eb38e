#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

bool IsNodeElement(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("Node")) == 0;
}

// Every element depth first in document order; the test returns true to stop.
template <typename Visit>
void WalkElements(xmlNodePtr root, Visit&& visit)
{
    xmlNodePtr node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE && visit(node))
            return;
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            return;
        node = node->next;
    }
}

// The Node elements depth first in document order; the test returns true to stop.
template <typename Visit>
void WalkNodes(xmlNodePtr root, Visit&& visit)
{
    WalkElements(root, [&](xmlNodePtr node) { return IsNodeElement(node) && visit(node); });
}

// The leading number of an Id as the readers take it, with its text; false when that number is no
// section number: below 0 (0 is the root's) or beyond 32 bits, which a reader would cut to another
// section's Id.
bool ReadSectionId(const char* value, long& id, std::string& text)
{
    char* end = nullptr;
    errno = 0;
    id = std::strtol(value, &end, 10);
    const char* begin = value;
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    text.assign(begin, static_cast<size_t>(end - begin));
    return errno != ERANGE && id >= 0 && id <= std::numeric_limits<int32_t>::max();
}

std::string Damaged(const std::string& name, const std::string& reason)
{
    return "节点列表 " + name + " 已损坏：" + reason + "。";
}

// Walks the elements that have an Id, each with its Id read as a section number (ReadSectionId:
// whether it is one, the number, the text); the walk ends once visit returns true.
template <class Visit>
void WalkIds(xmlNodePtr root, Visit visit)
{
    WalkElements(root, [&](xmlNodePtr node) {
        const char* value = AttributeText(node, "Id");
        if (!value)
            return false;
        long id = 0;
        std::string text;
        const bool read = ReadSectionId(value, id, text);
        return visit(node, read, id, text);
    });
}

// A node list is a tree only while every node's Id names that node alone: nodes are found and
// their children listed by Id, so a repeated Id (as the readers take it: its leading number)
// would make a node its own descendant. Every element listed as a child is read as a section, so
// each Id must be a section number. Throws for the first fault in document order.
void ThrowFirstDamagedId(xmlNodePtr root, const std::string& name)
{
    std::set<long> seen;
    WalkIds(root, [&](xmlNodePtr node, bool read, long id, const std::string& text) {
        if (!read)
            throw COM::CCOMException(
                CDomDocument::LoadFailed,
                Damaged(name, "栏目编号 " + text + (id < 0 ? " 不是正的栏目编号" : " 超出了栏目编号的范围")));
        if (IsNodeElement(node) && !seen.insert(id).second)
            throw COM::CCOMException(CDomDocument::LoadFailed,
                                     Damaged(name, "栏目编号 " + std::to_string(id) + " 出现了不止一次"));
        return false;
    });
}

// Throws as ThrowFirstDamagedId for a damaged list; returns the number of Node elements with an
// Id. A sound list's Ids are told apart by sorting them, without a tree of them all, which a long
// list would fill with one allocation per node.
size_t CheckIds(xmlNodePtr root, const std::string& name)
{
    std::vector<long> ids;
    bool damaged = false;
    WalkIds(root, [&](xmlNodePtr node, bool read, long id, const std::string&) {
        damaged = !read;
        if (!damaged && IsNodeElement(node))
            ids.push_back(id);
        return damaged;
    });
    if (!damaged) {
        std::sort(ids.begin(), ids.end());
        damaged = std::adjacent_find(ids.begin(), ids.end()) != ids.end();
    }
    if (damaged)
        ThrowFirstDamagedId(root, name);
    return ids.size();
}

}  // namespace

CXmlBookStore::CXmlBookStore()
{
    m_Document.SetIndent(true);
}

CXmlBookStore::~CXmlBookStore()
{
    if (m_bOpen) {
        try {
            Close();
        } catch (...) {
            // A destructor cannot report; callers that need the file call Close or Flush first.
        }
    }
}

void CXmlBookStore::Open(const std::string& source)
{
    const std::vector<std::string> parts = SplitString(source, ';');
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty())
        throw COM::CCOMException(InvalidSource, "节点库的来源“" + source + "”无效：应为“数据文件夹;资源文件夹”。");
    Open(fs::path(parts[0]), fs::path(parts[1]));
    m_strSource = source;
}

void CXmlBookStore::Open(const fs::path& dataFolder, const fs::path& resourceFolder)
{
    m_strDataFolder = dataFolder / "";
    m_strResourceFolder = resourceFolder / "";
    m_strNodeListPath = m_strDataFolder / "NodeList.xml";
    const std::string name = m_strListName.empty() ? m_strNodeListPath.string() : m_strListName;
    try {
        m_Document.Load(m_strNodeListPath);
    } catch (const CXmlLoadException& failure) {
        throw COM::CCOMException(CDomDocument::LoadFailed, Damaged(name, failure.Reason()));
    }
    m_nIdCount = CheckIds(m_Document.GetRoot(), name);
    UseIdIndex(m_bIndexed);
    m_strSource = dataFolder.string() + ";" + resourceFolder.string();
    m_bChanged = false;
    m_bOpen = true;
}

void CXmlBookStore::Close()
{
    Flush();
    m_bOpen = false;
}

void CXmlBookStore::UseIdIndex(bool use)
{
    m_idIndex.clear();
    m_bIndexed = use;
    m_bIndexMade = false;
}

void CXmlBookStore::MakeIdIndex() const
{
    if (m_bIndexMade)
        return;
    m_idIndex.reserve(m_nIdCount);
    WalkNodes(m_Document.GetRoot(), [&](xmlNodePtr node) {
        if (const char* value = AttributeText(node, "Id"))
            m_idIndex.emplace(value, node);
        return false;
    });
    m_bIndexMade = true;
}

void CXmlBookStore::NoteIdChange(xmlNodePtr element, const char* oldId, const std::string& newId)
{
    if (!m_bIndexed)
        return;
    // Made from the document as it stands before the change, which then goes into it.
    MakeIdIndex();
    if (oldId) {
        const auto it = m_idIndex.find(oldId);
        if (it != m_idIndex.end() && it->second == element)
            m_idIndex.erase(it);
    }
    m_idIndex.emplace(newId, element);
}

xmlNodePtr CXmlBookStore::SelectNodeById(long id) const
{
    const std::string text = std::to_string(id);
    if (m_bIndexed) {
        MakeIdIndex();
        const auto it = m_idIndex.find(text);
        return it == m_idIndex.end() ? nullptr : it->second;
    }
    xmlNodePtr found = nullptr;
    WalkNodes(m_Document.GetRoot(), [&](xmlNodePtr node) {
        const char* value = AttributeText(node, "Id");
        if (value && text == value)
            found = node;
        return found != nullptr;
    });
    return found;
}

std::vector<xmlNodePtr> CXmlBookStore::SelectNodes(const std::function<bool(xmlNodePtr)>& test) const
{
    std::vector<xmlNodePtr> nodes;
    WalkNodes(m_Document.GetRoot(), [&](xmlNodePtr node) {
        if (test(node))
            nodes.push_back(node);
        return false;
    });
    return nodes;
}

void CXmlBookStore::SaveNodeList()
{
    if (m_bDeferred) {
        m_bChanged = true;
        return;
    }
    m_Document.Save(m_strNodeListPath, m_flush, m_bInPlace);
    m_bChanged = false;
}

void CXmlBookStore::Flush()
{
    if (!m_bChanged)
        return;
    m_Document.Save(m_strNodeListPath, m_flush, m_bInPlace);
    m_bChanged = false;
}
