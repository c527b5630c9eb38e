#pragma once
// The interface through which a long job reports progress and learns that it should stop.

#include <atomic>
#include <string>

namespace Tamrovel::Win32::MFC {

class CThreadCallBackBasic {
public:
    CThreadCallBackBasic() = default;
    CThreadCallBackBasic(const CThreadCallBackBasic&) = delete;
    CThreadCallBackBasic& operator=(const CThreadCallBackBasic&) = delete;
    virtual ~CThreadCallBackBasic() = default;

    // UI thread, before the worker starts.
    virtual void OnStart() { m_bCancel = false; }
    // UI thread, after the worker has ended.
    virtual void OnEnd() {}
    // Worker thread: a status text and a position (-1 when the job has none). Implementations
    // reach their window by queueing to the UI thread.
    virtual void OnStatus(const std::string& text, int position) = 0;
    virtual void OnEvent(int) {}
    // UI thread, while the worker runs: dispatch the events waiting for this thread without
    // blocking, then answer whether a cancel was asked. Without a window there is nothing to
    // dispatch.
    virtual bool PumpMessages() { return m_bCancel; }

    // Set by the user's confirmed cancel; read by the worker through CThreadTask::IsCancelled.
    void Cancel() { m_bCancel = true; }
    bool IsCancelRequested() const { return m_bCancel; }

protected:
    std::atomic<bool> m_bCancel{false};
};

}  // namespace Tamrovel::Win32::MFC
