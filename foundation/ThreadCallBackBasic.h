#pragma once
// The interface through which a long job reports progress and learns that it should stop.

#include "foundation/Progress.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace Tamrovel::Win32::MFC {

class CThreadCallBackBasic : public Tamrovel::IProgress {
public:
    CThreadCallBackBasic() = default;
    CThreadCallBackBasic(const CThreadCallBackBasic&) = delete;
    CThreadCallBackBasic& operator=(const CThreadCallBackBasic&) = delete;
    ~CThreadCallBackBasic() override = default;

    // UI thread, before the worker starts.
    virtual void OnStart() { m_bCancel = false; }
    // UI thread, after the worker has ended.
    virtual void OnEnd() {}
    // Worker thread: a status text and a position (-1 when the job has none). Implementations
    // reach their window by queueing to the UI thread.
    void OnStatus(const std::string& text, int position) override = 0;
    virtual void OnEvent(int) {}
    // UI thread, while the worker runs: dispatch the events waiting for this thread without
    // blocking, then answer whether a cancel was asked. Without a window there is nothing to
    // dispatch.
    virtual bool PumpMessages() { return m_bCancel; }
    // True when PumpMessages and WaitForMessage dispatch the UI thread's events, so that a
    // question the worker posts to that thread is answered while the worker waits for it.
    virtual bool DispatchesUiEvents() const { return false; }

    // UI thread, while the worker runs: blocks until an event waits for this thread or WakeUp was
    // called since the last wait. Without a window only WakeUp (the worker's end, a cancel) ends it.
    virtual void WaitForMessage()
    {
        std::unique_lock lock(m_wakeMutex);
        m_woken.wait(lock, [this] { return m_bWoken; });
        m_bWoken = false;
    }
    // Any thread: ends the current or the next WaitForMessage.
    virtual void WakeUp()
    {
        std::lock_guard lock(m_wakeMutex);
        m_bWoken = true;
        m_woken.notify_all();
    }

    // Set by the user's confirmed cancel; read by the worker through CThreadTask::IsCancelled.
    // The waiting runner wakes to record it.
    void Cancel()
    {
        m_bCancel = true;
        WakeUp();
    }
    bool IsCancelRequested() const override { return m_bCancel; }

protected:
    std::atomic<bool> m_bCancel{false};

private:
    std::mutex m_wakeMutex;
    std::condition_variable m_woken;
    bool m_bWoken = false;
};

}  // namespace Tamrovel::Win32::MFC
