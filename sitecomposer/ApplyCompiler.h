#pragma once
// The application website ("申报网站") of a course: the Skin folder of its template mirrored into
// the target, then every top-level page of the target rewritten: "<%title%>" becomes the content
// of the course section the title names (found by its title, or through the custom-title file by
// its Id), "<@name@>" the school, course or teacher name, the course-site link, or a custom title.
//
// The mirror deletes whatever else is in the target, so a target that holds files and was not
// made by this composer (no marker file of ours) is refused before anything is touched. The
// marker is written first and stays: a failed or cancelled run leaves a target that the next
// run may compose over.

#include "sitecomposer/BookCompileParam.h"
#include "sitecomposer/BookCompiler.h"
#include "sitecomposer/ComposingFolder.h"

#include "coursestore/BookNodeInfo.h"
#include "foundation/FolderOps.h"
#include "foundation/ThreadTask.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CBookDatabase;

// Every text between an opening and the next closing mark, in order, appended to tokens.
void ExtractTokens(std::vector<std::string>& tokens, std::string_view text, std::string_view open,
                   std::string_view close);
// The [Title] value of the default title in the custom-title file; "" when there is none.
std::string GetCustomTitle(const std::filesystem::path& iniFile, std::string_view defaultTitle);

class CApplyCompiler : public Tamrovel::CThreadTask, public Tamrovel::File::CFolderWalkCallBack {
public:
    static constexpr const char* MarkerName = CComposingFolder::ApplicationSiteMark;
    // Where a section's files go in the site: res/<Id>/res for a page's resources, res/<Id>/content
    // for the folder of any other section's file.
    static constexpr const char* ResourceFolder = "res";

    CApplyCompiler();
    ~CApplyCompiler() override;

    void SetParam(const ApplyCompileParam& param);
    // The template library; the program folder's SysData/VoduzadorozTemplates unless set.
    void SetTemplatesFolder(const std::filesystem::path& folder) { m_templatesFolder = folder; }
    std::string GetErrorText() const { return m_strErrorText; }
    // The target held files of someone else and was left as it was: nothing may be composed into it.
    bool TargetRefused() const { return m_bTargetRefused; }

    static unsigned ThreadProc(void* task);
    // Runs the composition under the callback; the state: 1 done, 0 failed, 2 cancelled.
    int Compose(Tamrovel::Win32::MFC::CThreadCallBackBasic* callback);

    // Folder-walk callback.
    bool IsCancelled() override { return Tamrovel::CThreadTask::IsCancelled(); }
    bool OnFile(const std::filesystem::path& path) override;
    bool OnFolder(const std::filesystem::path& path) override { return true; }

    // The steps, public for the tests.
    void ReadTemplateName();
    // Refuses a foreign non-empty target; creates the target and writes the marker.
    void CheckTarget();
    void CopyTemplate();
    int CountPages() const;
    void RewritePages();
    std::string ReplaceSectionTokens(std::string page, const std::filesystem::path& projectFile, CBookDatabase& database);
    std::string ReplaceTextTokens(std::string page, const std::filesystem::path& projectFile);
    std::string GetCourseSiteLink() const;

private:
    void DoWork();
    // The replacement of one section token (the same for every page of the run).
    std::string SectionReplacement(const std::string& token, const std::filesystem::path& projectFile,
                                   CBookDatabase& database);
    std::string SectionContent(const BookNodeInfo& node, const std::filesystem::path& projectFile,
                               CBookDatabase& database);
    CSiteTemplates Templates() const;
    std::vector<std::filesystem::path> TopLevelPages() const;

    ApplyCompileParam m_param;
    std::filesystem::path m_templatesFolder;
    std::string m_strTemplate;
    std::string m_strErrorText;
    uint64_t m_dwTotalBytes = 0;
    uint64_t m_dwDoneBytes = 0;
    int m_nPageCount = 0;
    int m_nPagesDone = 0;
    std::map<std::string, std::string> m_sectionTexts;
    // The run has begun to change the target (what a failure leaves there is said then).
    bool m_bTargetTouched = false;
    bool m_bTargetRefused = false;
};
