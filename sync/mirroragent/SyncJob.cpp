#include "sync/mirroragent/SyncJob.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "sync/mirroragent/TreeDiff.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {
// Why a node list without its root node (Id 0) is damaged: nothing of it can be matched.
constexpr const char* kNoRootText = "没有根栏目（栏目编号 0）";
}  // namespace

SyncJob::SyncJob(IJobView* jobView, ITaskListener* taskListener, long direction, ITaskTable* taskTable,
                 CLoginSession* loginSession, long course, fs::path packageFolder, fs::path temporaryFolder)
    : TaskQueue(jobView, taskListener, direction, false),
      table(taskTable),
      session(loginSession),
      courseId(course),
      m_package(std::move(packageFolder)),
      m_temporary(std::move(temporaryFolder))
{
    parallelLimit = 1;
    maxRetries = 4;
}

SyncJob::~SyncJob()
{
    Stop();
    RemoveServerList();
}

std::string SyncJob::LocalSource() const
{
    return (m_package / "Data" / "DataBase" / "Book").string() + ";" +
           (m_package / "Data" / "Courseware" / "Book").string();
}

void SyncJob::OnTaskAdded(QueuedTask* task)
{
    if (table)
        table->TaskAdded(task);
}

fs::path SyncJob::RecordPath(const fs::path& packageFolder)
{
    return packageFolder / "Progress.txt";
}

void SyncJob::RemoveServerList()
{
    m_serverList.reset();
}

void SyncJob::OpenLists(const std::string& localSource, const std::string& serverSource)
{
    m_lists = std::make_unique<NodeLists>();
    m_lists->localSource = localSource;
    m_lists->package = m_package;
    CXmlBookStore& local = m_lists->local;
    local.SetDeferredSave(true);
    // A stop (the user's Esc) ends a long list's load.
    local.SetCancelCheck([this] { return PlanStopped(); });
    m_lists->server.SetCancelCheck([this] { return PlanStopped(); });
    local.Open(localSource);
    const fs::path log = CNodeListLog::PathIn(m_package);
    if (File::IsFile(log)) {
        // Each line finds its node by Id: through the table, not a walk of the list each.
        local.UseIdIndex(true);
        if (CNodeListLog::FoldInto(log, local) > 0)
            local.Flush();
        File::DeleteOneFile(log, true);
    }
    m_lists->log = std::make_unique<CNodeListLog>(log, local.GetNodeListPath());
    local.OnIdChanged = [log = m_lists->log.get()](long oldId, long newId) { log->IdChanged(oldId, newId); };
    if (PlanStopped())
        return;
    // Its messages name the server's list, not this run's copy of it.
    m_lists->server.SetListName(session->GetServerUrl() + CCourseDataSession::Page + "GetNodeXml（课程 " +
                                std::to_string(courseId) + "）");
    m_lists->server.Open(serverSource);
}

void SyncJob::WriteLocalList()
{
    if (!m_lists)
        return;
    std::lock_guard guard(m_lists->lock);
    m_lists->local.Flush();
    if (m_lists->log)
        m_lists->log->Remove();
}

void SyncJob::OnAllDone()
{
    RemoveServerList();
    try {
        WriteLocalList();
    } catch (const CException&) {
        throw CRunException("无法写入课件的栏目列表 " + m_lists->local.GetNodeListPath().string() +
                            "！已完成的栏目记在 " + CNodeListLog::PathIn(m_package).string() + "，下次同步时补上。");
    }
}

void SyncJob::OnStopped()
{
    RemoveServerList();
    try {
        WriteLocalList();
    } catch (const CException&) {
        // The log keeps every finished node: the next run writes them into the list.
    }
}

void SyncJob::Plan()
{
    RemoveServerList();
    const std::string localSource = LocalSource();
    // What runs killed before their end left: their scratch folders and their downloads' parts.
    File::RemoveOrphanedTempFiles(m_temporary, false);
    File::RemoveOrphanedTempFiles(m_package, false);
    File::RemoveOrphanedTempFiles(m_package / "Data" / "DataBase" / "Book", true);
    File::RemoveOrphanedTempFiles(m_package / "Data" / "Courseware" / "Book", true);
    m_record = std::make_unique<CTransferRecord>(RecordPath(m_package));

    CCourseDataSession data(*session, courseId);
    // A stop (the user's Esc) ends the fetch of a long list at once.
    data.SetCancelCheck([this] { return PlanStopped(); });
    const std::string nodeList = data.GetNodeXml(0);
    if (PlanStopped())
        return;
    try {
        // A program folder without its temporary folder still works.
        File::CreateFolderPath(m_temporary);
        m_serverList.emplace(File::ScratchTarget(m_temporary / "NodeList"));
        // The list is made again by every run: no flush before the rename.
        File::WriteWholeFile(m_serverList->Path() / "NodeList.xml", nodeList, File::CAtomicFile::Flush::No);
        File::CreateFolderPath(m_serverList->Path() / "res");
    } catch (const CException&) {
        throw CRunException("写入临时文件失败！");
    }
    const std::string serverSource = m_serverList->Path().string() + ";" + (m_serverList->Path() / "res").string();

    OpenLists(localSource, serverSource);
    if (PlanStopped())
        return;
    const long rootId = 0;
    CBookNode localRoot, serverRoot;
    if (!localRoot.Open(&m_lists->local, &rootId))
        throw CRunException(m_lists->local.Damaged(kNoRootText));
    if (!serverRoot.Open(&m_lists->server, &rootId))
        throw CRunException(m_lists->server.Damaged(kNoRootText));
    const bool download = userValue != 0;
    const auto unfinished = [this](long id) { return m_record->IsNodeUnfinished(userValue, id); };
    const auto stopped = [this] { return PlanStopped(); };
    AddPlannedTasks(download ? DiffTrees(serverRoot, localRoot, unfinished, stopped)
                             : DiffTrees(localRoot, serverRoot, unfinished, stopped));
    if (PlanStopped())
        return;
    // The tasks find their nodes by Id, through each store's table, made at its first lookup.
    std::lock_guard guard(m_lists->lock);
    m_lists->UseIdIndexes();
}

void SyncJob::AddPlannedTasks(std::vector<PlanEntry> plan)
{
    if (PlanStopped())
        return;

    // A download's (userValue is the direction) threads for pieces, made here: in the process
    // that runs the job.
    if (userValue != 0 && !m_fetchHelpers)
        m_fetchHelpers = std::make_unique<CWorkQueue>((FileTransferTask::DownloadConnections - 1) * parallelLimit);
    for (size_t i = 0; i < plan.size(); ++i) {
        if (i % 4096 == 0 && PlanStopped())
            return;
        const PlanEntry& entry = plan[i];
        auto* task = new NodeTask(userValue, *session, courseId, entry.sourceId, entry.targetId,
                                  ReadComparisonTitle(entry.element),
                                  static_cast<double>(ReadLongAttribute(entry.element, "ContentSize", 0)), entry.action);
        task->transferRetryPause = transferRetryPause;
        task->record = m_record.get();
        task->lists = m_lists.get();
        task->fetchHelpers = m_fetchHelpers.get();
        // A node's parent task is that of its parent's entry, named by its place in the plan.
        AddTask(task, entry.parent, entry.action == ActionNothing ? StateCompleted : StateNotStarted);
    }
}

}  // namespace Tamrovel::Sync
