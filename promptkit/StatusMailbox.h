#pragma once
// The latest status a worker thread reported, kept until the UI thread takes it. A worker that
// reports faster than the window repaints only costs the texts nobody would have seen.

#include <mutex>
#include <optional>
#include <string>

namespace Tamrovel::Dialog::MFC {

class CStatusMailbox {
public:
    struct Status {
        std::string text;
        int position = -1;
    };

    // Any thread. Answers whether the mailbox was empty, so that one wake-up suffices.
    bool Post(const std::string& text, int position);
    // UI thread: the latest status, once.
    std::optional<Status> Take();

private:
    std::mutex m_mutex;
    std::optional<Status> m_status;
};

}  // namespace Tamrovel::Dialog::MFC
