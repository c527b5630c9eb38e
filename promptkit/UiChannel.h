#pragma once
// The one way from a worker thread to a window. Reports posted on any thread run on the UI thread,
// in the order posted, all from one place (the channel's delivery). A report posted under a key
// replaces an undelivered one of that key, so a worker that reports faster than the window repaints
// only costs the texts nobody would have seen. Once the channel is closed (its window goes) nothing
// more runs, even what was already posted.

#include <functional>
#include <memory>

namespace Tamrovel::Dialog::MFC {

class CUiChannel {
public:
    using Report = std::function<void()>;
    // Runs a function on the UI thread later; the default goes through the application's event
    // queue (nothing runs without an application).
    using Waker = std::function<void(std::function<void()>)>;

    explicit CUiChannel(Waker wake = {});
    ~CUiChannel();
    CUiChannel(const CUiChannel&) = delete;
    CUiChannel& operator=(const CUiChannel&) = delete;

    // Any thread.
    void Post(Report report);
    // Any thread: an undelivered report of the same key is dropped and this one queued last.
    void PostLatest(int key, Report report);
    // UI thread: nothing more runs. The destructor closes.
    void Close();

private:
    struct State;
    std::shared_ptr<State> m_pState;
};

}  // namespace Tamrovel::Dialog::MFC
