/*
 * Runs one course's life on disk and on the course server. Open reads the project file, opens the
 * book database, has the server check the course, checks the template, and settles work a killed
 * run left behind. Close reports statistics to the server and stores them. Create builds a new
 * course folder from the system data and the chosen template. Each server request uses a fresh
 * CCourseMgrClient prepared from CAppInfo; a refused check falls back to a password dialog that
 * may also rename the course or offer a password change. m_pDatabase is set by Open or Create once
 * the database opens, and CloseDatabase releases it. Messages go through the optional
 * ISessionPrompt and are silent without one.
 */
#include "coursestore/CourseSession.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseMgrClient.h"
#include "coursestore/CourseProjectFile.h"
#include "coursestore/CourseStatsFile.h"
#include "coursestore/InvalidLogException.h"
#include "coursestore/NodeFile.h"
#include "coursestore/OperationJournal.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/StorableText.h"
#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

constexpr const char* CaptionError = "错误";
constexpr const char* CaptionNotice = "提示";

// A password typed by the user, wiped from memory when it goes.
struct CSecretText {
    std::string text;
    // Overwrites the characters in place before the string's storage is released.
    ~CSecretText() { std::fill(text.begin(), text.end(), '\0'); }
};

// The sub-folders of a folder in name order ignoring case; hidden entries and links left out;
// none for a missing folder.
std::vector<fs::path> ListSubFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    if (!File::IsFolder(folder))
        return folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (File::IsHiddenName(name) || it->is_symlink(error) || !it->is_directory(error))
            continue;
        folders.push_back(it->path());
    }
    // An unreadable template page folder stops the create with the same text as a failed copy.
    if (error)
        throw CRunException("拷贝Skin文件夹失败！");
    // The case-insensitive sort fixes the copy order, whatever order the file system lists entries
    // in.
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        return LessNoCase(a.filename().string(), b.filename().string());
    });
    return folders;
}

void RemoveMade(const std::vector<fs::path>& made)
{
    // Walks backwards, so paths made later, which may lie inside earlier folders, go first. Errors
    // are swallowed, so cleanup never replaces the error that caused it.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (File::IsFolder(*it)) {
            File::DeleteFolderNoThrow(*it);
        } else {
            std::error_code error;
            fs::remove(*it, error);
        }
    }
}

}  // namespace

// The status box of one step: shown when made, closed on every way out.
class CCourseSession::CStatusBox {
public:
    // With a null prompt, m_pBox stays null and every member does nothing.
    CStatusBox(ISessionPrompt* prompt, const std::string& text)
        : m_pPrompt(prompt),
          m_pBox(prompt ? prompt->BeginStatus() : nullptr)
    {
        Show(text);
    }

    void Show(const std::string& text)
    {
        if (m_pBox)
            m_pBox->OnStatus(text, -1);
    }
    void Hold(int milliseconds)
    {
        // The prompt is asked to hold only while this box is still open.
        if (m_pBox)
            m_pPrompt->HoldStatus(milliseconds);
    }
    // Releasing the box closes it. The destructor does the same on every other way out, including
    // exceptions.
    void Close() { m_pBox.reset(); }

private:
    ISessionPrompt* m_pPrompt;
    std::unique_ptr<Tamrovel::IProgress> m_pBox;
};

CCourseSession::CCourseSession(fs::path projectPath, CAppInfo* appInfo, ISessionPrompt* prompt)
    : m_projectPath(std::move(projectPath)),
      m_Folder(m_projectPath),
      m_pAppInfo(appInfo ? appInfo : &CAppInfo::GetInstance()),
      m_pPrompt(prompt)
{
}

CCourseSession::~CCourseSession()
{
    CloseDatabase();
}

void CCourseSession::CloseDatabase()
{
    if (m_pDatabase) {
        m_pDatabase->Close();
        m_pDatabase.reset();
    }
}

CBookDatabase& CCourseSession::GetDatabase()
{
    if (!m_pDatabase)
        throw CRunException("课程数据库没有打开。");
    return *m_pDatabase;
}

void CCourseSession::PrepareClient(CCourseMgrClient& client) const
{
    // SetServerURL may throw CRunException for a non-http scheme. Callers catch that like any
    // server failure, as a retry prompt or a false result.
    client.SetSettingsFile(m_pAppInfo->GetIniPath());
    client.SetServerURL(m_pAppInfo->GetServerURL());
}

std::unique_ptr<CBookDatabase> CCourseSession::MakeDatabase(long courseId) const
{
    return std::make_unique<CBookDatabase>(m_Folder.GetDatabasePath(), m_pAppInfo->GetProvince(),
                                           m_pAppInfo->GetSchoolName(), courseId);
}

void CCourseSession::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    if (m_pPrompt)
        m_pPrompt->MessageBox(text, caption, MessageButtons::Ok, icon);
}

bool CCourseSession::ShowRetryable(const std::string& text)
{
    // Without a prompt this reads as Cancel, so every retry loop ends at once.
    return m_pPrompt && m_pPrompt->MessageBox(text, CaptionError, MessageButtons::RetryCancel, MessageIcon::Error) ==
                            MessageAnswer::Retry;
}

bool CCourseSession::AskPassword(std::string& password)
{
    return m_pPrompt && m_pPrompt->AskPassword(m_CourseInfo, password);
}

bool CCourseSession::AskPasswordChange(std::string& oldPassword, std::string& newPassword)
{
    return m_pPrompt && m_pPrompt->AskPasswordChange({}, oldPassword, newPassword);
}

// ---- Open and the course check ----

bool CCourseSession::Open()
{
    // CRunException passes through unchanged so its text reaches the user; anything else becomes a
    // generic retry message.
    try {
        return OpenSteps();
    } catch (const CRunException&) {
        throw;
    } catch (...) {
        throw CRunException("打开课程时发生错误，请您重试!");
    }
}

bool CCourseSession::OpenSteps()
{
    CStatusBox status(m_pPrompt, "正在读取课程信息...");
    if (!File::IsFile(m_projectPath))
        throw CRunException("找不到课程文件，该课程可能已被移动或删除!");
    ReadProjectFile();

    status.Show("正在连接课程数据库...");
    // A database from an earlier opening is closed first. The new one is stored in m_pDatabase
    // only once it opens, so a failure leaves the session without one.
    CloseDatabase();
    auto database = MakeDatabase(m_CourseInfo.Id);
    if (!database->Open()) {
        database->Close();
        throw CRunException("连接课程数据库失败!");
    }
    m_pDatabase = std::move(database);

    status.Show("正在验证课程信息...");
    const CourseStats stats = GetCourseStats();
    // A false result means the user cancelled or the server refused. m_bOpen stays false, so a
    // later Close does nothing.
    if (!CheckCourseInfo(CCourseMgrClient::CheckAtOpen, stats.Count, stats.Changed, stats.Size, true))
        return false;

    // A course this user cannot write is opened to be read: said once, with what is left to do.
    TellIfUnwritable();

    status.Show("正在检查模板文件...");
    if (!CheckTemplate())
        return false;

    std::vector<fs::path> unowned;
    // Recovery gets the open database and template name to bring the folders in line with them;
    // section folders no section owns come back in unowned.
    SettleKilledWork(m_Folder, {m_pDatabase.get(), m_strTemplateName}, &unowned);
    SetAsideUnownedFolders(unowned);
    SettleRecordings();
    status.Close();
    m_bOpen = true;
    // Counted from zero until Close reports it.
    m_nChanged = 0;
    return true;
}

void CCourseSession::TellIfUnwritable()
{
    // An empty path means every place checked can be written.
    const fs::path place = m_Folder.FindUnwritablePlace();
    if (place.empty())
        return;
    ShowMessage(FormatText("课程“%s”不能修改：“%s”不能写入（只读，或您没有写入的权限）。\n"
                           "您可以浏览课程的栏目和内容，但不能添加、修改或删除栏目，也不能保存页面。\n"
                           "如需修改，请把整个课程文件夹复制到您可以写入的位置后打开副本，或请管理员给您写入的权限。",
                           m_CourseInfo.Name.c_str(), place.c_str()),
                CaptionNotice, MessageIcon::Warning);
}

void CCourseSession::SettleKilledWork(const CCourseFolder& folder, const COperationJournal::CourseState& state,
                                      std::vector<fs::path>* unowned)
{
    // Project-file leftovers are removed before the journal is replayed.
    CCourseProjectFile::RemoveKilledWrites(folder.GetProjectPath());
    COperationJournal(folder.GetDataFolder()).Recover(state, unowned);
}

size_t CCourseSession::SetAsideUnownedFolders(const std::vector<fs::path>& unowned)
{
    if (unowned.empty())
        return 0;
    // The time-named folder lies under the unowned-sections folder; an empty path means it could
    // not be made, and nothing is moved.
    const fs::path aside = CCourseFolder::MakeTimeNamedFolder(m_Folder.GetUnownedSectionsFolder());
    if (aside.empty())
        return 0;
    size_t moved = 0;
    std::string names;
    // The folders the names left and went to, with the new folder's own name, are put on the
    // disk: after a power cut the folders are not set aside again, nor named to the teacher twice.
    File::CDiskFlush renamed;
    renamed.AddFolder(aside);
    renamed.AddFolder(aside.parent_path());
    renamed.AddFolder(aside.parent_path().parent_path());
    // A long list names its first folders; the folder they went to holds them all.
    constexpr size_t NamedAtMost = 20;
    for (const fs::path& folder : unowned) {
        // A folder that cannot be renamed stays where it is and is not counted.
        if (!File::TryRename(folder, aside / folder.filename()))
            continue;
        renamed.AddFolder(folder.parent_path());
        // With 25 folders moved, the text names the first 20, adds "等" once at the 21st, and gives
        // the count 25.
        if (++moved <= NamedAtMost)
            names += (names.empty() ? "" : "、") + folder.filename().string();
        else if (moved == NamedAtMost + 1)
            names += "等";
    }
    try {
        renamed.Flush();
    } catch (const std::exception&) {
        // Moved already: a lost rename only sets the same folder aside again at a later opening.
    }
    // The teacher learns once which folders went where and what room they take.
    if (moved > 0)
        ShowMessage(FormatText("课程中有%zu个栏目文件夹不属于任何栏目（%s），已移至“%s”，共占用%.1f MB磁盘空间。\n"
                               "确认其中没有需要的文件后，您可以删除该文件夹。",
                               moved, names.c_str(), aside.c_str(),
                               static_cast<double>(File::GetFolderSizeNoThrow(aside)) / 1048576.0),
                    CaptionNotice, MessageIcon::Information);
    return moved;
}

void CCourseSession::SettleRecordings()
{
    // A lecture recorded while CourseStudio was gone; one its section could not take is named.
    for (const CNodeFile::KeptRecording& kept : CNodeFile::SettleRecordings(*this)) {
        // The title is put in quotes, or left out when empty.
        const std::string section = kept.sectionTitle.empty() ? std::string() : "“" + kept.sectionTitle + "”";
        ShowMessage(kept.finished ? FormatText("上次为栏目%s录制的视频没有放入该栏目，已保存在“%s”。", section.c_str(),
                                               kept.folder.c_str())
                                  : FormatText("上次为栏目%s录制的视频没有录制完成，已录制的内容保存在“%s”。",
                                               section.c_str(), kept.folder.c_str()),
                    CaptionNotice, MessageIcon::Information);
    }
}

void CCourseSession::ReadProjectFile()
{
    CCourseProjectFile file;
    bool read = false;
    try {
        // A false result and a thrown CException end in the same message.
        read = file.SetFileName(m_projectPath) && file.Read();
    } catch (const CException&) {
        read = false;
    }
    if (!read)
        throw CRunException("读取课程文件失败！");
    m_CourseInfo = file.GetCourseInfo();
    m_strTemplateName = file.GetTemplateName();
}

bool CCourseSession::CheckCourseInfo(int type, long count, long changed, double size, bool showErrors)
{
    // Each pass builds a fresh client. After a password is accepted, the loop sends the check
    // again. An invalid log ends at once. Other failures are retried only when errors are shown
    // and the user picks Retry; Close passes false and so gives up at once.
    for (;;) {
        try {
            CCourseMgrClient client;
            PrepareClient(client);
            if (client.CheckCourseInfo(m_CourseInfo, type, count, changed, size))
                return true;
            if (!VerifyPassword())
                return false;
        } catch (const CInvalidLogException&) {
            if (showErrors)
                ShowMessage("与服务器的连接意外中断，请您重新打开课程。", CaptionError, MessageIcon::Error);
            return false;
        } catch (const CRunException& failure) {
            if (!showErrors || !ShowRetryable(failure.what()))
                return false;
        }
    }
}

bool CCourseSession::RunPasswordDialog(const std::function<bool(std::string&, std::string&)>& ask,
                                       const char* statusText, const PasswordAttempt& attempt)
{
    for (;;) {
        CSecretText first, second;
        // The first text is the password, or the old password for a change; the second text is
        // used only by ChangePassword. Both are wiped when the pass ends.
        if (!ask(first.text, second.text))
            return false;
        // The status box opens only after the dialog has closed, once per attempt.
        CStatusBox status(m_pPrompt, statusText);
        try {
            CCourseMgrClient client;
            PrepareClient(client);
            // A false result from attempt means a refusal already shown to the user, so the loop
            // asks again.
            if (attempt(client, first.text, second.text, status))
                return true;
        } catch (const CRunException& failure) {
            // Closed before the retry box, so the two are never on screen together.
            status.Close();
            if (!ShowRetryable(failure.what()))
                return false;
        }
    }
}

bool CCourseSession::VerifyPassword()
{
    const auto ask = [this](std::string& password, std::string&) { return AskPassword(password); };
    return RunPasswordDialog(
        ask, "正在验证密码...",
        [this](CCourseMgrClient& client, const std::string& password, const std::string&, CStatusBox& status) {
            // Works on a copy, so a refused or partial reply leaves m_CourseInfo untouched.
            CourseInfo course = m_CourseInfo;
            int flags = 0;
            const bool accepted = client.CheckPassword(course, password, &flags);
            status.Close();
            if (!accepted) {
                ShowMessage("密码错误，请您重新输入!", CaptionError, MessageIcon::Error);
                return false;
            }
            // Any change to the Id or either name from the server counts as a rename.
            const bool renamed = course.Id != m_CourseInfo.Id || course.Name != m_CourseInfo.Name ||
                                 course.TeacherName != m_CourseInfo.TeacherName;
            // A reply without both names keeps the ones the course has.
            if (renamed && IsValidCourseInfo(course)) {
                m_CourseInfo = course;
                SaveProjectFile();
                UpdateFixedTitles(m_CourseInfo);
            }
            // Bit 0x10 means the password is still the initial one. The offered change does not
            // affect whether this password was accepted.
            if ((flags & CCourseMgrClient::FlagInitialPassword) && m_pPrompt &&
                m_pPrompt->MessageBox("您的密码为初始密码，我们推荐您更改密码，以保证您课程的安全！\n您要修改密码吗？",
                                      CaptionNotice, MessageButtons::OkCancel, MessageIcon::Question) == MessageAnswer::Ok)
                ChangePassword();
            return true;
        });
}

bool CCourseSession::ChangePassword()
{
    const auto ask = [this](std::string& oldPassword, std::string& newPassword) {
        return AskPasswordChange(oldPassword, newPassword);
    };
    return RunPasswordDialog(ask, "正在修改密码...",
                             [this](CCourseMgrClient& client, const std::string& oldPassword,
                                    const std::string& newPassword, CStatusBox& status) {
                                 // A copy again: the session takes the server's names only when
                                 // they form a valid course.
                                 CourseInfo course = m_CourseInfo;
                                 const bool changed = client.EditPassword(course, oldPassword, newPassword);
                                 status.Close();
                                 if (!changed) {
                                     ShowMessage("修改密码失败，请检查原密码输入是否正确！", CaptionNotice,
                                                 MessageIcon::Error);
                                     return false;
                                 }
                                 if (IsValidCourseInfo(course))
                                     m_CourseInfo = course;
                                 ShowMessage("密码已修改，请您牢记！", CaptionNotice, MessageIcon::Information);
                                 return true;
                             });
}

bool CCourseSession::CheckTemplate()
{
    // A template name from the project file names one folder of the library, nothing else.
    if (CCourseFolder::IsUsableFolderName(m_strTemplateName) &&
        File::IsFolder(m_pAppInfo->GetSiteTemplates().GetTemplateFolder(m_strTemplateName)))
        return true;
    ShowMessage("系统检测到课程模板不存在，可能是模板文件夹被更名或移动，\n请您重新选择", CaptionNotice,
                MessageIcon::Warning);
    std::string chosen = m_strTemplateName;
    // With no prompt, or when the user cancels the choice, Open fails.
    if (!m_pPrompt || !m_pPrompt->ChooseTemplate(chosen))
        return false;
    // A name that cannot be stored is said, and asked for again at the next opening.
    constexpr const char* AskedAgain = "\n所选的模板没有保存到课程文件中，下次打开课程时将再次请您选择模板。";
    try {
        if (!SetTemplateName(chosen))
            ShowMessage("保存课程文件失败！" + std::string(AskedAgain), CaptionError, MessageIcon::Error);
    } catch (const CNoSpaceException& error) {
        ShowMessage(error.Message() + AskedAgain, CaptionError, MessageIcon::Error);
    }
    // Open goes on whether or not the choice was saved.
    return true;
}

bool CCourseSession::SetTemplateName(const std::string& name)
{
    // An unchanged name writes nothing.
    if (name == m_strTemplateName)
        return true;
    const std::string old = m_strTemplateName;
    m_strTemplateName = name;
    bool noSpace = false;
    // On failure the name is restored. Only a lack of space throws, naming the course folder;
    // other failures just return false.
    if (SaveProjectFile(&noSpace))
        return true;
    // The course keeps naming the template it has on disk.
    m_strTemplateName = old;
    if (noSpace)
        throw CNoSpaceException(m_projectPath.parent_path());
    return false;
}

bool CCourseSession::SaveProjectFile(bool* noSpace)
{
    CCourseProjectFile file;
    try {
        // The file is read first, so its other keys (synchro server, user name, last dir) are
        // written back unchanged. A file that fails to read is not saved at all.
        if (file.SetFileName(m_projectPath) && file.Read() && file.SetCourseInfo(m_CourseInfo) &&
            file.SetTemplateName(m_strTemplateName) && file.Write())
            return true;
    } catch (const CException&) {
    }
    if (noSpace)
        *noSpace = file.LastFailedForSpace();
    return false;
}

bool CCourseSession::UpdateFixedTitles(const CourseInfo& info)
{
    // False when no database is open.
    return m_pDatabase && m_pDatabase->SetFixedTitles(m_pAppInfo->GetSchoolName(), info.Name, info.TeacherName);
}

// ---- Statistics ----

CourseStats CCourseSession::GetCourseStats()
{
    CourseStats stats = CCourseStatsFile(m_Folder.GetDataInfoPath()).Read();
    // A value of -1 means the stats file did not hold it. Count and size are then taken from the
    // open database, and Changed keeps the file's value.
    if ((stats.Count == -1 || stats.Size == -1.0) && m_pDatabase) {
        stats.Count = m_pDatabase->GetNodeCount();
        stats.Size = m_pDatabase->GetTotalSize();
    }
    return stats;
}

bool CCourseSession::WriteCourseStats(const CourseStats& stats)
{
    return CCourseStatsFile(m_Folder.GetDataInfoPath()).Write(stats);
}

// ---- Close ----

bool CCourseSession::Close()
{
    if (!m_bOpen)
        return true;
    try {
        CStatusBox status(m_pPrompt, "正在关闭课程...");
        CourseStats stats;
        // Without a database, -1 tells the server the value is not given.
        stats.Count = m_pDatabase ? m_pDatabase->GetNodeCount() : -1;
        stats.Changed = m_nChanged;
        stats.Size = m_pDatabase ? m_pDatabase->GetTotalSize() : -1.0;
        if (CheckCourseInfo(CCourseMgrClient::CheckAtClose, stats.Count, stats.Changed, stats.Size, false)) {
            // After a successful report, Changed is stored as -1 so it is not sent again. After a
            // failure the count is kept, and the next Open sends it.
            stats.Changed = -1;
        } else {
            status.Show("更新服务器信息失败。");
            // The failure text stays up for a second before the box closes.
            status.Hold(1000);
        }
        WriteCourseStats(stats);
        CloseDatabase();
        status.Close();
        m_bOpen = false;
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Create ----

void CCourseSession::Create(const NewCourseParams& params)
{
    // made lists every path Create made, in order, so a failure can undo them in reverse.
    std::vector<fs::path> made;
    try {
        CreateSteps(params, made);
    } catch (const CRunException&) {
        // The database is closed before its folder is removed.
        CloseDatabase();
        RemoveMade(made);
        throw;
    } catch (...) {
        CloseDatabase();
        RemoveMade(made);
        throw CRunException("创建课程时发生异常，请您重试!");
    }
}

void CCourseSession::CreateSteps(const NewCourseParams& params, std::vector<fs::path>& made)
{
    // Another course in the folder must not lose its data to the new one.
    if (File::GetPathKind(m_projectPath) != File::pathMissing || File::IsFile(m_Folder.GetDatabasePath()))
        throw CRunException("课程文件夹中已经有课程，请您重新选择课程文件夹！");
    // Names are checked before anything is made, so a refusal leaves nothing to clean up.
    CheckStorableNames(params.Course);
    m_CourseInfo = params.Course;
    m_strTemplateName = params.TemplateName;

    CStatusBox status(m_pPrompt, "正在建立数据文件...");
    CopyInitialData(params, made);

    status.Show("正在记录课程信息...");
    // Listed before the write, so a partly written file or a later failure removes it.
    made.push_back(m_projectPath);
    WriteNewProjectFile(params);

    auto database = MakeDatabase(params.Course.Id);
    if (!database->Open())
        throw CRunException("打开课程数据库失败！");
    m_pDatabase = std::move(database);
    // The fixed titles take the school, course and teacher names.
    if (!UpdateFixedTitles(params.Course))
        throw CRunException("数据库写入失败!");
    if (!params.InitialNodes.empty()) {
        status.Show("正在建立初始栏目...");
        if (!AddInitialNodes(params.InitialNodes, params.TemplateName))
            throw CRunException("建立初始栏目失败!");
    }
    // Create leaves the session closed; Open must follow before the course is used.
    CloseDatabase();
}

void CCourseSession::CopyInitialData(const NewCourseParams& params, std::vector<fs::path>& made)
{
    CopyCourseData(params, made);
    // The name is checked before any path is built from it.
    if (!CCourseFolder::IsUsableFolderName(params.TemplateName))
        throw CRunException("拷贝Skin文件夹失败！");
    const CSiteTemplates templates = m_pAppInfo->GetSiteTemplates();
    // Each sub-folder of the template's eht folder is copied under the same name into the node
    // resource folder.
    const fs::path pageFolders = templates.GetTemplateFolder(params.TemplateName) / "eht";
    const fs::path nodeResource = m_Folder.GetNodeResourceFolder();
    for (const fs::path& folder : ListSubFolders(pageFolders))
        if (!File::CopyFolderNoThrow(folder, nodeResource / folder.filename()))
            throw CRunException("拷贝Skin文件夹失败！");

    // Css sits beside the node resource folder, not inside it.
    if (!File::CopyFolderNoThrow(templates.GetSkinFolder(params.TemplateName) / "Css", nodeResource.parent_path() / "Css"))
        throw CRunException("拷贝Css失败！");
}

void CCourseSession::CopyCourseData(const NewCourseParams& params, std::vector<fs::path>& made)
{
    for (fs::path& folder : CCourseFolder::CreateCourseFolders(params))
        made.push_back(std::move(folder));
    const fs::path courseFolder = m_Folder.GetFolder();
    // A folder is listed only when it is missing at this point, so a folder that already exists is
    // never on the removal list.
    if (!File::IsFolder(courseFolder))
        made.push_back(courseFolder);
    const fs::path data = m_Folder.GetDataFolder();
    if (!File::IsFolder(data))
        made.push_back(data);
    // Listed before the copy, so a copy that fails partway is removed with the folder.
    if (!File::CopyFolderNoThrow(m_pAppInfo->GetSysDataFolder() / "Data", data))
        throw CRunException("拷贝初始数据失败！");
}

// The project file and the fixed rows keep the names as CP936; a name that cannot be kept is
// refused before anything is made, naming the text and its characters.
void CCourseSession::CheckStorableNames(const CourseInfo& course)
{
    const std::pair<const char*, const std::string*> names[] = {{"课程名称", &course.Name},
                                                                {"教师姓名", &course.TeacherName}};
    for (const auto& [label, text] : names) {
        // An empty result means every character can be kept.
        const std::string characters = UnstorableCharacters(*text);
        if (!characters.empty())
            throw CRunException("记录课程信息失败!\n" + std::string(label) + "“" + ShowableText(*text) +
                                "”含有无法保存的字符：" + characters + "，请修改后重试。");
    }
}

void CCourseSession::WriteNewProjectFile(const NewCourseParams& params)
{
    CCourseProjectFile file;
    bool written = false;
    try {
        // No Read: the new file holds only the course and template keys, and the other members are
        // empty.
        written = file.SetFileName(m_projectPath) && file.SetCourseInfo(params.Course) &&
                  file.SetTemplateName(params.TemplateName) && file.Write();
    } catch (const CException&) {
        written = false;
    }
    if (!written)
        throw CRunException("记录课程信息失败!");
}

CNodeFile CCourseSession::GetRootNode()
{
    const BookNodeInfo root = GetDatabase().GetNode(CBookDatabase::RootId);
    return CNodeFile(*this, root.Id, root.Title, root.Type);
}

bool CCourseSession::AddInitialNodes(const std::vector<InitialNode>& nodes, const std::string& templateName)
{
    try {
        CNodeFile root = GetRootNode();
        // Each entry is taken at most once, so that links that loop cannot run away.
        std::vector<bool> visited(nodes.size(), false);
        return AddInitialNode(root, nodes, 0, templateName, visited);
    } catch (const CException&) {
        return false;
    }
}

bool CCourseSession::AddInitialNode(CNodeFile& parent, const std::vector<InitialNode>& nodes, int index,
                                    const std::string& templateName, std::vector<bool>& visited)
{
    for (;;) {
        // An out-of-range or already-visited index fails the whole build; a NextSibling pointing
        // back to an earlier entry returns false instead of looping.
        if (index < 0 || static_cast<size_t>(index) >= nodes.size() || visited[index])
            return false;
        visited[index] = true;
        const InitialNode& entry = nodes[index];
        // An unselected entry is skipped along with its children, but its siblings are still
        // followed.
        if (entry.Selected) {
            CNodeFile child = parent.AddChild(entry.Title);
            if (entry.FirstChild < 0) {
                // A leaf gets a page named by Page, or by its Title when Page is empty.
                if (!child.CreatePage(templateName, entry.Page.empty() ? entry.Title : entry.Page))
                    return false;
            } else if (!AddInitialNode(child, nodes, entry.FirstChild, templateName, visited)) {
                return false;
            }
        }
        if (entry.NextSibling < 0)
            return true;
        // Siblings are walked in this loop; children are reached by recursion.
        index = entry.NextSibling;
    }
}

// ---- Section folder changes ----

void CCourseSession::SetNodeFolderChangedHandler(std::function<void(int)> handler)
{
    // The mutex lets PostNodeFolderChanged run on another thread while the handler is swapped.
    std::lock_guard lock(m_changedMutex);
    m_changedHandler = std::move(handler);
}

void CCourseSession::PostNodeFolderChanged(int nodeId)
{
    std::lock_guard lock(m_changedMutex);
    // Without a handler, ids collect in the set, each id once, until TakeChangedNodes.
    if (m_changedHandler)
        m_changedHandler(nodeId);
    else
        m_changedNodes.insert(nodeId);
}

std::set<int> CCourseSession::TakeChangedNodes()
{
    std::lock_guard lock(m_changedMutex);
    // Returns the set and leaves it empty in one locked step, so no id is lost between the two.
    return std::exchange(m_changedNodes, {});
}
