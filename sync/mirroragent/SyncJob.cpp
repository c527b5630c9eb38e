#include "sync/mirroragent/SyncJob.h"

#include <cstdlib>
#include <map>

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "sync/mirroragent/TreeDiff.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

SyncJob::SyncJob(IJobView* jobView, ITaskListener* taskListener, long direction, ITaskTable* taskTable,
                 CLoginSession* loginSession, long course, fs::path packageFolder, fs::path temporaryFolder)
    : TaskQueue(jobView, taskListener, direction, false), table(taskTable), session(loginSession), courseId(course),
      m_package(std::move(packageFolder)), m_temporary(std::move(temporaryFolder))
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
    return (m_package / "Data" / "DataBase" / "Book").string() + ";" + (m_package / "Data" / "Courseware" / "Book").string();
}

void SyncJob::OnTaskAdded(QueuedTask* task)
{
    if (table)
        table->TaskAdded(task);
}

void SyncJob::RemoveServerList()
{
    if (m_serverList.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_serverList, ignored);
    m_serverList.clear();
}

void SyncJob::Plan()
{
    RemoveServerList();
    CCourseDataSession data(*session, courseId);
    const std::string nodeList = data.GetNodeXml(0);
    std::string pattern = (m_temporary / "NodeList-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw CRunException("写入临时文件失败！");
    m_serverList = pattern;
    try {
        // The list is made again by every run: no flush before the rename.
        File::WriteWholeFile(m_serverList / "NodeList.xml", nodeList, File::CAtomicFile::Flush::No);
    } catch (const CException&) {
        throw CRunException("写入临时文件失败！");
    }
    fs::create_directories(m_serverList / "res");
    const std::string serverSource = m_serverList.string() + ";" + (m_serverList / "res").string();
    const std::string localSource = LocalSource();

    CXmlBookStore localStore, serverStore;
    localStore.Open(localSource);
    serverStore.Open(serverSource);
    const long rootId = 0;
    CBookNode localRoot, serverRoot;
    if (!localRoot.Open(&localStore, &rootId) || !serverRoot.Open(&serverStore, &rootId))
        throw CRunException("课件的栏目列表没有根栏目！");
    const bool download = userValue != 0;
    const auto plan = download ? DiffTrees(serverRoot, localRoot) : DiffTrees(localRoot, serverRoot);

    std::map<long, long> positions;
    for (size_t i = 0; i < plan.size(); ++i)
        positions[plan[i].source.GetId()] = static_cast<long>(i);
    for (const auto& entry : plan) {
        const auto parent = positions.find(entry.source.GetParentId());
        const long parentTask = parent == positions.end() ? -1 : parent->second;
        auto* task = new NodeTask(userValue, *session, courseId, localSource, serverSource, entry.source.GetId(),
                                  entry.targetId, entry.source.GetComparisonTitle(),
                                  static_cast<double>(entry.source.GetLongAttribute("ContentSize", 0)), entry.action);
        task->transferRetryPause = transferRetryPause;
        AddTask(task, parentTask, entry.action == ActionNothing ? StateCompleted : StateNotStarted);
    }
}

}  // namespace Tamrovel::Sync
