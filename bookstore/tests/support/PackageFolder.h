#pragma once
// A package folder made for a test under the system's temporary folder, removed at the end:
// Data/DataBase/Book/NodeList.xml with the given text, and Data/Courseware/Book.

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"
#include "foundation/tests/support/TempFolder.h"

#include <filesystem>
#include <string>

class CPackageFolder {
public:
    static constexpr const char* EmptyNodeList = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\"/></Book>";

    explicit CPackageFolder(const std::string& nodeList = EmptyNodeList);

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::filesystem::path DataFolder() const { return m_folder / "Data/DataBase/Book"; }
    std::filesystem::path ResourceFolder() const { return m_folder / "Data/Courseware/Book"; }
    std::filesystem::path NodeList() const { return DataFolder() / "NodeList.xml"; }
    std::string Source() const { return DataFolder().string() + ";" + ResourceFolder().string(); }
    // Opens the store on the package.
    void OpenStore(CXmlBookStore& store) const { store.Open(Source()); }

private:
    Tamrovel::Testing::CTempFolder m_folder;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The node of that Id, opened on the store; a test failure when there is none.
CBookNode OpenNode(CXmlBookStore& store, long id);
