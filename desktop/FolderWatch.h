#pragma once
// Watches a folder and every folder below it (inotify) on a thread of its own. The thread only
// reports: after each batch of changes it calls the callback, which must do no more than hand
// the news to the thread that owns the data. The watch ends when it is stopped or destroyed, or
// when the folder itself is deleted or moved away. Symbolic links are not followed.

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace Tamrovel {

class CFolderWatch {
public:
    explicit CFolderWatch(std::filesystem::path folder, std::function<void()> onChange);
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;
    ~CFolderWatch();

    // False once the watch has ended (or never began because the folder could not be watched).
    bool IsRunning() const { return m_bRunning; }
    // Ends the watch and waits for its thread.
    void Stop();

private:
    void Watch();

    std::filesystem::path m_folder;
    std::function<void()> m_onChange;
    int m_inotify = -1;
    int m_wake = -1;
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
};

}  // namespace Tamrovel
