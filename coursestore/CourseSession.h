#pragma once
// The course the authoring program has open: its project file, folder, identity on the course
// server, site template, database and the count of changes since it was opened. Opening checks
// the project file, connects the database, checks the course with the course server (asking for
// the password when the server wants it) and checks the template folder; closing sends the last
// check with the course statistics and keeps them in DataInfo.dti. A session made for a new
// course is used for Create and then discarded; the new course is opened with a fresh session.
//
// Everything runs on the thread that owns the session. Windows stay outside: status boxes,
// messages, password dialogs and the template choice go through ISessionPrompt.

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseInfo.h"
#include "coursestore/CourseStats.h"
#include "coursestore/NewCourseParams.h"
#include "coursestore/NodeFile.h"
#include "coursestore/OperationJournal.h"
#include "coursestore/SessionPrompt.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CAppInfo;
class CCourseMgrClient;

class CCourseSession : public ICourseContext {
public:
    // Milliseconds between two course checks while the course is open (the main frame's timer).
    static constexpr int CheckInterval = 180000;

    // A closed session of the project file; settings of the running program when none given.
    // Without a prompt every question is answered with Cancel.
    explicit CCourseSession(std::filesystem::path projectPath, CAppInfo* appInfo = nullptr,
                            ISessionPrompt* prompt = nullptr);
    // Closes the database when one is held; sends no course check.
    ~CCourseSession() override;
    CCourseSession(const CCourseSession&) = delete;
    CCourseSession& operator=(const CCourseSession&) = delete;

    // True when the course is open; false when the user gave up at the course check or the
    // template check; CRunException with the failure text otherwise.
    bool Open();
    // The course check (type 264 at opening and before composing, 8 every CheckInterval, 520 at
    // closing); true when the course server accepted the course. Never throws a server failure:
    // it is shown (with Retry) when showErrors, else it makes the result false.
    bool CheckCourseInfo(int type, long count, long changed, double size, bool showErrors);
    // The periodic check: type 8 without statistics, errors shown. It may wait on dialogs, so the
    // caller's timer must not start another check while one runs.
    bool CheckPeriodically() { return CheckCourseInfo(8, -1, -1, -1.0, true); }
    // Moves the section folders that no row owns (an import that was killed leaves them, with
    // the files it had copied; the journal's settling finds them) into a new folder of
    // GetUnownedSectionsFolder, so that neither a section made later nor a composed site takes
    // them. Returns how many moved. Opening does it.
    size_t SetAsideUnownedFolders(const std::vector<std::filesystem::path>& unowned);
    // What the opening does before anything reads the course: what killed writes of the project
    // file left goes (CCourseProjectFile::RemoveKilledWrites), and the journal finishes or undoes
    // what killed operations left; section folders no row owns are given in unowned (when given).
    static void SettleKilledWork(const CCourseFolder& folder, const COperationJournal::CourseState& state,
                                 std::vector<std::filesystem::path>* unowned = nullptr);
    // Lectures recorded while CourseStudio was gone become their sections' content, or are kept
    // and named to the teacher (CNodeFile::SettleRecordings). Opening does it.
    void SettleRecordings();
    bool VerifyPassword();
    bool ChangePassword();
    bool CheckTemplate();

    // Makes a new course (folders, initial data, project file, database, fixed titles, initial
    // sections) at this session's project path. Throws CRunException with the failure text; a
    // failure removes what this call made.
    void Create(const NewCourseParams& params);
    // Sends the last check with the statistics, writes DataInfo.dti and closes the database.
    // True when closed (also when it was not open).
    bool Close();

    CourseStats GetCourseStats();
    bool WriteCourseStats(const CourseStats& stats);
    // Book row 3, the root of the section tree.
    CNodeFile GetRootNode();
    bool AddInitialNodes(const std::vector<InitialNode>& nodes, const std::string& templateName);

    void ReadProjectFile();
    // Stores the name in the project file; false when it could not, CNoSpaceException when the
    // disk had no room for it. The name stays the old one then.
    bool SetTemplateName(const std::string& name);
    // noSpace, when given, tells whether a failed write lacked space.
    bool SaveProjectFile(bool* noSpace = nullptr);
    bool UpdateFixedTitles(const CourseInfo& info);
    void MarkChanged() { ++m_nChanged; }

    const std::filesystem::path& GetProjectPath() const { return m_projectPath; }
    const CCourseFolder& GetFolder() const { return m_Folder; }
    std::filesystem::path GetDataFolder(bool trailingSlash = false) const
    {
        return m_Folder.GetDataFolder(trailingSlash);
    }
    std::filesystem::path GetNodeResourceFolder(bool trailingSlash) const
    {
        return m_Folder.GetNodeResourceFolder(trailingSlash);
    }
    // The open database, or null.
    CBookDatabase* GetOpenDatabase() const { return m_pDatabase.get(); }
    bool IsOpen() const { return m_bOpen; }
    int GetChangedCount() const { return m_nChanged; }

    void SetPrompt(ISessionPrompt* prompt) { m_pPrompt = prompt; }
    // Who answers the section objects' questions (ICourseContext::GetPrompt).
    void SetUserPrompt(IUserPrompt* prompt) { m_pUserPrompt = prompt; }
    // Called on a folder-watch thread with the Id of a section whose folder changed; it must only
    // hand the Id to the owning thread. Without one the Ids wait for TakeChangedNodes.
    void SetNodeFolderChangedHandler(std::function<void(int)> handler);
    std::set<int> TakeChangedNodes();

    // ICourseContext. GetDatabase throws CRunException when no database is open.
    CBookDatabase& GetDatabase() override;
    std::filesystem::path GetNodeResourceFolder() const override { return m_Folder.GetNodeResourceFolder(); }
    std::string GetTemplateName() const override { return m_strTemplateName; }
    CourseInfo GetCourseInfo() const override { return m_CourseInfo; }
    CAppInfo& GetAppInfo() override { return *m_pAppInfo; }
    IUserPrompt* GetPrompt() override { return m_pUserPrompt; }
    void PostNodeFolderChanged(int nodeId) override;

protected:
    // The course folders and the initial data of a new course: the course root with its three
    // folders, SysData's Data folder, the template's page folders and its style folder. Every
    // folder or file it makes is added to made, so that a failed Create can take it away.
    virtual void CopyInitialData(const NewCourseParams& params, std::vector<std::filesystem::path>& made);
    // The part every course shares: the course folders and SysData's Data folder ("拷贝初始数据失败！").
    void CopyCourseData(const NewCourseParams& params, std::vector<std::filesystem::path>& made);

private:
    class CStatusBox;

    bool OpenSteps();
    // The notice of a course that cannot be written (CCourseFolder::FindUnwritablePlace).
    void TellIfUnwritable();
    bool ShowRetryable(const std::string& text);
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon);
    // A password dialog until the attempt is final: the attempt returns false to show the dialog
    // again; a server failure offers Retry (the dialog again) and Cancel.
    using PasswordAttempt = std::function<bool(CCourseMgrClient&, const std::string&, const std::string&, CStatusBox&)>;
    bool RunPasswordDialog(const std::function<bool(std::string&, std::string&)>& ask, const char* statusText,
                           const PasswordAttempt& attempt);
    bool AskPassword(std::string& password);
    bool AskPasswordChange(std::string& oldPassword, std::string& newPassword);
    void PrepareClient(CCourseMgrClient& client) const;
    std::unique_ptr<CBookDatabase> MakeDatabase(long courseId) const;
    void CreateSteps(const NewCourseParams& params, std::vector<std::filesystem::path>& made);
    static void CheckStorableNames(const CourseInfo& course);
    void WriteNewProjectFile(const NewCourseParams& params);
    bool AddInitialNode(CNodeFile& parent, const std::vector<InitialNode>& nodes, int index,
                        const std::string& templateName, std::vector<bool>& visited);
    void CloseDatabase();

    std::filesystem::path m_projectPath;
    CCourseFolder m_Folder;
    CourseInfo m_CourseInfo;
    std::string m_strTemplateName;
    bool m_bOpen = false;
    int m_nChanged = 0;
    std::unique_ptr<CBookDatabase> m_pDatabase;

    CAppInfo* m_pAppInfo;
    ISessionPrompt* m_pPrompt;
    IUserPrompt* m_pUserPrompt = nullptr;
    std::mutex m_changedMutex;
    std::set<int> m_changedNodes;
    std::function<void(int)> m_changedHandler;
};
