#pragma once
// The abstract base of the objects kept in an XML document of a node store.

class CXmlBookStore;

class CXmlObject {
public:
    virtual ~CXmlObject() = default;
    // Attaches the object to what the key names in the store; false when nothing matches.
    virtual bool Load(CXmlBookStore* store, const long* key) = 0;
    virtual void Clear() {}
};
