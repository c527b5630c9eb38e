#pragma once
// Brings one node of the target tree in line with the same node of the source tree: creates it
// when missing, gives it the source's Id, transfers its content document and resource folder,
// and copies its attributes. Its file transfers run one after another on the task's thread. The
// attributes (with the node's time) are copied only once every file is confirmed whole, and the
// package's transfer record names the node as unfinished until then.

#include <memory>
#include <string>
#include <vector>

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"
#include "sync/mirroragent/CourseDataSession.h"
#include "sync/mirroragent/FileTransferTask.h"
#include "sync/taskqueue/TaskWork.h"

namespace Tamrovel::Sync {

class NodeTask : public TaskWork, private ITaskEvents, private ICancelQuery {
public:
    NodeTask(long taskDirection, const CLoginSession& session, long courseId, std::string local, std::string server,
             long source, long target, std::string nodeTitle, double size, long planAction);
    bool Run() override;

    long direction;
    std::string localSource, serverSource;
    long sourceId;
    long targetId;
    std::string title;
    double contentSize;
    long action;
    double transferred = 0;
    std::unique_ptr<CCourseDataSession> data;
    std::vector<FileTransferTask> documentTransfers, resourceTransfers;
    bool documentPlanned = false, resourcePlanned = false;
    // The package's record of unfinished work, kept by the job.
    CTransferRecord* record = nullptr;
    // Pause between failed upload pieces of the transfers (tests shorten it).
    std::chrono::milliseconds transferRetryPause{1000};

private:
    void OnStart() override {}
    void OnProgress(long percent, long amount) override;
    void OnComplete() override {}
    void OnError(const char* text) override { NotifyError(text); }
    void OnCancel() override { NotifyCancel(); }
    bool IsCancelled() const override { return TaskWork::IsCancelled(); }

    enum class Transfers { Done, Cancelled, Failed };

    void AddNode();
    void AlignId();
    Transfers TransferFiles();
    void CopyAttributes();
    CBookNode LocalNode(long id);
    CBookNode ServerNode(long id);
    std::vector<FileTransferTask> PlanTransfers(const FileList& local, const FileList& server, const std::string& base,
                                                long rootPathType);

    CXmlBookStore m_localStore, m_serverStore;
};

}  // namespace Tamrovel::Sync
