#pragma once
// The node store of one classroom package: NodeList.xml of the data folder in a CDomDocument,
// the data folder (NodeList.xml and the nodes' content documents <Id>.xml) and the resource
// folder (one folder <Id> per node). Nodes are found anywhere in the document by their Id.
//
// NodeList.xml is written whole, through a temporary file and a rename, each time a node is
// saved; a writer that makes a package beside its place (the package composer) may defer these
// writes to one Flush at its end.

#include "bookstore/BookStore.h"
#include "bookstore/DomDocument.h"

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CXmlBookStore : public CBookStore {
public:
    // E_INVALIDARG, a source text that does not name the two folders.
    static constexpr long InvalidSource = static_cast<long>(0x80070057L);

    CXmlBookStore();
    ~CXmlBookStore() override;

    // "<data folder>;<resource folder>"; further parts are ignored. Loads NodeList.xml; a damaged
    // list, or one in which two nodes carry the same Id (and so is no tree), a node lacks its Id or
    // an Id is no section number written in plain decimal digits, is refused with CCOMException
    // Damaged(<why>), which names the Id as the file writes it.
    void Open(const std::string& source) override;
    // The same with the two folders apart (a folder whose name holds ";" cannot be named in a source text).
    void Open(const std::filesystem::path& dataFolder, const std::filesystem::path& resourceFolder);
    // Writes NodeList.xml when deferred writes are pending.
    void Close() override;

    // The name the messages give the node list: its path unless set (a copy of another's list).
    void SetListName(std::string name) { m_strListName = std::move(name); }
    // The refusal of this list as damaged: "节点列表 <name> 已损坏：<why>。".
    std::string Damaged(const std::string& why) const;
    // Asked now and then while the list loads (CDomDocument::SetCancelCheck).
    void SetCancelCheck(std::function<bool()> cancelled) { m_Document.SetCancelCheck(std::move(cancelled)); }

    CDomDocument& GetDocument() { return m_Document; }
    const std::filesystem::path& GetDataFolder() const { return m_strDataFolder; }
    const std::filesystem::path& GetResourceFolder() const { return m_strResourceFolder; }
    const std::filesystem::path& GetNodeListPath() const { return m_strNodeListPath; }

    // The Node element whose Id attribute is the number's decimal text; null when none.
    xmlNodePtr SelectNodeById(long id) const;
    // Finds nodes by Id through a table instead of a walk of the document: for a caller that looks
    // up or appends many nodes (a sync job, the package composer). The table follows every Id the
    // node classes write; a caller that changes Ids or removes elements by other means must not use it.
    // It is made at the first lookup or change of an Id, so a store whose nodes are never looked up
    // (the server's list of an upload) costs no table.
    void UseIdIndex(bool use);
    // Told by the node classes when an element's Id attribute changes.
    void NoteIdChange(xmlNodePtr element, const char* oldId, const std::string& newId);
    // Every Node element the test accepts, in document order.
    std::vector<xmlNodePtr> SelectNodes(const std::function<bool(xmlNodePtr)>& test) const;

    // Saves NodeList.xml now, or marks it changed while writes are deferred.
    void SaveNodeList();
    void SetDeferredSave(bool deferred) { m_bDeferred = deferred; }
    // Writes NodeList.xml when a deferred save is pending.
    void Flush();
    // How files of the store are committed: Yes waits for the disk (the default).
    void SetFlushMode(Tamrovel::File::CAtomicFile::Flush flush) { m_flush = flush; }
    Tamrovel::File::CAtomicFile::Flush GetFlushMode() const { return m_flush; }
    // For a package that nobody reads before its writer is done (one made beside its place):
    // files are written in place, without a temporary file each.
    void SetWritesInPlace(bool inPlace) { m_bInPlace = inPlace; }
    bool GetWritesInPlace() const { return m_bInPlace; }

    // Told each time a node already in the document moves to a fresh Id to make room for an
    // appended node (old Id, new Id), so a caller's own table of Ids can follow.
    std::function<void(long, long)> OnIdChanged;

private:
    // The table of UseIdIndex from the document as it stands, unless made already.
    void MakeIdIndex() const;

    CDomDocument m_Document;
    std::filesystem::path m_strDataFolder;
    std::filesystem::path m_strResourceFolder;
    std::filesystem::path m_strNodeListPath;
    std::string m_strListName;
    bool m_bDeferred = false;
    bool m_bChanged = false;
    bool m_bInPlace = false;
    bool m_bIndexed = false;
    mutable bool m_bIndexMade = false;
    mutable std::unordered_map<std::string, xmlNodePtr> m_idIndex;
    // Node elements with an Id, counted when the list was opened: the table's size.
    size_t m_nIdCount = 0;
    Tamrovel::File::CAtomicFile::Flush m_flush = Tamrovel::File::CAtomicFile::Flush::Yes;
};
