#pragma once
// The one way a window runs a long job: foundation's worker (CThreadTask) does the work while the
// UI thread keeps dispatching its events, the worker's progress reaches the window through a
// CUiChannel, and a question the worker has for the user is asked on the UI thread (CUiBridge)
// while the worker waits for the answer.

#include "foundation/ThreadCallBackBasic.h"
#include "foundation/ThreadTask.h"
#include "promptkit/UiChannel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tamrovel::Dialog::MFC {

class CJobRunner : public Win32::MFC::CThreadCallBackBasic {
public:
    // UI thread: shows the latest progress of the job.
    using ShowProgress = std::function<void(const std::string& text, int position)>;

    explicit CJobRunner(ShowProgress show = {});
    ~CJobRunner() override;

    // UI thread: runs work on a worker and returns once it has ended, with its CThreadTask::State;
    // what the work throws is thrown here. A task that runs itself (an Execute taking a callback)
    // is handed the runner instead.
    int Run(const std::function<bool(CThreadTask&)>& work);

    // Worker thread: the latest status reaches ShowStatusOnUiThread; statuses nobody saw are dropped.
    void OnStatus(const std::string& text, int position) override;
    bool PumpMessages() override;
    // Sleeps in the UI thread's event loop; WakeUp (any thread) ends the sleep.
    void WaitForMessage() override;
    void WakeUp() override;
    bool DispatchesUiEvents() const override { return true; }

protected:
    // UI thread.
    virtual void ShowStatusOnUiThread(const std::string& text, int position);
    // UI thread: statuses still queued are dropped (the window showing them goes).
    void CloseChannel() { m_channel.Close(); }

private:
    ShowProgress m_show;
    CUiChannel m_channel;
};

// Brings a question from a job's worker to the UI thread and waits for the answer. On the UI
// thread the question is asked at once. The wait ends without an answer, never in a deadlock, when
// the bridge is closed (its window goes), when the job is cancelled before the question is up, or
// when the thread is not the worker of a job whose caller dispatches UI events (nobody would ask).
class CUiBridge {
public:
    CUiBridge();
    ~CUiBridge();
    CUiBridge(const CUiBridge&) = delete;
    CUiBridge& operator=(const CUiBridge&) = delete;

    static bool IsUiThread();

    // Any thread: true when ask ran on the UI thread (what it threw is thrown here).
    bool RunOnUiThread(const std::function<void()>& ask);
    // Any thread: ask's answer, or safe when it did not run.
    template <class Answer>
    Answer Ask(const std::function<Answer()>& ask, Answer safe)
    {
        std::optional<Answer> answer;
        RunOnUiThread([&] { answer = ask(); });
        return answer ? *answer : safe;
    }
    // UI thread: every wait ends without an answer, and so does every later question of a worker.
    void Close();

private:
    struct State;
    std::shared_ptr<State> m_pState;
};

}  // namespace Tamrovel::Dialog::MFC
