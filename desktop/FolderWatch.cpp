/*
 * Watches a folder tree with inotify on a thread started by the constructor, which also opens a
 * non-blocking inotify descriptor and an eventfd. Watch adds a watch for each folder in the tree.
 * It then polls both descriptors, drains every pending event, and calls the callback once per
 * drained batch. Folders created or moved in are added as they appear. Stop writes the eventfd to
 * wake the poll and joins the thread. The destructor closes both descriptors only after that join,
 * so the thread never uses a closed one.
 */
#include "desktop/FolderWatch.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

// IN_ONLYDIR makes the watch fail on anything but a folder, and IN_DONT_FOLLOW keeps it off
// symbolic links.
constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                           IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// Watches the folder and the folders below it; false when the folder itself cannot be watched.
bool AddTree(int inotify, const fs::path& folder, std::unordered_map<int, fs::path>& watches)
{
    const int wd = inotify_add_watch(inotify, folder.c_str(), kMask);
    if (wd < 0)
        return false;
    watches[wd] = folder;
    std::error_code ec;
    // A listing error ends the scan quietly, and a subfolder that cannot be watched is skipped.
    // Only the folder passed in decides the result.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // symlink_status keeps a link to a folder from being descended into.
        if (fs::is_directory(it->symlink_status(sec)))
            AddTree(inotify, it->path(), watches);
    }
    return true;
}

}  // namespace

CFolderWatch::CFolderWatch(fs::path folder, std::function<void()> onChange)
    : m_folder(std::move(folder)),
      m_onChange(std::move(onChange))
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without both descriptors no thread starts and IsRunning stays false.
    if (m_inotify < 0 || m_wake < 0)
        return;
    m_bRunning = true;
    m_thread = std::thread([this] { Watch(); });
}

CFolderWatch::~CFolderWatch()
{
    Stop();
    if (m_inotify >= 0)
        close(m_inotify);
    if (m_wake >= 0)
        close(m_wake);
}

void CFolderWatch::Stop()
{
    // Once joined, the thread is no longer joinable, so a second Stop or the destructor's call
    // only clears the flag.
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    m_bRunning = false;
}

void CFolderWatch::Watch()
{
    std::unordered_map<int, fs::path> watches;
    int root = -1;
    // The root's watch descriptor is found by its path, because AddTree returns only success.
    if (AddTree(m_inotify, m_folder, watches)) {
        for (const auto& [wd, path] : watches)
            if (path == m_folder)
                root = wd;
    }
    std::vector<char> buffer(16384);
    // A root that could not be watched ends the thread at once.
    bool ended = root < 0;
    while (!ended) {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A wake request ends the watch even when inotify events are still pending.
        if (fds[1].revents)
            break;
        bool changed = false;
        for (;;) {
            // The descriptor is non-blocking, so reading stops when the queue is empty instead of
            // waiting.
            const ssize_t got = read(m_inotify, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // Each record is a fixed header followed by len bytes of name, so the next record
                // starts after both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Lost events can hide any change, so an overflow counts as one.
                if (event->mask & IN_Q_OVERFLOW) {
                    changed = true;
                    continue;
                }
                const auto found = watches.find(event->wd);
                // The rest of the buffer is still read, and the callback still runs for this batch
                // before the loop ends.
                if (event->wd == root && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                    ended = true;
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    if (found != watches.end())
                        watches.erase(found);
                    continue;
                }
                changed = true;
                // The new folder's path is its parent's watched path plus the event's name.
                // AddTree also watches the folders already inside it.
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && found != watches.end() &&
                    event->len > 0)
                    AddTree(m_inotify, found->second / event->name, watches);
            }
        }
        if (changed && m_onChange)
            m_onChange();
    }
    m_bRunning = false;
}

}  // namespace Tamrovel
