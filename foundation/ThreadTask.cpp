#include "foundation/ThreadTask.h"

#include <chrono>
#include <thread>
#include <utility>

namespace Tamrovel {

namespace {
// How long the UI thread sleeps between two rounds of event dispatching while the worker runs.
constexpr std::chrono::milliseconds kPumpInterval{15};
}  // namespace

void CThreadTask::Run(ThreadProc proc, Win32::MFC::CThreadCallBackBasic* cb)
{
    Run([proc](CThreadTask& task) {
        proc(&task);
        return task.m_nResult == stateDone;
    }, cb);
}

void CThreadTask::Run(const std::function<bool(CThreadTask&)>& work, Win32::MFC::CThreadCallBackBasic* cb)
{
    m_pCallBack = cb;
    m_nResult = stateFailed;
    m_bCancelAsked = false;
    m_error = nullptr;
    if (cb)
        cb->OnStart();

    m_bRunning = true;
    std::thread worker([this, &work] {
        try {
            SetDone(work(*this));
        } catch (...) {
            m_nResult = stateFailed;
            m_error = std::current_exception();
        }
        WorkerEnded();
    });

    std::unique_lock lock(m_mutex);
    while (m_bRunning) {
        lock.unlock();
        if (cb && cb->PumpMessages())
            m_bCancelAsked = true;
        lock.lock();
        m_ended.wait_for(lock, kPumpInterval, [this] { return !m_bRunning; });
    }
    lock.unlock();
    worker.join();

    if (cb)
        cb->OnEnd();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

void CThreadTask::WorkerEnded()
{
    std::lock_guard lock(m_mutex);
    m_bRunning = false;
    m_ended.notify_all();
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
    if (m_nResult == stateDone)
        return stateDone;
    return m_bCancelAsked || (m_pCallBack && m_pCallBack->IsCancelRequested()) ? stateCancelled : stateFailed;
}

}  // namespace Tamrovel
