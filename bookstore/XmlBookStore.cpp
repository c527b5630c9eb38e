#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <cctype>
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

// Why an element's Id is no section number; None when it is one.
enum class IdFault { None, Missing, NotPlain, Negative, OutOfRange };

// The Id as a section number: plain decimal digits as the store writes them (no sign, blank,
// leading zero, point or other letter), 0 (the root's) to the largest 32-bit number. Nodes are
// found by the text of their Id, so any other spelling would name no node a reader asks for, or
// be cut by a reader to another node's number.
IdFault ReadSectionId(const char* value, long& id)
{
    id = 0;
    if (!value)
        return IdFault::Missing;
    const bool negative = *value == '-';
    const char* digits = negative ? value + 1 : value;
    const size_t count = std::strlen(digits);
    const bool plain = count > 0 && std::strspn(digits, "0123456789") == count && (digits[0] != '0' || count == 1);
    if (!plain || (negative && digits[0] == '0'))
        return IdFault::NotPlain;
    if (negative)
        return IdFault::Negative;
    constexpr long largest = std::numeric_limits<int32_t>::max();
    for (const char* c = digits; *c; ++c) {
        id = id * 10 + (*c - '0');
        if (id > largest)
            return IdFault::OutOfRange;
    }
    return IdFault::None;
}

std::string DamagedListText(const std::string& name, const std::string& reason)
{
    return "节点列表 " + name + " 已损坏：" + reason + "。";
}

// The elements read as sections: every Node, and every element listed as a Node's child.
bool IsReadAsSection(xmlNodePtr element)
{
    return IsNodeElement(element) || (element->parent && IsNodeElement(element->parent));
}

// Walks the elements that have an Id or are read as sections, each with its Id read as a section
// number (ReadSectionId: the fault, the number); the walk ends once visit returns true.
template <class Visit>
void WalkIds(xmlNodePtr root, Visit visit)
{
    WalkElements(root, [&](xmlNodePtr node) {
        const char* value = AttributeText(node, "Id");
        if (!value && !IsReadAsSection(node))
            return false;
        long id = 0;
        const IdFault fault = ReadSectionId(value, id);
        return visit(node, fault, id);
    });
}

// The two texts as one, with a space where a number or a Latin name meets Chinese words.
std::string JoinWords(const std::string& first, const std::string& second)
{
    const auto latin = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && std::isalnum(static_cast<unsigned char>(c));
    };
    const bool space = !first.empty() && !second.empty() && (latin(first.back()) || latin(second.front()));
    return first + (space ? " " : "") + second;
}

// Where an element without a section number stands: its parent's Id (or name) and its place among
// the parent's child elements, with its title when it has one.
std::string DescribePlace(xmlNodePtr element)
{
    xmlNodePtr parent = element->parent;
    long place = 1;
    for (xmlNodePtr sibling = parent ? parent->children : nullptr; sibling && sibling != element; sibling = sibling->next)
        place += sibling->type == XML_ELEMENT_NODE ? 1 : 0;
    const char* parentId = parent && parent->type == XML_ELEMENT_NODE ? AttributeText(parent, "Id") : nullptr;
    std::string text;
    if (parent && parent->type == XML_ELEMENT_NODE)
        text = parentId && IsNodeElement(parent) ? "栏目 " + std::string(parentId)
                                                 : "元素 " + std::string(reinterpret_cast<const char*>(parent->name));
    else
        text = "文档";
    text = JoinWords(text, FormatText("的第 %ld 个子", place));
    text += IsNodeElement(element) ? "节点" : "元素 " + std::string(reinterpret_cast<const char*>(element->name));
    if (const char* title = AttributeText(element, "Title"); title && *title)
        text += "“" + std::string(title) + "”";
    return text;
}

std::string DescribeIdFault(xmlNodePtr element, IdFault fault)
{
    const char* value = AttributeText(element, "Id");
    const std::string written = value ? value : "";
    switch (fault) {
    case IdFault::Missing:
        return JoinWords(DescribePlace(element), "没有栏目编号");
    case IdFault::NotPlain:
        return "栏目编号 “" + written + "” 不是十进制整数的规范写法（" + DescribePlace(element) + "）";
    case IdFault::Negative:
        return "栏目编号 " + written + " 不是正的栏目编号";
    case IdFault::OutOfRange:
        return "栏目编号 " + written + " 超出了栏目编号的范围";
    case IdFault::None:
        break;
    }
    return {};
}

// A node list is a tree only while every node's Id names that node alone: nodes are found and
// their children listed by Id, so a repeated Id would make a node its own descendant. Every
// element listed as a child is read as a section, so each must carry a section number.
// Throws for the first fault in document order.
void ThrowFirstDamagedId(xmlNodePtr root, const std::string& name)
{
    std::set<long> seen;
    WalkIds(root, [&](xmlNodePtr node, IdFault fault, long id) {
        if (fault != IdFault::None)
            throw COM::CCOMException(CDomDocument::LoadFailed, DamagedListText(name, DescribeIdFault(node, fault)));
        if (IsNodeElement(node) && !seen.insert(id).second)
            throw COM::CCOMException(
                CDomDocument::LoadFailed,
                DamagedListText(name, "栏目编号 " + std::string(AttributeText(node, "Id")) + " 出现了不止一次"));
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
    WalkIds(root, [&](xmlNodePtr node, IdFault fault, long id) {
        damaged = fault != IdFault::None;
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

std::string CXmlBookStore::Damaged(const std::string& why) const
{
    return DamagedListText(m_strListName.empty() ? m_strNodeListPath.string() : m_strListName, why);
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
        throw COM::CCOMException(CDomDocument::LoadFailed, DamagedListText(name, failure.Reason()));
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
