#pragma once
// Brings one node of the target tree in line with the same node of the source tree: creates it
// when missing, gives it the source's Id, transfers its content document and resource folder,
// and copies its attributes. Its file transfers run one after another on the task's thread. The
// attributes (with the node's time) are copied only once every file is confirmed whole, and the
// package's transfer record names the node as unfinished until then.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"
#include "sync/mirroragent/CourseDataSession.h"
#include "sync/mirroragent/FileTransferTask.h"
#include "sync/mirroragent/NodeListLog.h"
#include "sync/taskqueue/TaskWork.h"

namespace Tamrovel::Sync {

// The two node lists of a job, read once when it plans and shared by its node tasks under the
// lock. The package's list keeps its changes in memory until the job ends; its log records each
// node whose files all arrived and each Id change.
struct NodeLists {
    std::mutex lock;
    // "<data folder>;<resource folder>" of the package, and the package's folder they lie in.
    std::string localSource;
    std::filesystem::path package;
    CXmlBookStore local, server;
    std::unique_ptr<CNodeListLog> log;

    // The tasks find nodes by Id through the stores' tables, made when the first task runs: the
    // plan walks the lists and needs none, so a long list shows sooner. Under the lock.
    void UseIdIndexes()
    {
        if (m_indexed)
            return;
        local.UseIdIndex(true);
        server.UseIdIndex(true);
        m_indexed = true;
    }

private:
    bool m_indexed = false;
};

class NodeTask : public TaskWork, private ITaskEvents, private ICancelQuery {
public:
    NodeTask(long taskDirection, const CLoginSession& session, long courseId, long source, long target,
             std::string nodeTitle, double size, long planAction);
    bool Run() override;

    long direction;
    long sourceId;
    long targetId;
    std::string title;
    double contentSize;
    long action;
    double transferred = 0;
    // Made by the first run: a job of many nodes holds no session for those still waiting.
    std::unique_ptr<CCourseDataSession> data;
    std::vector<FileTransferTask> documentTransfers, resourceTransfers;
    bool documentPlanned = false, resourcePlanned = false;
    // The package's record of unfinished work and the node lists, kept by the job.
    CTransferRecord* record = nullptr;
    NodeLists* lists = nullptr;
    // The job's threads that fetch a download's pieces beside the task's own.
    CWorkQueue* fetchHelpers = nullptr;
    // Pause between failed upload pieces of the transfers (tests shorten it).
    std::chrono::milliseconds transferRetryPause{1000};

private:
    void OnStart() override {}
    void OnProgress(long percent, long amount) override;
    void OnComplete() override {}
    void OnError(const char* text) override { NotifyError(text); }
    void OnCancel() override { NotifyCancel(); }
    void OnRetrying(const char* text) override { NotifyRetrying(text); }
    // A file no retry can send fails the node for good, once its other files went; the node's text
    // names every such file, and a link that refused several of them once.
    void OnRefused(const char* text) override;
    bool IsCancelled() const override { return TaskWork::IsCancelled(); }
    bool PauseUnlessCancelled(std::chrono::milliseconds pause) override
    {
        return TaskWork::PauseUnlessCancelled(pause);
    }

    enum class Transfers { Done, Cancelled, Failed, Refused };

    void AddNode();
    void AlignId();
    Transfers TransferFiles();
    void CopyAttributes();
    CBookNode LocalNode(long id);
    CBookNode ServerNode(long id);
    std::vector<FileTransferTask> PlanTransfers(const FileList& local, const FileList& server, const std::string& base,
                                                long rootPathType);

    const CLoginSession& m_login;
    long m_courseId;
    std::vector<std::string> m_refusals;
};

}  // namespace Tamrovel::Sync
