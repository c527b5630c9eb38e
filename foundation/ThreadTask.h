#pragma once
// Runs one job on a worker thread while the calling (UI) thread keeps dispatching its events,
// and reports whether the job finished, failed or was cancelled. Between events the UI thread
// sleeps in the callback's WaitForMessage, which the worker's end and a cancel wake.

#include "foundation/ThreadCallBackBasic.h"

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace Tamrovel {

class CThreadTask {
public:
    // The worker procedure gets the task as its argument.
    using ThreadProc = unsigned (*)(void* task);

    enum State { stateFailed = 0, stateDone = 1, stateCancelled = 2 };

    CThreadTask() = default;
    CThreadTask(const CThreadTask&) = delete;
    CThreadTask& operator=(const CThreadTask&) = delete;
    virtual ~CThreadTask();

    // Runs proc(this) on a worker thread and returns once it has ended. The procedure calls
    // SetDone (or leaves the result at failed). An exception escaping the worker is rethrown
    // here after OnEnd.
    virtual void Run(ThreadProc proc, Win32::MFC::CThreadCallBackBasic* cb);
    // The same with a callable: its answer is the result (true: work done).
    void Run(const std::function<bool(CThreadTask&)>& work, Win32::MFC::CThreadCallBackBasic* cb);
    // Run in two halves, for a caller that goes on with its own events while the job runs (a
    // wizard page): Start returns once the worker runs; Wait is the rest of Run. A task started
    // and not waited for is waited for by its destructor.
    void Start(std::function<bool(CThreadTask&)> work, Win32::MFC::CThreadCallBackBasic* cb);
    void Wait();

    // Worker side.
    void ShowStatus(const char* text, int position = -1);
    void ShowStatus(const std::string& text, int position = -1) { ShowStatus(text.c_str(), position); }
    bool IsCancelled() const;
    void SetDone(bool done = true) { m_nState = done ? stateDone : stateFailed; }
    // The task whose worker is the calling thread; null on any other thread.
    static CThreadTask* Current();
    // The callback of the current or last Run (null: the caller waited without one).
    Win32::MFC::CThreadCallBackBasic* GetCallBack() const { return m_pCallBack; }

    // Caller side, after Run: done (1) when the worker completed its work, even when a cancel came
    // after its last step; cancelled (2) when a cancel was asked and the work was not completed;
    // failed (0) otherwise.
    int GetState() const;
    bool IsRunning() const { return m_bRunning; }
    bool WasCancelRequested() const { return m_bCancelAsked; }

protected:
    Win32::MFC::CThreadCallBackBasic* m_pCallBack = nullptr;
    std::atomic<int> m_nState{stateFailed};
    std::atomic<bool> m_bCancelAsked{false};
    std::atomic<bool> m_bRunning{false};

private:
    void WorkerEnded();

    std::function<bool(CThreadTask&)> m_work;
    std::thread m_worker;
    std::exception_ptr m_error;
};

// One job that says what it does in one line: work runs as a job of the callback, whose status
// box shows status (and Cancel) while the windows keep painting; without a callback it runs on
// the calling thread. The job's state: done when work answered true, cancelled, or failed.
int RunStatusJob(const char* status, const std::function<bool()>& work, Win32::MFC::CThreadCallBackBasic* callBack);

}  // namespace Tamrovel
