/*
 * Fills a child list in two steps. SelectChildren collects the element children of the node the
 * store returns for the key. FillFromNodeList then copies a node for each element, with its
 * attributes read and its position as its index. GetAt hands out copies of these entries.
 */
#include "bookstore/BookNodeList.h"

#include "bookstore/DomDocument.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

void CBookNodeList::GetAt(CBookNode& node, long index) const
{
    // An empty list throws for every index, 0 included.
    if (index < 0 || index >= GetCount())
        throw Tamrovel::CRunException(Tamrovel::FormatText("节点列表没有第 %ld 项。", index));
    node = m_Nodes[static_cast<size_t>(index)];
}

void CBookChildList::Query(CXmlBookStore* store, const long* key)
{
    m_pStore = store;
    SelectChildren(key);
    FillFromNodeList();
}

void CBookChildList::SelectChildren(const long* key)
{
    m_pNodeList.clear();
    if (!m_pStore)
        return;
    // A null key looks up -1; without a store or a returned element the list stays empty.
    const xmlNodePtr parent = m_pStore->SelectNodeById(key ? *key : -1);
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            m_pNodeList.push_back(child);
    }
}

namespace {
// A list entry: a wrapper set on one element of the list, its attributes read.
class CListedNode : public CBookNode {
public:
    CListedNode(CXmlBookStore* store, xmlNodePtr element, long index)
    {
        m_pStore = store;
        m_pElement = element;
        ReadAttributes();
        m_nIndex = index;
    }
};
}  // namespace

void CBookChildList::FillFromNodeList()
{
    m_Nodes.clear();
    m_Nodes.reserve(m_pNodeList.size());
    for (size_t i = 0; i < m_pNodeList.size(); ++i)
        m_Nodes.push_back(CListedNode(m_pStore, m_pNodeList[i], static_cast<long>(i)));
}
