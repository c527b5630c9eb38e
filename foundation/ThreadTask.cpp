#include "foundation/ThreadTask.h"

#include <thread>
#include <utility>

namespace Tamrovel {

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
    m_pCallBack = cb;
    m_nState = stateFailed;
    m_bCancelAsked = false;
    m_error = nullptr;
    if (cb)
        cb->OnStart();

    m_bRunning = true;
    std::thread worker([this, &work] {
        try {
            SetDone(work(*this));
        } catch (...) {
            m_nState = stateFailed;
            m_error = std::current_exception();
        }
        WorkerEnded();
    });

    if (cb) {
        // The worker's end wakes the wait (WorkerEnded), so the flag is read before each wait.
        while (true) {
            if (cb->PumpMessages())
                m_bCancelAsked = true;
            if (!m_bRunning)
                break;
            cb->WaitForMessage();
        }
    }
    worker.join();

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

}  // namespace Tamrovel
