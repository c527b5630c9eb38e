#pragma once
// The base of the course-site composers: a worker task that is at the same time the callback of
// its own folder copies (every copied file moves the bar, a cancel stops between two files). It
// holds the job, the progress and message conventions, the course's title key and the video step
// applied to a recorded lecture.

#include "sitecomposer/BookCompileParam.h"
#include "sitecomposer/ComposingFolder.h"

#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"
#include "foundation/ThreadTask.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CSiteTemplates;
class CTitleCipher;
struct CourseTreeRow;

// What a composition could not compose as the course holds it, beside its message text: the
// finish page lists it. A run with any of it ends as failed, with the site made as far as it goes.
struct ComposeProblems {
    // Sections whose stored title did not decipher to text: Id and the title as the pages show
    // it (U+FFFD for what was not text).
    std::vector<std::pair<int, std::string>> UndecipheredTitles;
    // Loops in the parent links, each the Ids of one loop in parent order; these sections and
    // the ones below them got no page.
    std::vector<std::vector<int>> Cycles;
    // Sections cut off from the root without a loop (a missing parent, and the rows below it),
    // in Id order; they got no page.
    std::vector<int> Unreachable;
    // Sections whose content could not go into the site (a refused path or link, a failed video
    // step): Id and the message.
    std::vector<std::pair<int, std::string>> LostSections;
    // Files of a section's folder that were left out while the rest of it went in (a symbolic
    // link, a page beyond the bound of pages): Id and the message naming the file.
    std::vector<std::pair<int, std::string>> LeftOutFiles;

    bool Empty() const
    {
        return UndecipheredTitles.empty() && Cycles.empty() && Unreachable.empty() && LostSections.empty() &&
               LeftOutFiles.empty();
    }
};

class CBookCompiler : public Tamrovel::CThreadTask, public Tamrovel::File::CFolderWalkCallBack {
public:
    // The report while a failed or cancelled run removes its unfinished work, with the share removed.
    static constexpr const char* DiscardText = "正在删除未完成的合成结果...";
    // The report once the new content is in the target, while the content it replaced is removed,
    // with the share removed, up to 100. The run has completed: a cancel no longer changes that.
    static constexpr const char* ReplacedText = "合成结果已放入目标文件夹，正在清理旧内容...";

    CBookCompiler();
    ~CBookCompiler() override;

    void SetSchoolInfo(int province, const std::string& schoolName);
    void SetTemplateName(const std::string& name);
    void SetCompileParam(BookCompileParam* param) { m_pParam = param; }
    // The site-template library; the program folder's SysData/Templates unless set.
    void SetTemplatesFolder(const std::filesystem::path& folder) { m_strTemplatesFolder = folder; }
    std::string GetErrorText() const { return m_strErrorText; }
    const ComposeProblems& GetProblems() const { return m_problems; }

    // The worker procedure handed to Run.
    static unsigned CompileThreadProc(void* task);

    // Runs the composition under the callback and returns its state: 1 done, 0 failed, 2 cancelled.
    int Compose(Tamrovel::Win32::MFC::CThreadCallBackBasic* cb);

    // Folder-copy callback. Once the work is in the target a cancel comes too late: the run has
    // completed.
    bool IsCancelled() override { return !m_work.IsCommitted() && Tamrovel::CThreadTask::IsCancelled(); }
    bool OnFile(const std::filesystem::path& path) override;
    // Hands the file to OnFile with the size the walk read, so that the bar needs no second read.
    bool OnFileFound(const std::filesystem::path& path, const Tamrovel::File::FindData& data) override;
    bool OnFolder(const std::filesystem::path& path) override { return true; }

    // The course's title key, made from the school settings and the job's course Id; the
    // composers read the titles in clear through a CCourseTreeReader made with it.
    const CTitleCipher& TitleCipher();
    // The video step of one section whose recording folder is already in the target: the stream
    // gets the script commands rebuilt from the recording's script file, and the template's player
    // page is copied beside it. Every failure becomes CRunException "视频文件被损坏！".
    void ComposeVideoNode(const std::filesystem::path& projectFile);

protected:
    virtual void DoWork() = 0;
    // After a failed or cancelled run: remove what must not stay behind in the target.
    virtual void DiscardWork() {}
    // Removes the work folder, reported as DiscardText with the share removed.
    void DiscardWorkFolder();
    // The work takes the target's place (CComposingFolder::Commit); the removal of what it
    // replaced is reported as ReplacedText with the share removed, ending at 100.
    void CommitWork(CComposingFolder::Keep keep);

    void ShowProgress(const std::string& text, int position);
    void AddMessage(const std::string& text);
    // The templates folder given, else the user's templates over the installation's.
    CSiteTemplates GetTemplates() const;
    // Records the problems and their messages; the run then ends as failed once the work is done.
    void ReportProblems(const ComposeProblems& problems);
    // Records a section whose content the site does not get, with its message.
    void ReportLostSection(int id, const std::string& message);
    // The one check of a section's stored path before either composer writes it out: an outside
    // link must be a web or mail address, any other path a file inside the section folders. A
    // refused one is reported as a lost section with the message that names it.
    bool AcceptSectionPath(const CourseTreeRow& row);
    // A stored section path that is a file of the course: relative and inside the section folders.
    static bool IsConfinedPath(std::string_view stored);
    // The one check of what a section's content names in the course's section folders, before
    // either composer takes it: no symbolic link on the way to it (the walks never follow one, so
    // the content would be missing), and a page no larger than the bound of pages (PageBound.h).
    // A refused section is reported as lost, with the message that names the link or the page.
    // Of an accepted section, every link in its folder and every page there beyond the bound (but
    // the file a section of a file names, which goes along as a file) is left out and named.
    bool AcceptSectionFiles(const CourseTreeRow& row);
    // Removes from a copy of the section folders what AcceptSectionFiles left out.
    void RemoveLeftOutFiles(const std::filesystem::path& sectionFolders) const;
    // The course's section folders (NodeResource).
    std::filesystem::path NodeResourceFolder() const;
    // Section folders N<Id> (named in either case) as listed for a copy, by folder name.
    using SectionListings = std::map<std::string, Tamrovel::File::CListedFolder, std::less<>>;
    // The listings a composer copies the section folders from, or null when it has none. With them
    // AcceptSectionFiles looks at what the copy takes instead of at the folders once more: a folder
    // they lack (none was there, or it is a link) gives the copy nothing.
    virtual const SectionListings* ListedSectionFolders() const { return nullptr; }

    BookCompileParam* m_pParam = nullptr;
    std::filesystem::path m_strTarget;
    std::string m_strErrorText;
    std::string m_strTemplate;
    int m_nProvince = 0;
    std::string m_strSchoolName;
    // Bytes of the copy step in progress (0: the copy shows no progress) and bytes copied so far.
    uint64_t m_dwTotalBytes = 0;
    uint64_t m_dwDoneBytes = 0;
    ComposeProblems m_problems;
    // Where the run composes before the result takes the target's place.
    CComposingFolder m_work;

private:
    // The files of accepted sections left out, relative to the section folders; a refused own page
    // among them, which a copy of the whole folder would carry.
    std::vector<std::filesystem::path> m_leftOutFiles;
    void LeaveOutSectionFiles(const CourseTreeRow& row, const std::filesystem::path& nodeResource,
                              const std::filesystem::path& ownFile);
    // The files of one of the section's folders left out (path and why), named in path order.
    void ReportLeftOut(const CourseTreeRow& row, const std::filesystem::path& nodeResource,
                       std::vector<std::pair<std::filesystem::path, std::string>>& leftOut);
    // The listed entry at the resolved path below the section folders ("/" between names); nothing
    // when no listing holds the path's first folder or the path has no entry there.
    std::optional<Tamrovel::File::FindData> FindListed(std::string_view relative) const;
    // What the listings saw at a path on the way to a section's file below nodeResource; nothing
    // where they hold no entry (the section folder itself, a hidden name), which is then looked at.
    Tamrovel::WayLook ListedWay(const std::filesystem::path& nodeResource) const;
    class CRemovalReport;

    // The size of the file OnFileFound hands to OnFile; OnFile called otherwise reads it.
    const Tamrovel::File::FindData* m_pFoundFile = nullptr;
    // The copy's position and total when OnFile last reported: a file reports when either moved.
    int m_nReportedPercent = -1;
    uint64_t m_dwReportedTotal = 0;

    // Writes the stream with the rebuilt script commands into temp; throws on failure.
    static void CopyRecordingScript(const std::filesystem::path& folder, const std::filesystem::path& stream,
                                    const std::filesystem::path& temp);

    std::filesystem::path m_strTemplatesFolder;
    std::unique_ptr<CTitleCipher> m_pTitleCipher;
};

using Tamrovel::ProgressPercent;

// Runs one composition job as the progress page does: the job's project read into the compile
// parameter, the compiler set up from the job and run under the callback. The caller has already
// given the compiler its own settings. Result holds State, ErrorText and Problems.
template <typename Result, typename Job>
Result ComposeJob(CBookCompiler& compiler, const Job& job, Tamrovel::Win32::MFC::CThreadCallBackBasic* callback)
{
    BookCompileParam param;
    param.Project.SetFileName(job.Project);
    if (param.Project.Read())
        param.BookProject = job.Project;
    param.TargetFolder = job.Target;
    compiler.SetSchoolInfo(job.Province, job.SchoolName);
    compiler.SetTemplateName(param.Project.GetTemplateName());
    if (!job.TemplatesFolder.empty())
        compiler.SetTemplatesFolder(job.TemplatesFolder);
    compiler.SetCompileParam(&param);
    Result result;
    result.State = compiler.Compose(callback);
    // The parameter ends here; the compiler must not keep pointing at it.
    compiler.SetCompileParam(nullptr);
    result.ErrorText = compiler.GetErrorText();
    result.Problems = compiler.GetProblems();
    return result;
}
