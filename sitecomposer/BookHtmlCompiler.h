#pragma once
// The HTML course site: the template's skin at the top of the target, the folder of every
// section in the course's tree under Content with its recorded lectures prepared, a private
// working copy of the course database read through the course tree reader (titles in clear), one
// content page per section and one tree-loading page per section with children, and the school,
// course and teacher names filled into the skin. Every text of the course is escaped for its
// place in a page. The site is made beside the target and takes its place when whole, without
// the working copy; a failed, cancelled or killed run leaves the earlier site.

#include "sitecomposer/BookCompiler.h"

#include "coursestore/CourseTreeReader.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CBookHtmlCompiler : public CBookCompiler {
public:
    // Name of the working copy at the top of the target.
    static constexpr const char* SiteDatabaseName = "KTCourse.mdb";

    CBookHtmlCompiler() = default;
    ~CBookHtmlCompiler() override;

    // The standard page around a body (CR LF line ends).
    static std::string WrapPage(std::string_view body);
    static std::string MakeNewWindowPage(int openType, std::string_view link);
    static std::string MakeFramePage(std::string_view link);
    // Every UTF-16 unit of the text as "&#N;" (what is not UTF-8 as U+FFFD): safe inside a
    // script string as well as in HTML text.
    static std::string EncodeCharRefs(std::string_view text);
    // The local time of a TimeLastModified value in the suite's fixed format "yyyy-M-d H:mm:ss";
    // the value as it stands when it holds no time.
    static std::string FormatFileTime(const std::string& value);
    // Each placeholder of the text replaced by its value in one pass: a value is never searched
    // for placeholders again.
    static std::string FillPlaceholders(std::string_view text,
                                        std::initializer_list<std::pair<std::string_view, std::string_view>> values);

    // The section folders are copied on a few threads at once: one file's progress at a time.
    bool OnFileFound(const std::filesystem::path& path, const Tamrovel::File::FindData& data) override;

protected:
    void DoWork() override;
    void DiscardWork() override;

private:
    void CopySiteFiles();
    // Each listed section folder into its folder of Content, a few at a time.
    void CopySectionFolders(const std::vector<std::unique_ptr<Tamrovel::File::CListedFolder>>& trees);
    void ResetSiteDatabaseAttributes();
    void OpenSiteDatabase();
    void CloseSiteDatabase();
    long CountNodes();
    void PrepareNodes();

    void WriteNodePages(int rootId);
    std::string MakeContentPage(const CourseTreeRow& row);
    std::string MakeFileInfoPage(const std::string& fileName, double size, const std::string& comment,
                                 std::string_view link, const std::string& timeLastModified);
    std::string MakeChildrenListPage(int id, const std::vector<const CourseTreeRow*>& children);
    std::string MakeLoadNodePage(int id, const std::vector<const CourseTreeRow*>& children);
    void FillCourseNames();

    // The target is the course's database folder or holds it further down: a target that must
    // not be used.
    bool TargetHoldsCourseDatabase() const;
    // The working copy and the pages, in the site as it is made.
    std::filesystem::path SiteDatabasePath() const { return m_work.Folder() / SiteDatabaseName; }
    std::filesystem::path ContentFolder() const { return m_work.Folder() / "Content"; }
    std::filesystem::path TempLibFolder() const;
    // Writes a page as CP936 bytes (characters CP936 lacks as character references).
    static void SavePage(const std::filesystem::path& path, std::string_view utf8);
    // A template file as UTF-8 text, lines joined by LF, no final line end; "" when missing.
    static std::string ReadTemplateText(const std::filesystem::path& path);

    std::mutex m_progressMutex;                 // the section folders' copies report one at a time
    std::unique_ptr<CCourseTreeReader> m_tree;  // the working copy, read-only
    std::unordered_set<int> m_reachable;        // the root and the sections in its tree
    std::vector<CourseTreeRow> m_sections;      // every section of the working copy, read once
    // Video sections whose step succeeded: their path in the site, the player page.
    std::unordered_map<int, std::string> m_videoPaths;
    // The section page templates as WriteNodePages read them.
    std::string m_fileInfoTemplate;
    std::string m_childrenListTemplate;
    long m_nNodeCount = 0;
    long m_nNodesDone = 0;
};

// One HTML composition as the progress page runs it: the project read, the composer set up from
// it and run under the callback. Returns the composer's state (1 done, 0 failed, 2 cancelled).
struct HtmlSiteJob {
    std::filesystem::path Project;
    std::filesystem::path Target;
    int Province = 0;
    std::string SchoolName;
    std::filesystem::path TemplatesFolder;  // empty: the program folder's
};
int ComposeHtmlCourseSite(const HtmlSiteJob& job, Tamrovel::Win32::MFC::CThreadCallBackBasic* callback,
                          std::string& errorText);

// How one HTML composition ended: the state, its message text, and what it could not compose.
struct HtmlSiteResult {
    int State = 0;  // 1 done, 0 failed, 2 cancelled
    std::string ErrorText;
    ComposeProblems Problems;
};
HtmlSiteResult ComposeHtmlCourseSite(const HtmlSiteJob& job, Tamrovel::Win32::MFC::CThreadCallBackBasic* callback);
