/*
 * Keeps the attribute cache of an element wrapper, and offers two readers that skip the cache.
 * Open records the store and calls Load. Load calls the subclass's Attach to pick the element,
 * then fills the cache and resets the index. Callers edit the cache, and WriteAttributes writes
 * back only values whose text differs, telling the store about an Id change. ReadLongAttribute and
 * ReadAttributeText read one attribute in place when it is a single plain text, and otherwise read
 * it through GetAttributeText as the cache does.
 */
#include "bookstore/XmlElement.h"

#include "bookstore/DomDocument.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/StringUtil.h"

namespace {

// The attribute ReadAttributes lists under the name (the first of that name), or null; `plain`
// points to its value in place when that value is what GetAttributeText returns (a single text
// without a namespace).
xmlAttrPtr FindAttribute(xmlNodePtr element, const char* name, const char*& plain)
{
    plain = nullptr;
    for (xmlAttrPtr attr = element ? element->properties : nullptr; attr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0)
            continue;
        const xmlNodePtr text = attr->children;
        // Only an attribute with no namespace and exactly one text child is read in place; any
        // other shape is left to GetAttributeText.
        if (!attr->ns && text && !text->next && text->type == XML_TEXT_NODE && text->content)
            plain = reinterpret_cast<const char*>(text->content);
        return attr;
    }
    return nullptr;
}

}  // namespace

long ReadLongAttribute(xmlNodePtr element, const char* name, long def)
{
    const char* plain = nullptr;
    if (!FindAttribute(element, name, plain))
        return def;
    // Both paths parse the same text the cache would hold; the plain one just skips building a
    // string.
    return plain ? Tamrovel::LeadingLong(plain) : CXmlValue::Text(GetAttributeText(element, name)).ToLong();
}

std::string ReadAttributeText(xmlNodePtr element, const char* name, const std::string& def)
{
    const char* plain = nullptr;
    if (!FindAttribute(element, name, plain))
        return def;
    return plain ? std::string(plain) : GetAttributeText(element, name);
}

CXmlValue CXmlElement::GetAttribute(const std::string& name, const CXmlValue& def) const
{
    const auto it = m_Attributes.find(name);
    return it == m_Attributes.end() ? def : it->second;
}

long CXmlElement::GetLongAttribute(const std::string& name, long def) const
{
    const auto it = m_Attributes.find(name);
    return it == m_Attributes.end() ? def : it->second.ToLong();
}

void CXmlElement::SetAttribute(const std::string& name, const CXmlValue& value)
{
    m_Attributes[name] = value;
}

bool CXmlElement::Open(CXmlBookStore* store, const long* key)
{
    m_pStore = store;
    return Load(store, key);
}

bool CXmlElement::Load(CXmlBookStore*, const long* key)
{
    Attach(key);
    if (!m_pElement)
        return false;
    ReadAttributes();
    // The element may be a different one now, so its index is counted again when next asked for.
    m_nIndex = -1;
    return true;
}

void CXmlElement::Clear()
{
    m_Attributes.clear();
    m_nIndex = -1;
    m_pElement = nullptr;
}

void CXmlElement::ReadAttributes()
{
    m_Attributes.clear();
    if (!m_pElement)
        return;
    for (xmlAttrPtr attr = m_pElement->properties; attr; attr = attr->next) {
        const char* name = reinterpret_cast<const char*>(attr->name);
        // Every attribute enters the cache as text; typed values appear only through SetAttribute.
        m_Attributes[name] = CXmlValue::Text(GetAttributeText(m_pElement, name));
    }
}

void CXmlElement::WriteAttributes()
{
    if (!m_pElement)
        return;
    for (const auto& [name, value] : m_Attributes) {
        const std::string text = value.ToText();
        // A node is saved several times as it is filled: what is already there stays untouched.
        const char* old = AttributeText(m_pElement, name.c_str());
        // Skipping unchanged values means saving again neither rewrites the element nor reports an
        // unchanged Id.
        if (old && text == old)
            continue;
        // The store is told before the write, so a table it makes now holds the old Id, which is
        // then swapped for the new one.
        if (name == "Id" && m_pStore)
            m_pStore->NoteIdChange(m_pElement, old, text);
        SetAttributeText(m_pElement, name.c_str(), text);
    }
}

long CXmlElement::GetIndex() const
{
    // The count is taken once; siblings inserted later are not seen until Load or Clear resets it.
    if (m_nIndex == -1)
        m_nIndex = CountPrecedingSiblings();
    return m_nIndex;
}

long CXmlElement::CountPrecedingSiblings() const
{
    long count = 0;
    for (xmlNodePtr node = m_pElement ? m_pElement->prev : nullptr; node; node = node->prev) {
        // For element, whitespace text, element, this element, the count is 2.
        if (!IsBlankText(node))
            ++count;
    }
    return count;
}
