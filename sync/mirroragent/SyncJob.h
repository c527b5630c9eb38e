#pragma once
// MirrorAgent's job: compares the local package's node tree with the server's and queues one
// NodeTask per node of the source tree, parents first. Direction 0 uploads, any other downloads.
// The server's node list goes into a temporary folder of its own (the user's alone) under the
// temporary folder (made when missing) for each run, removed when the job ends, so two agents at once never read each
// other's list. Planning first clears what killed runs left there and in the package, folds into
// the package's node list what a run that was killed or cut by a crash recorded in its log
// (NodeList.log), and reads the package's transfer record (Progress.txt), which the tasks keep up
// to date. The package's node list is read once and written once, when the job ends (all done or
// stopped); until then the log holds each finished node on the disk.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "serversession/LoginSession.h"
#include "sync/mirroragent/NodeTask.h"
#include "sync/mirroragent/TreeDiff.h"
#include "sync/taskqueue/TaskQueue.h"

namespace Tamrovel::Sync {

class ITaskTable {
public:
    virtual void TaskAdded(QueuedTask* task) = 0;

protected:
    ~ITaskTable() = default;
};

class SyncJob : public TaskQueue {
public:
    SyncJob(IJobView* jobView, ITaskListener* taskListener, long direction, ITaskTable* taskTable,
            CLoginSession* loginSession, long course, std::filesystem::path packageFolder,
            std::filesystem::path temporaryFolder);
    ~SyncJob() override;

    ITaskTable* table;
    CLoginSession* session;
    long courseId;
    std::chrono::milliseconds transferRetryPause{1000};

    std::string LocalSource() const;
    // The folder of this run's copy of the server's node list; empty when there is none.
    std::filesystem::path ServerListFolder() const
    {
        return m_serverList ? m_serverList->Path() : std::filesystem::path();
    }
    // The package's record of unfinished work.
    static std::filesystem::path RecordPath(const std::filesystem::path& packageFolder);

protected:
    void OnTaskAdded(QueuedTask* task) override;
    void Plan() override;
    // Throws CRunException when the node list cannot be written: the job did not end well.
    void OnAllDone() override;
    void OnStopped() override;

private:
    void RemoveServerList();
    // One task for each entry of the plan, in its order, each under its parent's task.
    void AddPlannedTasks(std::vector<PlanEntry> plan);
    // Opens both node lists for the plan and the tasks, the package's with its log folded in.
    void OpenLists(const std::string& localSource, const std::string& serverSource);
    // Writes the package's node list with every change of the job, then drops its log.
    void WriteLocalList();

    std::filesystem::path m_package;
    std::filesystem::path m_temporary;
    std::optional<File::CTemporaryFolder> m_serverList;
    std::unique_ptr<CTransferRecord> m_record;
    std::unique_ptr<NodeLists> m_lists;
    // Made in the process that runs the job, and kept from file to file.
    std::unique_ptr<CWorkQueue> m_fetchHelpers;
};

}  // namespace Tamrovel::Sync
