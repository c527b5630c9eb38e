#pragma once
// One XML document in memory (libxml2) with its document element. Documents are parsed without
// network access and without entity expansion: a document that declares a document type (the
// only way to declare entities) is refused, unless its reader allows one, whose entities then stay
// references that are never expanded nor fetched. The label "GB2312" is read and written as CP936, as
// Windows did. Every failure throws Tamrovel::COM::CCOMException with a text that names the file.

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"

#include <libxml/tree.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Bytes that are no document the store accepts; Reason says why in words, with the line and the
// bytes or tags that show where (never libxml2's English text).
class CXmlLoadException : public Tamrovel::COM::CCOMException {
public:
    CXmlLoadException(const std::string& name, std::string reason);
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_reason;
};

class CDomDocument {
public:
    // E_FAIL, the code of a document that did not load.
    static constexpr long LoadFailed = static_cast<long>(0x80004005L);

    CDomDocument();
    ~CDomDocument();
    CDomDocument(const CDomDocument&) = delete;
    CDomDocument& operator=(const CDomDocument&) = delete;

    // Replaces the document by the file's; on failure the old document stays.
    void Load(const std::filesystem::path& path);
    // The same from bytes; name is the file name the messages give.
    void LoadBytes(std::string_view bytes, const std::string& name);
    // The whole document in the encoding its declaration names (UTF-8 without one), written
    // through a temporary file and a rename, or in place for a file nobody reads before its
    // writer is done; missing folders are made.
    void Save(const std::filesystem::path& path, Tamrovel::File::CAtomicFile::Flush flush, bool inPlace = false) const;
    std::string SaveToBytes(bool indent) const;
    // Bytes already serialised, written the way Save writes a document.
    static void SaveBytes(const std::filesystem::path& path, const std::string& bytes,
                          Tamrovel::File::CAtomicFile::Flush flush, bool inPlace);

    bool IsLoaded() const { return m_pDocument != nullptr; }
    xmlDocPtr GetDocument() const { return m_pDocument; }
    // The document element; null before a load.
    xmlNodePtr GetRoot() const { return m_pRoot; }

    // Indents the saved text (NodeList.xml); content documents keep their body on one line.
    void SetIndent(bool indent) { m_bIndent = indent; }
    // Keeps whitespace-only text between elements in the next loads: in an office document's
    // paragraph a space between two runs is the text's own.
    void SetKeepBlankText(bool keep) { m_bKeepBlankText = keep; }
    // Reads a document type declaration in the next loads instead of refusing the document, for
    // files of other programs that carry one (an IMS manifest); its entities are not expanded.
    void SetDocumentTypeAllowed(bool allowed) { m_bDocumentTypeAllowed = allowed; }
    // Asked now and then while a document loads: once it says so, the load ends with CRunException
    // "已取消" and the old document stays.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

private:
    void CheckLoaded(xmlDocPtr document, const std::string& error, const std::string& name);

    xmlDocPtr m_pDocument = nullptr;
    xmlNodePtr m_pRoot = nullptr;
    bool m_bIndent = false;
    bool m_bKeepBlankText = false;
    bool m_bDocumentTypeAllowed = false;
    std::function<bool()> m_cancelled;
};

// Makes "GB2312" an alias of CP936 and shuts external entities out, once per process.
void InitXmlLibrary();

// Helpers over libxml2 nodes. Whitespace-only text nodes count as absent, as MSXML dropped them.
bool IsBlankText(xmlNodePtr node);
// The first child element of the name (any name when null).
xmlNodePtr FirstChildElement(xmlNodePtr parent, const char* name = nullptr);
// The attribute's text without copying it; null when the element has no such attribute.
const char* AttributeText(xmlNodePtr element, const char* name);
// The element's attribute as UTF-8 text; def when absent.
std::string GetAttributeText(xmlNodePtr element, const char* name, const std::string& def = "");
void SetAttributeText(xmlNodePtr element, const char* name, const std::string& value);
