#include "bookstore/XmlElement.h"

#include "bookstore/DomDocument.h"
#include "bookstore/XmlBookStore.h"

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
        if (old && text == old)
            continue;
        if (name == "Id" && m_pStore)
            m_pStore->NoteIdChange(m_pElement, old, text);
        SetAttributeText(m_pElement, name.c_str(), text);
    }
}

long CXmlElement::GetIndex() const
{
    if (m_nIndex == -1)
        m_nIndex = CountPrecedingSiblings();
    return m_nIndex;
}

long CXmlElement::CountPrecedingSiblings() const
{
    long count = 0;
    for (xmlNodePtr node = m_pElement ? m_pElement->prev : nullptr; node; node = node->prev) {
        if (!IsBlankText(node))
            ++count;
    }
    return count;
}
