#pragma once
// One element of a store's document with a cache of its attributes. Callers change the cache;
// WriteAttributes carries it into the element in one pass and never removes an attribute. The
// cache is a snapshot taken by ReadAttributes (inside Load) and is not refreshed from later
// changes of the document. The element belongs to the store's document, which outlives the
// wrapper; copies of a wrapper share the element.

#include "bookstore/XmlObject.h"
#include "bookstore/XmlValue.h"

#include <libxml/tree.h>

#include <map>
#include <string>

class CXmlElement : public CXmlObject {
public:
    CXmlElement() = default;
    ~CXmlElement() override = default;

    CXmlValue GetAttribute(const std::string& name, const CXmlValue& def) const;
    // Numeric attributes are read one way: the text form's leading decimal number, def when absent.
    long GetLongAttribute(const std::string& name, long def) const;
    void SetAttribute(const std::string& name, const CXmlValue& value);

    // Sets the store, then Load.
    bool Open(CXmlBookStore* store, const long* key);
    // Attach; when an element was found, the cache is read from it. The index is counted when first
    // asked for, so that opening or appending a node costs the same in a wide list as in a short one.
    bool Load(CXmlBookStore* store, const long* key) override;
    // Empties the cache and lets the element go (the index reads 0).
    void Clear() override;
    void ReadAttributes();
    void WriteAttributes();
    // Sibling nodes before the element; whitespace-only text does not count.
    long CountPrecedingSiblings() const;

    // Selects the element the key names into m_pElement (none: null).
    virtual void Attach(const long* key) = 0;
    // Marks the element as changed now and saves.
    virtual void Touch() = 0;
    // Deletes the element's own files.
    virtual void DeleteFiles() {}

    CXmlBookStore* GetStore() const { return m_pStore; }
    xmlNodePtr GetElement() const { return m_pElement; }
    // Sibling nodes before the element when the index was first asked for.
    long GetIndex() const;
    const std::map<std::string, CXmlValue>& GetAttributes() const { return m_Attributes; }

protected:
    CXmlBookStore* m_pStore = nullptr;
    std::map<std::string, CXmlValue> m_Attributes;
    // -1: not counted yet.
    mutable long m_nIndex = -1;
    xmlNodePtr m_pElement = nullptr;
};

// An attribute as an element's cache gives it (GetLongAttribute, GetAttribute after ReadAttributes),
// read from the element itself: for a walk of many nodes that needs a few attributes of each and
// no copy of them all. def when the element (or its attribute of that name) is missing.
long ReadLongAttribute(xmlNodePtr element, const char* name, long def);
std::string ReadAttributeText(xmlNodePtr element, const char* name, const std::string& def);
