#pragma once
// One Node element of a package's NodeList.xml, with its content document <Id>.xml in the data
// folder and its resource folder <Id>/ in the resource folder. The node's content is its page
// HTML (ContentType 0, kept in the content document's body) or its Content attribute.
//
// Ids are unique in the document. Appending a node whose Id is already used moves the node that
// carries it to a fresh Id, with its files and every reference to it (ChangeId).

#include "bookstore/XmlElement.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class CBookNodeList;
class CNodeContent;

class CBookNode : public CXmlElement {
public:
    CBookNode() = default;
    ~CBookNode() override = default;

    // The Id attribute as a number; -1 when the node has none.
    long GetId() const;
    // Whether the element is a Node element: a child list holds every child element, and a damaged
    // list may hold others.
    bool IsNodeElement() const;
    void Attach(const long* key) override;
    // As CXmlElement::Clear; the content counts as not loaded (its text stays).
    void Clear() override;
    // TimeLastModified becomes now, then Save.
    void Touch() override;
    // The files of the node and of every node below it, the deepest first; NodeList.xml stays.
    void DeleteFiles() override;

    // Writes the cache into the element, saves NodeList.xml and, for a page whose content is
    // loaded, its content document.
    void Save();
    std::filesystem::path GetContentFile() const;
    std::filesystem::path GetResourceFolder() const;
    bool GetChildren(CBookNodeList& list) const;
    long GetChildCount() const;
    void DeleteOwnFiles();
    void DeleteContentFile();
    void DeleteResourceFolder();

    // Content.
    long GetContentType() const;
    std::string GetContent();
    // Reads the content: a page's from its content document (every child of body joined), any
    // other kind's from the Content attribute. Throws when a page's document cannot be read.
    void LoadContent();
    void SetContent(CNodeContent& content);
    void SetWindow(bool newWindow, const std::string& windowSize);
    // Deletes the node's files, then SetContent and SetWindow.
    void ReplaceContent(CNodeContent& content, bool newWindow, const std::string& windowSize);
    // Gives the node a new content text, written by the next Save of a page.
    void SetContentText(std::string text);
    void WriteContentDocument();

    // Ids.
    void AppendChild(CBookNode& child);
    long NewNodeId() const;
    bool NodeIdExists(long id) const;
    // Moves the node to a new Id: its resource folder first, then its content document and the
    // document; when saving fails the folder and the Id go back. Then the in-site links and the
    // page links of other nodes that named the old Id follow.
    void ChangeId(long newId);
    void UpdateContentNodeIdReferences(long oldId);
    void UpdateInnerLinks(long oldId);

    // Matching nodes of two trees (synchronisation).
    std::string GetTitle() const;
    bool IsSystemNode() const;
    long GetTimeLastModified() const;
    // The title; a system node's without its first byte (its marker).
    std::string GetComparisonTitle() const;
    // The first child in document order whose comparison title is the title; false when none or
    // when this node has no Id.
    bool FindChildByTitle(CBookNode& out, const char* title) const;
    // The Id of the parent element (-1 when it has none).
    long GetParentId() const;
    void GetParent(CBookNode& out) const;
    // Takes newId; a node elsewhere that holds it first moves to a fresh random Id.
    void SetIdMovingOther(long newId);

private:
    // DeleteFiles, walking each node (by Id) once.
    void DeleteFilesBelow(std::set<long>& walked);

    bool m_bContentLoaded = false;
    std::string m_strContent;
    // The content document holds m_strContent as it stands.
    bool m_bContentWritten = false;
    // Appended here and not yet written: the node has no content document of its own.
    bool m_bAppended = false;
};

// GetComparisonTitle of the element's node, read from the element without a node's cache.
std::string ReadComparisonTitle(xmlNodePtr element);

// A random number in 0 to 0x7FFF7FFF: two 15-bit draws of the C library's generator, seeded once
// per process.
long GenerateRandomId();

// Every prefix + oldId in the text that no further digit follows becomes prefix + newId (old Id 12
// leaves a reference to 123 alone).
std::string ReplaceIdReferences(std::string_view text, std::string_view prefix, long oldId, long newId);

// The text of a new content document.
extern const char* const NewContentDocumentText;

// The bytes of a new content document holding the page text, written without a document of its
// own; nothing when the text needs more than CDATA sections in the document's encoding.
std::optional<std::string> NewContentDocumentBytes(std::string_view utf8);
