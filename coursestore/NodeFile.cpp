#include "coursestore/NodeFile.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/CourseFolder.h"
#include "desktop/DocBridge.h"
#include "desktop/FileType.h"
#include "coursestore/FileUtil.h"
#include "coursestore/FolderImport.h"
#include "coursestore/OperationJournal.h"
#include "desktop/FolderWatch.h"
#include "coursestore/PageUtil.h"
#include "coursestore/RecordingFolder.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/UserPrompt.h"
#include "coursestore/VideoNode.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "foundation/FolderOps.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "foundation/ThreadTask.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Tamrovel::CRunException;
namespace File = Tamrovel::File;

namespace {

constexpr const char* kPageName = "Content.htm";

bool IsRealFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// A free name in the folder; CRunException with the text when none can be had. A folder known to
// be empty is not looked at.
std::string FreeName(std::string_view name, const fs::path& folder, const char* failure, bool folderIsEmpty = false)
{
    std::string result;
    if (!Tamrovel::ChooseUniqueFileName(name, folder, result, nullptr, folderIsEmpty))
        throw CRunException(failure);
    return result;
}

// The section's copy of a teacher's page or text file, or of every one in a copied folder, reads as
// its bytes say wherever it is shown (File::MarkUtf8Text); a copy that cannot be marked fails as the
// copy would.
void MarkCopyOrFail(const fs::path& copy, const char* failure)
{
    try {
        File::MarkUtf8Text(copy);
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, copy.parent_path());
        throw CRunException(failure);
    }
}

// New content is copied into a fresh name of its stage, which is dropped whole when the creation
// fails, so the copy needs no temporary file of its own.
void CopyFileOrFail(const fs::path& from, const fs::path& to, bool overwrite, const char* failure)
{
    // The suite's one copy: a file with holes keeps them.
    try {
        File::CopyOneFile(from, to, overwrite);
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, to.parent_path());
        throw CRunException(failure);
    }
    MarkCopyOrFail(to, failure);
}

// A new video needs the player and the recorder the program found at its start; without them the
// old content stays untouched.
void RefuseVideoWithout(const MediaSupport& media)
{
    if (media.bPlayer && media.bEncoder)
        return;
    const char* missing = media.bPlayer ? "Windows Media Encoder 9" : "Windows Media Player 9";
    throw CRunException(std::string("系统检测到您的计算机没有安装") + missing + ", 无法启动视频制作工具。");
}

void CopyFolderOrFail(const fs::path& from, const fs::path& to, const char* failure)
{
    if (!IsRealFolder(from))
        throw CRunException(failure);
    try {
        File::CopyFolder(from, to, true, nullptr);
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, to.parent_path());
        throw CRunException(failure);
    }
    MarkCopyOrFail(to, failure);
}

// Writes every byte; false with errno set when a write fails.
bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Copies a regular file to a new file (an existing target fails); the bytes copied, or -1 with no
// target left behind. A page or text file is read once and written as the suite keeps it, with the
// mark a folder's copy gives it (Utf8MarkPrefix).
int64_t CopyNewFile(const fs::path& from, const fs::path& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat info {};
    int out = -1;
    if (fstat(in, &info) == 0 && S_ISREG(info.st_mode) &&
        Tamrovel::Fault::Step(Tamrovel::Fault::Op::Write, to.native()) == 0)
        out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        close(in);
        errno = error;
        return -1;
    }
    int64_t copied = 0;
    bool failed = false;
    const File::CCopyPrefix& marking = File::Utf8MarkPrefix();
    if (const std::string name = to.filename().string(); marking.Takes(name)) {
        std::string bytes;
        failed = !File::ReadToEnd(in, bytes);
        if (!failed) {
            const std::string_view mark = marking.Prefix(name, bytes);
            failed = !WriteAllBytes(out, mark) || !WriteAllBytes(out, bytes);
            copied = static_cast<int64_t>(mark.size() + bytes.size());
        }
    }
    // The size read at the start ends the copy without one more call to find the end.
    while (!failed && copied < info.st_size) {
        const ssize_t done = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(info.st_size - copied), 0);
        if (done > 0) {
            copied += done;
        } else if (done == 0) {
            break;
        } else if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // File systems that cannot copy in the kernel get a plain read and write.
            char buffer[1 << 16];
            ssize_t got;
            while ((got = read(in, buffer, sizeof buffer)) > 0) {
                if (!WriteAllBytes(out, std::string_view(buffer, static_cast<size_t>(got)))) {
                    failed = true;
                    break;
                }
                copied += got;
            }
            failed = failed || got < 0;
            break;
        } else if (errno != EINTR) {
            failed = true;
        }
    }
    int error = failed ? errno : 0;
    close(in);
    if (close(out) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (failed) {
        unlink(to.c_str());
        errno = error;
        return -1;
    }
    return copied;
}

// The folder "<page>.files" beside an HTML page (its name matched ignoring case); empty when there
// is none.
fs::path PageCompanionFolder(const fs::path& source)
{
    if (!Tamrovel::IsHtmlFile(source))
        return {};
    const fs::path companion = Tamrovel::FindPathIgnoringCase(source.parent_path() / (source.stem().string() + ".files"));
    return !companion.empty() && IsRealFolder(companion) ? companion : fs::path();
}

std::vector<fs::path> EntriesOf(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    return entries;
}

}  // namespace

struct CNodeFile::NewContent {
    int type = NodeContentNone;
    std::string path;  // stored form
    std::string fileName;
    std::string comment;
    int64_t size = -1;  // bytes of the content when known without measuring the folder
};

struct CNodeFile::CopiedFile {
    std::string name;  // relative to the stage
    int64_t size = -1;
};

// Where new content is made before it takes the section folder's place: a stage the course's
// journal names (COperationJournal), beside the section folders. Once the row that names the
// content is committed, the content takes the folder's place, whether that held old content or
// none: a kill at any moment leaves the old content (or the empty folder) with the old row, or the
// new content with the new one.
class CNodeFile::CContentStage {
public:
    explicit CContentStage(CNodeFile& section) : m_course(section.GetCourse())
    {
        const COperationJournal journal = COperationJournal::OfCourse(m_course);
        COperationJournal::Intent intent;
        intent.kind = COperationJournal::Kind::NewSections;
        intent.mark = NextOperationMark(section.GetDatabase());
        // No section is added: no folder is a leftover of this one.
        intent.firstId = std::numeric_limits<int>::max();
        intent.stage = COperationJournal::FreshFolderName(journal.GetNodeResourceFolder(), COperationJournal::StageTag);
        if (intent.mark < 0)
            ThrowDatabaseFailure(section.GetDatabase());
        m_entry.emplace(journal.Begin(intent));
        m_build = intent.stage / "new" / std::to_string(section.GetId());
        std::error_code ec;
        fs::create_directories(m_build, ec);
        if (ec) {
            Settle();
            if (File::IsNoSpace(ec))
                throw CNoSpaceException(journal.GetNodeResourceFolder());
            throw CRunException("创建文件夹失败！");
        }
    }
    // An unused stage takes its content along.
    ~CContentStage() { Settle(); }
    const fs::path& Folder() const { return m_build; }
    // The mark the row's transaction sets.
    std::int64_t Mark() const { return m_entry ? m_entry->GetIntent().mark : -1; }

    // The row's commit (the journal puts the stage on the disk first); once it is committed, the
    // new content takes the folder's place. A batch that could not be committed throws its failure
    // (COperationJournal::CEntry::CommitAndSettle), the stage undone.
    void Commit(CBookDatabase::CBatch& batch)
    {
        std::optional<COperationJournal::CEntry> entry = std::exchange(m_entry, std::nullopt);
        entry->CommitAndSettle(batch, COperationJournal::StateOf(m_course));
    }

private:
    void Settle()
    {
        if (m_entry)
            m_entry->Settle(COperationJournal::StateOf(m_course));
        m_entry.reset();
    }

    ICourseContext& m_course;
    fs::path m_build;
    std::optional<COperationJournal::CEntry> m_entry;
};

CNodeFile::CNodeFile(ICourseContext& course, int id, std::string title, int type)
    : m_pCourse(&course),
      m_nId(id),
      m_strTitle(std::move(title)),
      m_nType(type)
{
}

CNodeFile::CNodeFile(CNodeFile&& other) noexcept
    : m_pCourse(other.m_pCourse),
      m_nId(other.m_nId),
      m_strTitle(std::move(other.m_strTitle)),
      m_nType(other.m_nType),
      m_pWatch(std::move(other.m_pWatch))
{
}

CNodeFile::~CNodeFile() = default;

CBookDatabase& CNodeFile::GetDatabase() const
{
    return m_pCourse->GetDatabase();
}

std::string CNodeFile::GetPath() const
{
    return GetDatabase().GetPath(m_nId);
}

std::string CNodeFile::GetContentPath() const
{
    const std::string path = GetPath();
    if (m_nType == NodeContentNone || path.find("://") != std::string::npos)
        return path;
    return (m_pCourse->GetNodeResourceFolder() / Tamrovel::FromStoredPath(path)).string();
}

std::string CNodeFile::ContentRefusal() const
{
    const std::string path = GetPath();
    if (m_nType == NodeContentNone || path.find("://") != std::string::npos)
        return {};
    return CCourseFolder::RefuseSectionPath(m_pCourse->GetNodeResourceFolder(), path);
}

ViewKind CNodeFile::GetViewKind() const
{
    switch (m_nType) {
    case NodeContentPage:
    case NodeContentSite:
    case NodeContentLink:
    case NodeContentCourseware:
    case NodeContentInSiteLink:
        return ViewContent;
    case NodeContentFile:
        return Tamrovel::IsBrowserFileType(fs::path(GetContentPath()).extension().string()) ? ViewContent : ViewToolBtn;
    case NodeContentVideo:
        return ViewToolBtn;
    default:
        return ViewNothing;
    }
}

fs::path CNodeFile::FolderOf(const ICourseContext& course, int id)
{
    // Appended in place: a path copied whole again costs more than the folder's name.
    fs::path folder = course.GetNodeResourceFolder();
    folder /= "N" + std::to_string(id);
    return folder;
}

fs::path CNodeFile::GetFolder() const
{
    return FolderOf(*m_pCourse, m_nId);
}

bool CNodeFile::FindChild(std::string_view title) const
{
    return GetDatabase().HasChildTitle(m_nId, title);
}

CNodeFile CNodeFile::FindChildByTitle(std::string_view title) const
{
    CBookDatabase& database = GetDatabase();
    const BookNodeInfo found = database.GetChildByTitle(m_nId, title);
    if (found.Id < 0 && !database.GetLastError().empty())
        ThrowDatabaseFailure(database);
    return CNodeFile(*m_pCourse, found.Id, std::string(title), found.Type);
}

CNodeFile CNodeFile::AddChild(std::string_view title)
{
    CBookDatabase& database = GetDatabase();
    const int id = database.AddNode(m_nId, title);
    if (id < 0)
        ThrowDatabaseFailure(database);
    CNodeFile child(*m_pCourse, id, std::string(title), NodeContentNone);
    bool made = false;
    try {
        made = child.MakeEmptyFolder();
    } catch (const CNoSpaceException&) {
        database.DeleteNode(id);
        throw;
    }
    if (!made) {
        const int error = errno;
        database.DeleteNode(id);
        if (File::IsNoSpace(error))
            throw CNoSpaceException(GetFolder().parent_path());
        throw CRunException("创建文件夹失败！");
    }
    return child;
}

bool CNodeFile::MakeEmptyFolder()
{
    return MakeEmptyFolderAt(GetFolder());
}

bool CNodeFile::MakeEmptyFolderAt(const fs::path& folder)
{
    if (Tamrovel::Fault::Step(Tamrovel::Fault::Op::MakeFolder, folder.native()) != 0)
        throw CNoSpaceException(folder.parent_path());
    std::error_code ec;
    if (fs::create_directory(folder, ec))
        return true;
    if (ec) {
        fs::create_directories(folder, ec);
        if (File::IsNoSpace(ec))
            throw CNoSpaceException(folder.parent_path());
        return !ec;
    }
    // An Id is given again when the row that had it was rolled back (an interrupted import);
    // what that row's content left in the folder is not this section's.
    return IsRealFolder(folder) && File::EmptyFolderNoThrow(folder);
}

bool CNodeFile::GetChildren(CNodeFileList& children) const
{
    return GetDatabase().ForEachChild(m_nId, [&](BookNodeInfo&& row) {
        children.push_back(std::make_unique<CNodeFile>(*m_pCourse, row.Id, std::move(row.Title), row.Type));
    });
}

bool CNodeFile::Delete()
{
    m_pWatch.reset();
    CBookDatabase& database = GetDatabase();
    try {
        const COperationJournal journal = COperationJournal::OfCourse(*m_pCourse);
        const COperationJournal::CourseState state = COperationJournal::StateOf(*m_pCourse);
        journal.Recover(state);
        // The rows go first, all in one transaction; the folders follow once they are gone, so a
        // kill leaves every remaining row with its folder and the journal names what is to go.
        CBookDatabase::CBatch batch(database);
        COperationJournal::Intent intent;
        intent.kind = COperationJournal::Kind::DeleteSections;
        intent.mark = NextOperationMark(database);
        if (!batch.HasBegun() || intent.mark < 0 || !database.GetBranchIds(m_nId, intent.ids))
            return false;
        COperationJournal::CEntry entry = journal.Begin(intent);
        const bool deleted = database.DeleteBranch(m_nId) && database.SetOperationMark(intent.mark) &&
                             entry.Commit(batch);
        entry.Settle(state);
        return deleted;
    } catch (const std::exception&) {
        return false;
    }
}

bool CNodeFile::ClearContent()
{
    // No content is new content too: an empty stage takes the folder's place once the empty row is
    // committed, so a kill at any moment leaves the old content with its row or none with none.
    try {
        CContentStage stage(*this);
        StoreContent(stage, {NodeContentNone, "", "", "", 0}, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string CNodeFile::StoredPathOf(int id, const std::string& relative)
{
    return "N" + std::to_string(id) + "\\" + Tamrovel::ToStoredPath(fs::path(relative));
}

std::string CNodeFile::StoredPath(const std::string& relative) const
{
    return StoredPathOf(m_nId, relative);
}

void CNodeFile::CreateContent(const NodeFileParam& param, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    if (param.nCreateType == CreateFromFolderTree) {
        ImportFolder(param.strImportFolder, param.strImportFilter, param.nOpenType, callBack);
        return;
    }
    if (param.nCreateType == CreateVideo) {
        RefuseVideoWithout(param.media);
        RecordVideo(param.nOpenType);
        return;
    }
    // The section keeps its content when the link would be refused by the composed site.
    if (param.nCreateType == CreateOutsideLink && !Tamrovel::IsAllowedOutsideLink(param.strOutsideLink))
        throw CRunException("链接地址“" + param.strOutsideLink + "”不是网页或邮件地址，不能使用！");
    if (param.nCreateType == CreateOutsideFile && CFileCopy::IsPlainFile(param.strOutsideFile)) {
        if (const std::string why = Tamrovel::OfficeExtensionMismatch(param.strOutsideFile); !why.empty())
            TellNotOffice(param.strOutsideFile, why);
        CFileCopy copy(*this, param);
        copy.Copy();
        copy.Store();
        return;
    }
    CContentStage stage(*this);
    NewContent content;
    try {
        content = MakeContent(stage, param, callBack);
    } catch (const CNoSpaceException&) {
        // Named by the section's folder, where the content goes, not by its stage.
        throw CNoSpaceException(GetFolder());
    }
    StoreContent(stage, content, param.nOpenType);
}

CNodeFile::NewContent CNodeFile::MakeContent(CContentStage& stage, const NodeFileParam& param,
                                             Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    NewContent content;
    switch (param.nCreateType) {
    case CreateBlankPage:
        content = MakeBlankPage(stage.Folder());
        break;
    case CreateOutsideFile:
        content = ImportFile(stage.Folder(), param, callBack);
        break;
    case CreateOfficeDocument:
        content = MakeOfficeDocument(stage.Folder(), param.nOfficeType, param.bSaveAsWebPage, callBack);
        break;
    case CreateSite:
        content = ImportSite(stage.Folder(), param.strSiteFolder, param.strSiteHomePage);
        break;
    case CreateOutsideLink:
        content = {NodeContentLink, param.strOutsideLink, "", ""};
        break;
    case CreateCourseware:
        content = ImportAuthorCourseware(stage.Folder(), param.strCoursewareFolder);
        break;
    case CreateInSiteLink:
        content = SetSiteLink(param.strInSiteLink);
        break;
    default:
        throw CRunException("无效的栏目内容类型！");
    }
    return content;
}

void CNodeFile::StoreContent(CContentStage& stage, const NewContent& content, int openType)
{
    CBookDatabase& database = GetDatabase();
    // The size goes into the same write as the content: known, or measured in the stage, which
    // holds what the section's folder will. A second write could find the disk full after the
    // content went in.
    const double size = static_cast<double>(content.size >= 0 ? content.size
                                                              : File::GetFolderSizeNoThrow(stage.Folder()));
    // The row and the operation mark in one transaction: the mark tells a later run that the
    // staged content belongs in the section folder. A mark some other operation committed
    // meanwhile would make that tell wrong: the store is refused then.
    CBookDatabase::CBatch batch(database);
    const std::int64_t mark = database.GetOperationMark();
    if (!batch.HasBegun() || mark < 0 || mark >= stage.Mark() ||
        !database.SetNodeContent(m_nId, content.type, content.path, openType, content.fileName, content.comment, size) ||
        !database.SetOperationMark(stage.Mark()))
        ThrowDatabaseFailure(database);
    // The folder's watch follows the old content aside.
    m_pWatch.reset();
    stage.Commit(batch);
    m_nType = content.type;
}

CNodeFile::NewContent CNodeFile::MakeBlankPage(const fs::path& stage)
{
    std::error_code ec;
    fs::create_directories(stage / "res", ec);
    // A page that could not be made is reported rather than left as a row pointing at nothing.
    if (ec || !CopyTemplatePage(m_pCourse->GetTemplateName(), CSiteTemplates::GeneralPageName, stage))
        throw CRunException("拷贝文件失败！");
    return {NodeContentPage, StoredPath(kPageName), "", ""};
}

bool CNodeFile::CopyTemplatePage(std::string_view templateName, std::string_view pageName, const fs::path& folder) const
{
    const CSiteTemplates templates = m_pCourse->GetAppInfo().GetSiteTemplates();
    std::error_code ec;
    fs::path page = templates.GetPagePath(templateName, pageName);
    if (!fs::is_regular_file(page, ec))
        page = templates.GetGeneralPagePath(templateName);
    if (!fs::is_regular_file(page, ec))
        return false;
    return Tamrovel::TryWriteTextFile(folder / kPageName, Tamrovel::ReadTextFileOrEmpty(page) + "\n");
}

bool CNodeFile::CreatePage(std::string_view templateName, std::string_view pageName)
{
    try {
        CContentStage stage(*this);
        std::error_code ec;
        fs::create_directories(stage.Folder() / "res", ec);
        if (ec || !CopyTemplatePage(templateName, pageName, stage.Folder()))
            return false;
        StoreContent(stage, {NodeContentPage, StoredPath(kPageName), "", ""}, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CNodeFile::SavePage(std::string_view text)
{
    const fs::path page = GetFolder() / kPageName;
    // A section folder or page that is a link would carry the write out of the course.
    const std::string stored = "N" + std::to_string(m_nId) + "/" + kPageName;
    if (const std::string why = CCourseFolder::RefuseSectionPath(m_pCourse->GetNodeResourceFolder(), stored);
        !why.empty())
        throw CRunException("页面 " + page.string() + " 没有保存：" + why + "，已拒绝写入。");
    // The old page keeps a second name (in the Data folder, out of the section's size) until the
    // new page's size is stored: a save whose size cannot be stored is undone whole, and its
    // journal entry finds the old page in place.
    File::CKeptName old(page, COperationJournal::OfCourse(*m_pCourse).GetDataFolder());
    try {
        File::WriteTextFile(page, text);
    } catch (const std::exception& error) {
        RethrowIfNoSpace(error, GetFolder());
        throw;
    }
    // Without the old page to bring back the new one stays saved; its size is measured again at
    // its next save.
    if (UpdateSize() || !old.Restore())
        return true;
    ThrowDatabaseFailure(GetDatabase());
}

bool CNodeFile::UpdateSize()
{
    return UpdateNodeSize(*m_pCourse, m_nId);
}

bool CNodeFile::UpdateNodeSize(ICourseContext& course, int nodeId)
{
    const fs::path folder = FolderOf(course, nodeId);
    const int64_t size = IsRealFolder(folder) ? File::GetFolderSizeNoThrow(folder) : -1;
    return course.GetDatabase().SetSize(nodeId, static_cast<double>(size));
}

CNodeFile::NewContent CNodeFile::ImportFile(const fs::path& stage, const NodeFileParam& param,
                                            Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    const fs::path source = param.strOutsideFile;
    const std::string name = source.filename().string();
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(source, ec))
        throw CRunException("拷贝文件出错!");
    CopiedFile copied;
    if (Tamrovel::IsOfficeFile(source))
        copied = ImportOfficeFile(stage, source, callBack);
    else if (const fs::path companion = PageCompanionFolder(source); !companion.empty())
        copied = ImportPageWithFolder(stage, source, companion);
    else
        copied = CopyUnderFreeName(stage, source, "拷贝文件出错!");
    return {NodeContentFile, StoredPath(copied.name), name, param.strComment, copied.size};
}

bool CNodeFile::ShouldConvertOfficeFile(const fs::path& source)
{
    CAppInfo& settings = m_pCourse->GetAppInfo();
    IUserPrompt* prompt = m_pCourse->GetPrompt();
    if (!settings.GetQueryUserSaveOfficeAsHtml() || !prompt)
        return settings.GetSaveOfficeAsHtml();
    bool always = false;
    const bool convert = prompt->QueryYesNoAll(
        Tamrovel::FormatText("%s是一个Office文件，为加快显示速度，系统推荐您将其转化为Web页引入。您确定将其转化为Web页吗?",
                             source.c_str()),
        always);
    if (always) {
        // The answer first: when it cannot be kept, the question is asked again.
        try {
            settings.SetSaveOfficeAsHtml(convert);
            settings.SetQueryUserSaveOfficeAsHtml(false);
        } catch (const Tamrovel::CRunException& failure) {
            prompt->ShowMessage(failure.what(), "提示", Tamrovel::MessageIcon::Warning);
        }
    }
    return convert;
}

CNodeFile::CopiedFile CNodeFile::ImportOfficeFile(const fs::path& stage, const fs::path& source,
                                                  Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    if (!ShouldConvertOfficeFile(source))
        return CopyUnderFreeName(stage, source, "拷贝文件夹失败!");
    return {ConvertOfficeFile(stage, source, "另存为HTML时发生异常!", callBack)};
}

void CNodeFile::TellNotOffice(const fs::path& source, const std::string& why)
{
    if (IUserPrompt* prompt = m_pCourse->GetPrompt())
        prompt->ShowMessage(
            Tamrovel::FormatText("%s的扩展名是Office文件的扩展名，但%s，不是Office文件。该文件将按普通文件引入。",
                                 source.c_str(), why.c_str()),
            "提示", Tamrovel::MessageIcon::Information);
}

std::string CNodeFile::ConvertOfficeFile(const fs::path& stage, const fs::path& source, const char* words,
                                         Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    const fs::path templates = m_pCourse->GetAppInfo().GetOfficeTemplateFolder();
    std::string name;
    Tamrovel::OfficeFailure failure = Tamrovel::OfficeFailure::None;
    const int state = Tamrovel::RunOfficeConversion(
        [&] { return Tamrovel::SaveOfficeFileAsHtmlInFolder(source, stage, name, templates, &failure); }, callBack);
    if (state == Tamrovel::CThreadTask::stateCancelled)
        throw CRunException("用户取消了操作！");
    if (state != Tamrovel::CThreadTask::stateDone)
        throw CRunException(Tamrovel::OfficeFailureMessage(words, source, failure));
    return name;
}

// A web page keeps its own name, so that its links into "<page>.files" still work; a slide show
// saved as web pages opens through its frame page.
CNodeFile::CopiedFile CNodeFile::ImportPageWithFolder(const fs::path& stage, const fs::path& source,
                                                      const fs::path& companion)
{
    const std::string name = source.filename().string();
    CopyFileOrFail(source, stage / name, true, "拷贝文件失败!");
    const fs::path copied = stage / companion.filename();
    CopyFolderOrFail(companion, copied, "拷贝文件夹失败!");
    if (Tamrovel::IsSlideHtmlFolder(copied) &&
        Tamrovel::FixSlideFramePage(copied, source.stem().string(), m_pCourse->GetAppInfo().GetOfficeTemplateFolder()))
        return {companion.filename().string() + "/tamroframe.htm"};
    return {name};
}

CNodeFile::CopiedFile CNodeFile::CopyUnderFreeName(const fs::path& stage, const fs::path& source, const char* failure)
{
    // The copy is the first thing made in its stage, which starts empty (CContentStage), so the
    // first name is free without a look; were it taken meanwhile, the copy (which never replaces
    // a file) fails and the name is chosen by looking.
    CopiedFile copied{FreeName(source.filename().string(), stage, "获取文件名失败!", true)};
    copied.size = CopyNewFile(source, stage / copied.name);
    int error = errno;
    if (copied.size < 0 && error == EEXIST) {
        copied.name = FreeName(source.filename().string(), stage, "获取文件名失败!");
        copied.size = CopyNewFile(source, stage / copied.name);
        error = errno;
    }
    if (copied.size < 0 && File::IsNoSpace(error))
        throw CNoSpaceException(stage);
    if (copied.size < 0)
        throw CRunException(failure);
    return copied;
}

CNodeFile::CFileCopy::CFileCopy(CNodeFile& section, const NodeFileParam& param)
    : m_section(section),
      m_source(param.strOutsideFile),
      m_strComment(param.strComment),
      m_nOpenType(param.nOpenType),
      m_stage(std::make_unique<CContentStage>(section))
{
}

CNodeFile::CFileCopy::~CFileCopy() = default;

bool CNodeFile::CFileCopy::IsPlainFile(const fs::path& source)
{
    return !Tamrovel::IsOfficeFile(source) && !Tamrovel::IsHtmlFile(source);
}

CNodeFile::CopiedFile CNodeFile::CopyPlainFile(const fs::path& folder, const fs::path& source)
{
    // What is no regular file is refused by the copy itself.
    if (source.filename().empty())
        throw CRunException("拷贝文件出错!");
    return CopyUnderFreeName(folder, source, "拷贝文件出错!");
}

void CNodeFile::CFileCopy::Copy()
{
    try {
        const CopiedFile copied = CopyPlainFile(m_stage->Folder(), m_source);
        m_strName = copied.name;
        m_nSize = copied.size;
    } catch (const CNoSpaceException&) {
        // Named by the section's folder, where the content goes, not by its stage.
        m_strFailure = CNoSpaceException(m_section.GetFolder()).Message();
    } catch (const std::exception& error) {
        m_strFailure = error.what();
    }
}

void CNodeFile::CFileCopy::Store()
{
    if (!m_strFailure.empty())
        throw CRunException(m_strFailure);
    m_section.StoreContent(
        *m_stage, {NodeContentFile, m_section.StoredPath(m_strName), m_source.filename().string(), m_strComment, m_nSize},
        m_nOpenType);
}

CNodeFile::CNewFileSection::CNewFileSection(const CNodeFile& parent, int id, std::string title, const NodeFileParam& param)
    : m_database(parent.GetDatabase()),
      m_nParentId(parent.GetId()),
      m_nId(id),
      m_strTitle(std::move(title)),
      m_folder(FolderOf(parent.GetCourse(), id)),
      m_source(param.strOutsideFile),
      m_strComment(param.strComment),
      m_nOpenType(param.nOpenType)
{
}

CNodeFile::CNewFileSection::~CNewFileSection()
{
    if (m_bFolderMade && !m_bStored)
        File::DeleteFolderNoThrow(m_folder);
}

void CNodeFile::CNewFileSection::Make()
{
    try {
        if (!MakeEmptyFolderAt(m_folder))
            throw CRunException("创建文件夹失败！");
        m_bFolderMade = true;
        const CopiedFile copied = CopyPlainFile(m_folder, m_source);
        m_strName = copied.name;
        m_nSize = copied.size;
    } catch (const std::exception& error) {
        m_strFailure = error.what();
        m_bNoSpace = dynamic_cast<const CNoSpaceException*>(&error) != nullptr;
    }
}

bool CNodeFile::CNewFileSection::Store()
{
    if (m_bNoSpace)
        throw CNoSpaceException(m_folder);
    if (!m_strFailure.empty())
        throw CRunException(m_strFailure);
    return StoreAll({this}) == 1;
}

size_t CNodeFile::CNewFileSection::StoreAll(const std::vector<CNewFileSection*>& sections)
{
    if (sections.empty())
        return 0;
    std::vector<CBookDatabase::NewContentRow> rows;
    rows.reserve(sections.size());
    for (const CNewFileSection* section : sections)
        rows.push_back({section->m_nId, section->m_strTitle, NodeContentFile,
                        StoredPathOf(section->m_nId, section->m_strName), section->m_nOpenType,
                        section->m_source.filename().string(), section->m_strComment,
                        static_cast<double>(section->m_nSize)});
    const size_t stored = sections.front()->m_database.AddNodesWithContent(sections.front()->m_nParentId, rows);
    for (size_t i = 0; i < stored; ++i)
        sections[i]->m_bStored = true;
    return stored;
}

CNodeFile::NewContent CNodeFile::MakeOfficeDocument(const fs::path& stage, int kind, bool webPage,
                                                    Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    const fs::path templates = m_pCourse->GetAppInfo().GetOfficeTemplateFolder();
    std::string name;
    if (kind == OfficeWord || kind == OfficePowerPoint || kind == OfficeExcel) {
        const char* templateName = kind == OfficeWord         ? (webPage ? "TemplateDoc.htm" : "Template.doc")
                                   : kind == OfficePowerPoint ? "Template.ppt"
                                                              : "Template.xls";
        const fs::path source = templates / templateName;
        if (webPage && kind != OfficeWord) {
            name = ConvertOfficeFile(stage, source, "另存为HTML失败！", callBack);
        } else {
            name = FreeName(templateName, stage, "获取文件名失败！");
            CopyFileOrFail(source, stage / name, false, "拷贝文件失败！");
        }
    }
    return {NodeContentFile, StoredPath(name), "", ""};
}

CNodeFile::NewContent CNodeFile::ImportSite(const fs::path& stage, const fs::path& site, const fs::path& homePage)
{
    const std::string folder = FreeName("", stage, "获取文件名失败！");
    CopyFolderOrFail(site, stage / folder, "拷贝文件夹失败！");
    const std::string home = Tamrovel::GetRelativePath(site.lexically_normal().string(),
                                                       homePage.lexically_normal().string(), '/');
    return {NodeContentSite, StoredPath(folder + "/" + home), "", ""};
}

CNodeFile::NewContent CNodeFile::ImportAuthorCourseware(const fs::path& stage, const fs::path& folder)
{
    const std::string sub = FreeName("", stage, "获取文件名失败!");
    CopyFolderOrFail(folder, stage / sub, "拷贝文件夹失败!");
    std::vector<std::string> pages;
    for (const auto& entry : EntriesOf(stage / sub)) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(entry, ec)) &&
            Tamrovel::EqualsNoCase(entry.extension().string(), ".htm"))
            pages.push_back(entry.filename().string());
    }
    if (pages.empty())
        throw CRunException("查找首页失败！");
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return Tamrovel::LessNoCase(a, b); });
    return {NodeContentCourseware, StoredPath(sub + "/" + pages.front()), "", ""};
}

void CNodeFile::RecordVideo(int openType)
{
    CRecordingFolder::Note note;
    note.sectionId = m_nId;
    note.type = GetDatabase().GetNode(m_nId).Type;
    note.path = GetPath();
    note.openType = openType;
    // A name the section's folder does not hold: a settling can tell this recording, once taken,
    // from the content it replaced.
    note.videoName = FreeName("", GetFolder(), "获取文件名失败！");
    const fs::path nodeResource = m_pCourse->GetNodeResourceFolder();
    CRecordingFolder recording = CRecordingFolder::Begin(nodeResource, note);
    const RecorderRun run = CreateVideoCourseware(recording.VideoFolder(), true, m_pCourse->GetCourseInfo(),
                                                  m_pCourse->GetAppInfo().GetAppFolder(), m_pCourse->GetPrompt(),
                                                  std::chrono::hours(8), recording.LockDescriptor());
    if (run != RecorderRun::Recorded) {
        recording.Remove();
        if (run == RecorderRun::NotRecorded)
            throw CNothingRecordedException();
        throw CRunException("创建视频失败！");
    }
    try {
        TakeRecording(recording, openType);
    } catch (const std::exception& error) {
        // The lecture is kept, and the teacher learns where.
        const fs::path kept = recording.KeepIn(CRecordingFolder::KeepFolderOf(nodeResource));
        if (kept.empty())
            throw;
        throw CRunException(std::string(error.what()) + "\n录制的视频已保存在“" + kept.string() + "”。");
    }
    recording.Remove();
}

void CNodeFile::TakeRecording(const CRecordingFolder& recording, int openType)
{
    CContentStage stage(*this);
    const std::string& name = recording.GetNote().videoName;
    try {
        recording.LinkVideoInto(stage.Folder() / name);
    } catch (const std::exception& error) {
        // Named by the section's folder, where the recording goes, not by its stage.
        RethrowIfNoSpace(error, GetFolder());
        throw CRunException("拷贝文件夹失败！");
    }
    StoreContent(stage, {NodeContentVideo, StoredPath(name), "", ""}, openType);
}

std::vector<CNodeFile::KeptRecording> CNodeFile::SettleRecordings(ICourseContext& course)
{
    std::vector<KeptRecording> kept;
    const fs::path nodeResource = course.GetNodeResourceFolder();
    CBookDatabase& database = course.GetDatabase();
    for (const fs::path& folder : CRecordingFolder::List(nodeResource)) {
        std::optional<CRecordingFolder> recording = CRecordingFolder::Claim(folder);
        // Its recorder still runs: a later opening settles it.
        if (!recording)
            continue;
        const CRecordingFolder::Note& note = recording->GetNote();
        const BookNodeInfo row = note.sectionId > 0 ? database.GetNode(note.sectionId) : BookNodeInfo{};
        const std::string path = row.Id > 0 ? database.GetPath(row.Id) : std::string();
        const bool finished = note.sectionId > 0 && HoldsRecording(recording->VideoFolder());
        // Taken already: a kill came after the row named it, before the folder went.
        const bool taken = finished && row.Type == NodeContentVideo && path == StoredPathOf(row.Id, note.videoName) &&
                           recording->IsLinkedAs(RecorderProjectName,
                                                 FolderOf(course, row.Id) / note.videoName / RecorderProjectName);
        if (taken || (!finished && (note.sectionId <= 0 || !HoldsRawStream(recording->VideoFolder())))) {
            recording->Remove();
            continue;
        }
        if (finished && row.Id > 0 && row.Type == note.type && path == note.path) {
            try {
                CNodeFile(course, row.Id, row.Title, row.Type).TakeRecording(*recording, note.openType);
                recording->Remove();
                continue;
            } catch (const std::exception&) {
            }
        }
        const fs::path keptAt = recording->KeepIn(CRecordingFolder::KeepFolderOf(nodeResource));
        if (!keptAt.empty())
            kept.push_back({keptAt, row.Id > 0 ? row.Title : std::string(), finished});
    }
    return kept;
}

CNodeFile::NewContent CNodeFile::SetSiteLink(std::string_view link)
{
    if (!Tamrovel::IsLocalFileLink(link))
        return {NodeContentInSiteLink, std::string(link), "", ""};
    std::string relative = Tamrovel::MakeRelativeLink(link, m_pCourse->GetNodeResourceFolder());
    // A local page outside the course leaves no path behind; storing that would be a link to nothing.
    if (relative.empty() || relative.front() == '#')
        throw CRunException("链接的页面不在本课程之中，请您重新选择！");
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return {NodeContentInSiteLink, relative, "", ""};
}

namespace {

// Notes the symbolic links a copy meets, which it never copies.
class CLinkNotes : public File::CFolderWalkCallBack {
public:
    explicit CLinkNotes(std::vector<fs::path>* links) : m_links(links) {}
    bool OnFileFound(const fs::path& path, const File::FindData& data) override
    {
        if (data.isSymlink && m_links)
            m_links->push_back(path);
        return true;
    }

private:
    std::vector<fs::path>* m_links;
};

}  // namespace

void CNodeFile::CopyFolderTo(const fs::path& target, std::vector<fs::path>* leftOutLinks) const
{
    std::error_code ec;
    const fs::path folder = GetFolder();
    if (fs::is_symlink(fs::symlink_status(folder, ec)) && leftOutLinks)
        leftOutLinks->push_back(folder);
    try {
        File::CreateFolderPath(target);
        CLinkNotes links(leftOutLinks);
        if (IsRealFolder(folder))
            File::CopyFolder(folder, target, true, &links);
    } catch (const std::exception&) {
        throw CRunException("拷贝资源文件失败！");
    }
}

bool CNodeFile::ImportExportedContent(const fs::path& resourceFolder, int type, std::string_view path, int openType,
                                      const fs::path& stage, std::vector<fs::path>* leftOutLinks)
{
    if (!IsRealFolder(resourceFolder))
        return false;
    const fs::path into = stage.empty() ? GetFolder() : stage;
    // A stage that takes the folder's place starts as a copy of it, so that the export's files go
    // over the section's own and the others stay. A second line landing here merges into it.
    const bool newStage = !stage.empty() && !IsRealFolder(stage);
    // A stage this call made goes again when the content is not stored: the folder stays as it was.
    const auto dropStage = [&] {
        if (newStage)
            File::DeleteFolderNoThrow(stage);
    };
    const size_t linksBefore = leftOutLinks ? leftOutLinks->size() : 0;
    try {
        if (newStage && IsRealFolder(GetFolder()))
            File::CopyFolder(GetFolder(), stage, false, nullptr);
        CLinkNotes links(leftOutLinks);
        File::CopyFolder(resourceFolder, into, true, &links);
    } catch (const std::exception& error) {
        dropStage();
        if (leftOutLinks)
            leftOutLinks->resize(linksBefore);
        RethrowIfNoSpace(error, into.parent_path());
        // The copy's own reason: which file could not be copied, and why.
        if (dynamic_cast<const Tamrovel::CException*>(&error))
            throw;
        throw CRunException("拷贝资源文件失败！\n" + std::string(error.what()));
    }
    std::string stored(path);
    if (type != NodeContentNone && type != NodeContentLink) {
        const size_t slash = stored.find('\\');
        stored = "N" + std::to_string(m_nId) + (slash == std::string::npos ? std::string() : stored.substr(slash));
    }
    if (!GetDatabase().SetNodeContent(m_nId, type, stored, openType, "", "")) {
        dropStage();
        if (leftOutLinks)
            leftOutLinks->resize(linksBefore);
        return false;
    }
    m_nType = type;
    return true;
}

bool CNodeFile::ImportFolder(const fs::path& folder, std::string_view filter, int openType,
                             Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    if (!IsRealFolder(folder) || File::IsFolderEmpty(folder))
        return true;
    CImportFolderTask task;
    return task.Execute(*this, folder, filter, openType, callBack);
}

void CNodeFile::EditWithOutsideProgram()
{
    if (const std::string why = ContentRefusal(); !why.empty())
        throw CRunException(why + "，无法编辑。");
    if (!m_pWatch) {
        ICourseContext* course = m_pCourse;
        const int id = m_nId;
        m_pWatch = std::make_unique<Tamrovel::CFolderWatch>(GetFolder(),
                                                            [course, id] { course->PostNodeFolderChanged(id); });
    }
    Tamrovel::OpenWithEditor(GetContentPath());
}

bool CNodeFile::IsWatching() const
{
    return m_pWatch && m_pWatch->IsRunning();
}
