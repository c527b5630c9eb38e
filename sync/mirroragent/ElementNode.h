#pragma once
// A node of a list read straight from its element, as a child list reads its entries: without a
// walk of the list to find it and without counting its place among its siblings, so that a job
// over a list of many siblings does not take time that grows with the list for each node.

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"

namespace Tamrovel::Sync {

class CElementNode : public CBookNode {
public:
    // The index is the node's place among its parent's child elements, where the caller knows it.
    CElementNode(CXmlBookStore* store, xmlNodePtr element, long index = 0)
    {
        m_pStore = store;
        m_pElement = element;
        ReadAttributes();
        m_nIndex = index;
    }
};

// The node of that Id in the store (through its Id table when it has one) into `node`; false when
// there is none.
inline bool FindNode(CXmlBookStore& store, long id, CBookNode& node)
{
    const xmlNodePtr element = store.SelectNodeById(id);
    if (!element)
        return false;
    node = CElementNode(&store, element);
    return true;
}

}  // namespace Tamrovel::Sync
