#pragma once
// Lists of node copies filled by a query; CBookChildList lists the children of one node.

#include "bookstore/BookNode.h"

#include <vector>

class CBookNodeList {
public:
    CBookNodeList() = default;
    virtual ~CBookNodeList() = default;

    virtual void Query(CXmlBookStore* store, const long* key) = 0;
    virtual void Close() {}
    // The node becomes a copy of the index-th entry; an index outside the list throws.
    virtual void GetAt(CBookNode& node, long index) const;
    long GetCount() const { return static_cast<long>(m_Nodes.size()); }

    CXmlBookStore* m_pStore = nullptr;
    // The caller's cursor: -1 until GetChildren finds children.
    long m_nCurrent = -1;

protected:
    std::vector<CBookNode> m_Nodes;
};

class CBookChildList : public CBookNodeList {
public:
    // The element children of the node whose Id is the key (a null key: -1); none when no node has it.
    void Query(CXmlBookStore* store, const long* key) override;
    void SelectChildren(const long* key);
    void FillFromNodeList();

private:
    std::vector<xmlNodePtr> m_pNodeList;
};
