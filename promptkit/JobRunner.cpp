#include "promptkit/JobRunner.h"

#include "uikit/UiWait.h"

#include <wx/thread.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace Tamrovel::Dialog::MFC {

namespace {
// The key of the status in the channel: only the latest one is shown.
constexpr int kStatusReport = 1;
}  // namespace

CJobRunner::CJobRunner(ShowProgress show) : m_show(std::move(show)) {}

CJobRunner::~CJobRunner()
{
    m_channel.Close();
}

int CJobRunner::Run(const std::function<bool(CThreadTask&)>& work)
{
    CThreadTask task;
    task.Run(work, this);
    return task.GetState();
}

void CJobRunner::OnStatus(const std::string& text, int position)
{
    m_channel.PostLatest(kStatusReport, [this, text, position] { ShowStatusOnUiThread(text, position); });
}

void CJobRunner::ShowStatusOnUiThread(const std::string& text, int position)
{
    if (m_show)
        m_show(text, position);
}

bool CJobRunner::PumpMessages()
{
    Ui::DispatchWaitingEvents();
    return m_bCancel;
}

void CJobRunner::WaitForMessage()
{
    Ui::WaitForNextEvent();
}

void CJobRunner::WakeUp()
{
    Ui::WakeUiThread();
}

struct CUiBridge::State {
    std::mutex mutex;
    std::condition_variable answered;
    bool closed = false;
    CUiChannel channel;
};

namespace {
// One question on its way: the worker waits until it was asked, or until the bridge closed
// before it was started (a question under way is always waited for: it uses the worker's data).
struct Question {
    bool started = false;
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;
};
}  // namespace

CUiBridge::CUiBridge() : m_pState(std::make_shared<State>()) {}

CUiBridge::~CUiBridge()
{
    Close();
}

bool CUiBridge::IsUiThread()
{
    return wxThread::IsMain();
}

bool CUiBridge::RunOnUiThread(const std::function<void()>& ask)
{
    if (IsUiThread()) {
        ask();
        return true;
    }
    CThreadTask* task = CThreadTask::Current();
    Win32::MFC::CThreadCallBackBasic* callBack = task ? task->GetCallBack() : nullptr;
    if (!callBack || !callBack->DispatchesUiEvents() || task->IsCancelled())
        return false;
    const std::shared_ptr<State> state = m_pState;
    auto question = std::make_shared<Question>();
    {
        std::lock_guard lock(state->mutex);
        if (state->closed)
            return false;
    }
    state->channel.Post([state, question, task, &ask] {
        {
            std::lock_guard lock(state->mutex);
            question->started = true;
        }
        // A job cancelled while its question waited wants no more answers.
        bool ran = false;
        std::exception_ptr error;
        if (!task->IsCancelled()) {
            try {
                ask();
                ran = true;
            } catch (...) {
                error = std::current_exception();
            }
        }
        std::lock_guard lock(state->mutex);
        question->finished = true;
        question->ran = ran;
        question->error = error;
        state->answered.notify_all();
    });
    std::unique_lock lock(state->mutex);
    state->answered.wait(lock, [&] { return question->finished || (state->closed && !question->started); });
    if (question->error)
        std::rethrow_exception(question->error);
    return question->ran;
}

void CUiBridge::Close()
{
    m_pState->channel.Close();
    std::lock_guard lock(m_pState->mutex);
    m_pState->closed = true;
    m_pState->answered.notify_all();
}

}  // namespace Tamrovel::Dialog::MFC
