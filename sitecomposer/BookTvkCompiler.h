#pragma once
// The classroom package: the empty package and the template's styles, then one node per section
// in NodeList.xml with its content (a page's text in its content document, the section's files
// in the node's resource folder), then a second pass that rewrites the links between sections
// inside the pages. The course database is only read, never copied. The section folders are
// listed with the empty package, and each is copied straight into its node's resource folder when
// the walk reaches its section.
//
// The package is made in a hidden folder beside the target and moved into the target only when
// the whole composition succeeded: a failed or cancelled run leaves the target as it was. Files
// of an earlier package in the target that this run does not write stay.

#include "sitecomposer/BookCompiler.h"

#include "coursestore/CourseTreeReader.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CBookNode;
class CNodeContent;
class CXmlBookStore;

class CBookTvkCompiler : public CBookCompiler {
public:
    // Old link text to new link text, in ascending byte order of the old text.
    using InnerLinkMap = std::map<std::string, std::string>;

    CBookTvkCompiler();
    ~CBookTvkCompiler() override;

    // The empty package; the program folder's SysData/TVKEmptyData unless set.
    void SetEmptyPackageFolder(const std::filesystem::path& folder) { m_emptyPackage = folder; }

    // A section's node Id: the first seven hexadecimal digits of the MD5 of its decimal Book Id.
    static long MakeNodeId(long bookId);
    // A course page as the package stores it: "res/" at the start of an attribute value becomes
    // the node's resource folder, "../Css/" the template's style sheets.
    static std::string ConvertPageText(std::string_view text, long nodeId);
    // The links "../n<Book Id>/<file>" of a course page, each ending at the next double quote.
    static void CollectInnerLinks(std::string_view pageText, InnerLinkMap& links);

    // Book Id to node Id of every section the walk made a node for.
    const std::map<long, long>& GetSectionNodeIds() const { return m_SectionNodeIds; }

protected:
    void DoWork() override;
    void DiscardWork() override;
    const SectionListings* ListedSectionFolders() const override { return &m_sectionTrees; }

private:
    void CopyEmptyPackage();
    void OpenCourseDatabase();
    void CloseCourseDatabase();
    void WriteNodeTree();
    void AppendSections(CXmlBookStore& store, int bookParentId);
    void WriteInSiteLinkSections(CXmlBookStore& store);
    // What the copy of a section's files gives its node: the bytes its resource folder holds (-1:
    // the section brought no folder), the page as copied, and the file a file node names there.
    struct CopiedSection {
        double size = -1.0;
        std::optional<std::string> page;
        std::string content;
    };
    void WriteSectionContent(const CourseTreeRow& row, CBookNode& node);
    // The section's files into the node's resource folder; false when the section is lost (it is
    // reported) or the run was cancelled.
    bool CopySectionFiles(const CourseTreeRow& row, long nodeId, CopiedSection& copied);
    // A file section whose stored path begins with a folder other than its own: content of the
    // course's section folders it shares with others, as PackLoader's sections name it.
    static bool IsOutsideSection(const CourseTreeRow& row);
    // Carries the file of such a section and what it needs (CollectOutsideSectionFiles) into the
    // resource folder; content gets the file's path there. The bytes carried; throws
    // CRunException when the section's file is not there to carry.
    uint64_t CopyOutsideSection(const CourseTreeRow& row, const std::filesystem::path& resource, std::string& content);
    // The node's content and window by the section's kind.
    void WriteNodeContent(const CourseTreeRow& row, CBookNode& node, CopiedSection& copied);
    void WriteVideoNode(const CourseTreeRow& row, CBookNode& node, double size,
                        const std::function<void(CNodeContent&&)>& write);
    void WriteInSiteLinkNode(const CourseTreeRow& row, CBookNode& node, bool newWindow, const std::string& windowSize);
    void RewriteInnerLinks(CXmlBookStore& store);
    void MapInnerLinks(InnerLinkMap& links);
    long GetBookType(long bookId) const;
    void WriteNodeXml(CXmlBookStore& store, long nodeId, const InnerLinkMap& links);
    void CommitPackage();
    long SectionNodeId(long bookId) const;
    // The listing of the section's folder N<Id> (named in either case); null when the course has none.
    const Tamrovel::File::CListedFolder* SectionTree(int bookId) const;
    // Copies the section's folder into the node's resource folder, its pages and text files marked
    // as File::MarkUtf8Text would mark them; how many it marked. A page's Content.htm as copied goes
    // into pageBytes (none when the copy has no such file).
    size_t CopySection(const Tamrovel::File::CListedFolder& tree, const std::filesystem::path& resource, bool page,
                       std::optional<std::string>& pageBytes);
    std::filesystem::path PackageResourceFolder(long nodeId) const;
    void ShowSectionProgress();

    std::filesystem::path m_emptyPackage;
    // The package is made here (m_work's folder) before it takes the target's place.
    std::filesystem::path m_workFolder;
    // The package's resource folder as text ending in a separator: a section's folder is made from
    // it for every section.
    std::string m_resourceFolderText;
    // The course's section folders N<Id> as listed, by folder name, and their bytes.
    SectionListings m_sectionTrees;
    uint64_t m_sectionTreeBytes = 0;
    // The in-site links of each page section, as the walk collected them.
    std::map<int, InnerLinkMap> m_pageLinks;
    std::unique_ptr<CCourseTreeReader> m_tree;
    std::map<long, long> m_SectionNodeIds;
    // Every section row by Id, and the rows the walk reached.
    std::unordered_map<int, CourseTreeRow> m_rows;
    // The sections below each row, in their order.
    std::unordered_map<int, std::vector<int>> m_children;
    std::unordered_set<int> m_reached;
    long m_nSectionCount = 0;
    long m_nSectionsDone = 0;
};

// One package composition as the progress page runs it: the project read, the composer set up
// from it and run under the callback.
struct ClassroomPackageJob {
    std::filesystem::path Project;
    std::filesystem::path Target;
    int Province = 0;
    std::string SchoolName;
    std::filesystem::path TemplatesFolder;     // empty: the program folder's
    std::filesystem::path EmptyPackageFolder;  // empty: the program folder's
};

struct ClassroomPackageResult {
    int State = 0;  // 1 done, 0 failed, 2 cancelled
    std::string ErrorText;
    ComposeProblems Problems;
};
ClassroomPackageResult ComposeClassroomPackage(const ClassroomPackageJob& job,
                                               Tamrovel::Win32::MFC::CThreadCallBackBasic* callback);
