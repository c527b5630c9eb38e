#include "sync/coursemirror/FolderMirrorJob.h"

#include "coursestore/StorableText.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/MappedFile.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace Tamrovel;
using Tamrovel::Sync::QueuedTask;

namespace {

struct LocalEntry {
    MirrorFileEntry entry;
    // Why the entry cannot travel ("" when it can).
    std::string refusal;
};

// Why a local entry cannot travel ("" when it can): a link is never followed, and a name the
// server's "\"-separated CP936 paths cannot carry; bytes that are no UTF-8 are shown as \xHH.
std::string NameRefusal(const std::string& name, const fs::path& path, const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return "本地的 " + ShowableText(path.string()) + " 是一个链接，同步不跟随链接，没有同步它！";
    if (name.find('\\') != std::string::npos || !FitsCp936(name))
        return "文件名 " + ShowableText(path.string()) +
               " 含有不能同步的字符（\\ 或 GB2312 以外的字符），请您改名后再同步！";
    return {};
}

// Why a server's listed name is not deleted ("" when it is): one that would leave its folder names
// nothing of the site, one listed with a character the server cannot hold names no file there. A
// name that is no CP936 text is looked at in its bytes (its shown form holds "\xHH").
std::string ServerNameRefusal(const MirrorFileEntry& entry, const std::string& remotePath)
{
    const bool text = IsCp936Text(entry.ListedName);
    const std::string& name = text ? entry.Name : entry.ListedName;
    if (name.empty() || name == "." || name == ".." || (text && name.find_first_of("\\/:") != std::string::npos))
        return "服务器返回的文件名 \"" + ShowableText(remotePath) + "\" 不属于此文件夹！";
    if (!IsServableName(name))
        return "服务器上的文件名 " + ShowableText(remotePath) +
               " 含有 GB2312 以外的字符，无法删除，请您在服务器上删除它！";
    return {};
}

std::string RemoteChild(const std::string& remotePath, const std::string& name)
{
    return AppendSeparator(remotePath, '\\') + name;
}

// The entries of the folder in name order ignoring case.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(*it);
    if (error)
        throw CRunException("无法读取文件夹 " + folder.string() + " ！");
    std::sort(found.begin(), found.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return LessNoCase(a.path().filename().string(), b.path().filename().string());
    });
    return found;
}

// The task that deletes the server's entry in the folder at remotePath, which the local folder lacks.
MirrorFileTask* DeleteTask(CCourseMgrSession& session, const std::string& remotePath, const MirrorFileEntry& other)
{
    auto* work = new MirrorFileTask(session);
    work->remotePath = RemoteChild(remotePath, other.Name);
    // A name that is no CP936 text goes back as the server listed it, so that the delete names
    // that very file.
    if (!IsCp936Text(other.ListedName))
        work->listedRemotePath = ToCp936(AppendSeparator(remotePath, '\\')) + other.ListedName;
    work->isDirectory = other.IsDirectory ? 1 : 0;
    work->size = static_cast<long>(other.Size);
    work->lastWriteTime = other.LastWriteTime;
    work->kind = MirrorFileTask::KindDelete;
    work->refusal = ServerNameRefusal(other, work->remotePath);
    return work;
}

}  // namespace

FolderMirrorJob::FolderMirrorJob(Sync::IJobView* jobView, Sync::ITaskListener* taskListener, long value,
                                 IMirrorTaskTable* taskTable, CCourseMgrSession* jobSession, std::string site)
    : TaskQueue(jobView, taskListener, value, false),
      table(taskTable),
      session(jobSession),
      siteFolder(std::move(site))
{
}

FolderMirrorJob::~FolderMirrorJob()
{
    Stop();
}

fs::path FolderMirrorJob::ProgressLogPath(const std::string& siteFolder)
{
    return fs::path(RemoveSeparator(siteFolder, '/')) / "Progress.txt";
}

MirrorFileTask* FolderMirrorJob::WorkOf(long id) const
{
    QueuedTask* task = GetTask(id);
    return task ? static_cast<MirrorFileTask*>(task->work) : nullptr;
}

void FolderMirrorJob::OnTaskAdded(QueuedTask* task)
{
    const auto* work = static_cast<const MirrorFileTask*>(task->work);
    if (table)
        table->TaskAdded(task->id, work->localPath, work->remotePath, work->kind);
}

void FolderMirrorJob::Plan()
{
    CCourseMgrSession walkSession(*session);
    // A stop (the user's Esc) ends a listing under way at once.
    walkSession.SetCancelCheck([this] { return PlanStopped(); });
    Walk(walkSession, fs::path(siteFolder), "");
}

void FolderMirrorJob::Walk(CCourseMgrSession& walkSession, const fs::path& localFolder, const std::string& remotePath)
{
    if (PlanStopped())
        return;
    std::vector<LocalEntry> local;
    for (const fs::directory_entry& item : SortedEntries(localFolder)) {
        const std::string name = item.path().filename().string();
        struct stat info {};
        if (File::IsHiddenName(name) || ::lstat(item.path().c_str(), &info) != 0)
            continue;
        // The refusal first: GCC 12 at -O3 takes a throw between the two members for a use of the
        // unfinished entry (-Wmaybe-uninitialized).
        std::string refusal = NameRefusal(name, item.path(), info);
        LocalEntry entry{{name, 0, static_cast<long>(info.st_mtime), S_ISDIR(info.st_mode), {}}, std::move(refusal)};
        if (entry.entry.IsDirectory) {
            if (entry.refusal.empty())
                Walk(walkSession, item.path(), RemoteChild(remotePath, name));
        } else if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
            entry.entry.Size = static_cast<double>(info.st_size);
            if (entry.refusal.empty() && info.st_size > std::numeric_limits<int32_t>::max())
                entry.refusal = "文件 " + item.path().string() + " 不小于 2GB，无法同步！";
        } else {
            continue;
        }
        local.push_back(entry);
    }

    if (PlanStopped())
        return;
    std::vector<MirrorFileEntry> server;
    walkSession.GetDirectoryInfo(server, remotePath);
    if (PlanStopped())
        return;

    // Names ignoring case, each with its first entry: a folder of many thousand files is matched
    // in one pass on each side, not each name against the whole listing.
    std::unordered_map<std::string, const MirrorFileEntry*> serverByName;
    serverByName.reserve(server.size());
    for (const MirrorFileEntry& other : server)
        serverByName.emplace(ToLowerAscii(other.Name), &other);
    std::unordered_set<std::string> localNames;
    localNames.reserve(local.size());
    for (const LocalEntry& item : local)
        localNames.insert(ToLowerAscii(item.entry.Name));

    for (const LocalEntry& item : local) {
        // A folder whose name cannot travel gets a failing task in place of its walk.
        if (item.entry.IsDirectory && item.refusal.empty())
            continue;
        const auto counterpart = serverByName.find(ToLowerAscii(item.entry.Name));
        if (item.refusal.empty() && counterpart != serverByName.end() && item.entry.Compare(*counterpart->second) != 2)
            continue;
        auto* work = new MirrorFileTask(*session);
        work->localPath = (localFolder / item.entry.Name).string();
        work->remotePath = RemoteChild(remotePath, item.entry.Name);
        work->isDirectory = item.entry.IsDirectory ? 1 : 0;
        work->size = static_cast<long>(std::min<double>(item.entry.Size, std::numeric_limits<int32_t>::max()));
        work->lastWriteTime = item.entry.LastWriteTime;
        work->kind = MirrorFileTask::KindTransfer;
        work->refusal = item.refusal;
        work->retryPause = pieceRetryPause;
        AddTask(work, -1, 0);
    }
    for (const MirrorFileEntry& other : server) {
        if (localNames.contains(ToLowerAscii(other.Name)))
            continue;
        AddTask(DeleteTask(*session, remotePath, other), -1, 0);
    }
}

void FolderMirrorJob::WriteProgressLog(const fs::path& path)
{
    std::string text;
    for (long id = 0; id < TaskCount(); ++id) {
        const QueuedTask* task = GetTask(id);
        if (task && task->progress > 0 && task->progress < 100)
            text += ToCp936(WorkOf(id)->GetResumeLine()) + "\r\r\n";
    }
    File::WriteWholeFile(path, text, File::CAtomicFile::Flush::No);
}

void FolderMirrorJob::ReadProgressLog(const fs::path& path)
{
    if (!File::IsFile(path))
        return;
    std::vector<std::string> lines;
    try {
        lines = SplitLines(FromCp936(File::ReadWholeFile(path)));
    } catch (const CException&) {
        return;
    }
    for (long id = 0; id < TaskCount(); ++id) {
        MirrorFileTask* work = WorkOf(id);
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& text) { return work->MatchesResumeLine(text); });
        if (line != lines.end())
            work->ApplyResumeLine(*line);
    }
}

void FolderMirrorJob::OnStopped()
{
    if (m_pendingLogPath.empty())
        return;
    try {
        WriteProgressLog(m_pendingLogPath);
    } catch (const CException& failure) {
        m_strLogFailure = failure.what();
    }
}

std::string FolderMirrorJob::StopAndWriteProgressLog(const fs::path& path, const std::function<void()>& pump)
{
    m_pendingLogPath = path;
    m_strLogFailure.clear();
    const bool done = IsFinished();
    Stop(pump);
    // A finished job never calls OnStopped: none of its files is partly sent.
    if (done || IsFinished()) {
        try {
            File::WriteWholeFile(path, "", File::CAtomicFile::Flush::No);
        } catch (const CException& failure) {
            m_strLogFailure = failure.what();
        }
    }
    m_pendingLogPath.clear();
    return m_strLogFailure;
}
