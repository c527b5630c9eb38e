/*
 * Worker threads queue reports in a State shared with pending deliveries, and the UI thread runs
 * them in batches. Only the first post after a delivery calls the waker; later posts join the
 * queue until that delivery swaps it out. Close sets a flag that the delivery checks before each
 * report and clears the queue. Deliveries hold the State only weakly, so one that runs after the
 * channel is gone does nothing.
 */
#include "promptkit/UiChannel.h"

#include <wx/app.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace Tamrovel::Dialog::MFC {

namespace {
// Marks an unkeyed report, which PostLatest never uses to drop anything.
constexpr int kNoKey = -1;
}  // namespace

struct CUiChannel::State {
    std::mutex mutex;
    std::deque<std::pair<int, Report>> queue;
    // True from the post that asked for a delivery until that delivery takes the queue, so at most
    // one delivery is outstanding.
    bool wakePending = false;
    std::atomic<bool> closed{false};
    Waker wake;

    // UI thread: runs what waits, stopping when a report closes the channel.
    void Deliver()
    {
        // Swapping under the lock and running outside it lets a report post again without
        // deadlock; such posts go to the next delivery.
        std::deque<std::pair<int, Report>> reports;
        {
            std::lock_guard lock(mutex);
            wakePending = false;
            reports.swap(queue);
        }
        for (auto& [key, report] : reports) {
            // Checked before every report, so a report that closes the channel stops the ones
            // after it in the same batch.
            if (closed)
                return;
            report();
        }
    }
};

CUiChannel::CUiChannel(Waker wake) : m_pState(std::make_shared<State>())
{
    if (!wake) {
        wake = [](std::function<void()> deliver) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(deliver));
        };
    }
    m_pState->wake = std::move(wake);
}

CUiChannel::~CUiChannel()
{
    Close();
}

void CUiChannel::Post(Report report)
{
    PostLatest(kNoKey, std::move(report));
}

void CUiChannel::PostLatest(int key, Report report)
{
    {
        std::lock_guard lock(m_pState->mutex);
        if (m_pState->closed)
            return;
        auto& queue = m_pState->queue;
        if (key != kNoKey)
            std::erase_if(queue, [key](const auto& waiting) { return waiting.first == key; });
        queue.emplace_back(key, std::move(report));
        // Only a post that flips the flag from false asks for a wake: three posts before a
        // delivery make one wake call.
        if (std::exchange(m_pState->wakePending, true))
            return;
    }
    // The delivery holds the state only weakly: a channel gone before it runs delivers nothing.
    m_pState->wake([weak = std::weak_ptr<State>(m_pState)] {
        if (auto state = weak.lock())
            state->Deliver();
    });
}

void CUiChannel::Close()
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->closed = true;
    m_pState->queue.clear();
}

}  // namespace Tamrovel::Dialog::MFC
