#pragma once
// The import of a WebCT course export (imsmanifest.xml and the exported content folder) into an
// existing course: every item of the manifest's first organization becomes a section under the
// teacher node, nested and ordered as in the manifest; an item whose resource is web content
// points into the copy of the export's content folder. Runs without windows.
//
// The manifest is untrusted: it is parsed without network access and without entity expansion,
// only elements named "item" become sections, and an href, read as the address it is (the file
// its percent escapes spell), that could leave the copied content (absolute, "..", a scheme, NUL)
// gives its item no content. Items that are skipped or left without content are counted and named.
// The copied content's pages and text files are marked to read as their bytes say (MarkUtf8Text).

#include "bookstore/DomDocument.h"
#include "foundation/Progress.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CBookDatabase;
struct _xmlNode;

// The manifest document, parsed the safe way (CDomDocument, its document type read but its
// entities never expanded). Throws Tamrovel::COM::CCOMException (E_FAIL) naming the file and why in
// words when it cannot be read or parsed.
class CManifestDocument {
public:
    explicit CManifestDocument(const std::filesystem::path& path);

    _xmlNode* GetDocumentElement() const;

private:
    CDomDocument m_document;
};

class CWctImport {
public:
    // programFolder holds AppInfo.ini, whose settings make the course's title key; progress gets
    // the percentage of the manifest's items done as its position.
    explicit CWctImport(std::filesystem::path programFolder, Tamrovel::IProgress* progress = nullptr);

    // The checks of the dialog's input: the warning to show, or "" when both paths are usable.
    static std::string CheckInput(const std::string& exportFolder, const std::string& project);

    // Imports the manifest into the course database, then copies the content folder. Throws
    // Tamrovel::CRunException (COM exceptions included) with the text to show; sections added
    // before a failure stay, and the content is not copied then. A manifest with no organization
    // holding items is such a failure, with nothing added or copied.
    void Import(const std::filesystem::path& exportFolder, const std::filesystem::path& project);

    // All the manifest's items, known once it is read.
    int GetTotal() const { return m_nTotal; }
    int GetImported() const { return m_nImported; }
    int GetSkipped() const { return m_nSkipped; }
    // Why items were skipped or left without content, one line each.
    const std::vector<std::string>& GetProblems() const { return m_problems; }
    // The copied content folder's name; empty when the export had none.
    const std::string& GetContentFolder() const { return m_strContentFolder; }
    // The text of the final box.
    std::string ResultText() const;

    static std::filesystem::path DatabasePath(const std::filesystem::path& project);
    // Where the content folders are copied: the course's NodeResource/WebCT, each import's into a
    // folder no earlier import used (below a numbered folder when its name is taken).
    static std::filesystem::path WebContentFolder(const std::filesystem::path& project);

private:
    void OpenTargetDatabase(const std::filesystem::path& exportFolder, const std::filesystem::path& project);
    void ImportManifest(CBookDatabase& database, const std::filesystem::path& exportFolder);
    void ImportItemTree(CBookDatabase& database, _xmlNode* item, int parentId, _xmlNode* resources);
    int ImportItem(CBookDatabase& database, _xmlNode* item, int parentId, _xmlNode* resources);
    void LinkItemResource(CBookDatabase& database, _xmlNode* resources, const std::string& identifierRef, int sectionId,
                          const std::string& title);
    void FindContentFolder(const std::filesystem::path& exportFolder);
    void ChooseImportFolder(const std::filesystem::path& project);
    std::filesystem::path ContentCopy(const std::filesystem::path& project) const;
    void CopyWebContent(const std::filesystem::path& exportFolder, const std::filesystem::path& project);
    void Step();

    std::filesystem::path m_programFolder;
    Tamrovel::IProgress* m_progress;
    int m_nTotal = 0;
    int m_nDone = 0;
    int m_nImported = 0;
    int m_nSkipped = 0;
    std::vector<std::string> m_problems;
    std::string m_strContentFolder;
    // The folder below WebContentFolder that holds this import's copy; empty: the copy is there.
    std::string m_strImportFolder;
};

// The named attribute's value as UTF-8 ("" when missing).
std::string GetNodeAttribute(_xmlNode* node, const char* name);
