#include "foundation/ThreadTask.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Tamrovel {

namespace {

// The tasks whose workers run now, by worker thread (a handful at a time).
std::mutex gWorkersMutex;
std::vector<std::pair<std::thread::id, CThreadTask*>> gWorkers;

// Registers the calling thread as the task's worker while it lives.
class CWorkerMark {
public:
    explicit CWorkerMark(CThreadTask* task)
    {
        std::lock_guard lock(gWorkersMutex);
        gWorkers.emplace_back(std::this_thread::get_id(), task);
    }
    ~CWorkerMark()
    {
        std::lock_guard lock(gWorkersMutex);
        std::erase_if(gWorkers, [](const auto& worker) { return worker.first == std::this_thread::get_id(); });
    }
    CWorkerMark(const CWorkerMark&) = delete;
    CWorkerMark& operator=(const CWorkerMark&) = delete;
};

}  // namespace

CThreadTask* CThreadTask::Current()
{
    std::lock_guard lock(gWorkersMutex);
    const auto self = std::this_thread::get_id();
    for (const auto& [thread, task] : gWorkers)
        if (thread == self)
            return task;
    return nullptr;
}

void CThreadTask::Run(ThreadProc proc, Win32::MFC::CThreadCallBackBasic* cb)
{
    Run(
        [proc](CThreadTask& task) {
            proc(&task);
            return task.m_nState == stateDone;
        },
        cb);
}

void CThreadTask::Run(const std::function<bool(CThreadTask&)>& work, Win32::MFC::CThreadCallBackBasic* cb)
{
    Start(work, cb);
    Wait();
}

CThreadTask::~CThreadTask()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CThreadTask::Start(std::function<bool(CThreadTask&)> work, Win32::MFC::CThreadCallBackBasic* cb)
{
    // A task started again first ends its last run.
    Wait();
    m_pCallBack = cb;
    m_work = std::move(work);
    m_nState = stateFailed;
    m_bCancelAsked = false;
    m_error = nullptr;
    if (cb)
        cb->OnStart();

    m_bRunning = true;
    m_worker = std::thread([this] {
        {
            const CWorkerMark mark(this);
            try {
                SetDone(m_work(*this));
            } catch (...) {
                m_nState = stateFailed;
                m_error = std::current_exception();
            }
        }
        WorkerEnded();
    });
}

void CThreadTask::Wait()
{
    if (!m_worker.joinable())
        return;
    Win32::MFC::CThreadCallBackBasic* cb = m_pCallBack;
    if (cb) {
        // The worker's end wakes the wait (WorkerEnded). The flag is read before the dispatch, so
        // that the last dispatch delivers the worker's last report, and again before the sleep: a
        // dispatch may take the end's wake-up with the events it handles.
        while (true) {
            const bool ended = !m_bRunning;
            if (cb->PumpMessages())
                m_bCancelAsked = true;
            if (ended)
                break;
            if (m_bRunning)
                cb->WaitForMessage();
        }
    }
    m_worker.join();
    m_work = nullptr;

    if (cb)
        cb->OnEnd();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

void CThreadTask::WorkerEnded()
{
    m_bRunning = false;
    if (m_pCallBack)
        m_pCallBack->WakeUp();
}

void CThreadTask::ShowStatus(const char* text, int position)
{
    if (m_pCallBack)
        m_pCallBack->OnStatus(text ? text : "", position);
}

bool CThreadTask::IsCancelled() const
{
    // The worker only reads the flag; dispatching events is the UI thread's business.
    return m_bCancelAsked || (m_pCallBack && m_pCallBack->IsCancelRequested());
}

int CThreadTask::GetState() const
{
    if (m_nState == stateDone)
        return stateDone;
    return m_bCancelAsked || (m_pCallBack && m_pCallBack->IsCancelRequested()) ? stateCancelled : stateFailed;
}

int RunStatusJob(const char* status, const std::function<bool()>& work, Win32::MFC::CThreadCallBackBasic* callBack)
{
    if (!callBack)
        return work() ? CThreadTask::stateDone : CThreadTask::stateFailed;
    CThreadTask task;
    task.Run(
        [&](CThreadTask& job) {
            job.ShowStatus(status);
            return work();
        },
        callBack);
    return task.GetState();
}

}  // namespace Tamrovel
