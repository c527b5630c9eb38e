#pragma once
// A program's one-copy lock for the user, and the folder it and the program's local socket live
// in: the user's runtime folder, never the home folder (a school's home may be read-only or
// missing). The lock is an flock on "<folder>/<name>.lock", so a copy that ends, however it ends,
// leaves it free.

#include <filesystem>
#include <string>

namespace Tamrovel {

class CSingleInstanceLock {
public:
    enum class State {
        Taken,          // this copy is the one copy
        HeldByAnother,  // another copy of the user's runs
        Unavailable     // no folder or file for the lock could be had
    };

    // $XDG_RUNTIME_DIR when it names a folder of the user's own closed to others; else
    // /tmp/<name>-<uid>, made with mode 0700 and used only when it is the user's own and closed to
    // others; empty when neither can be had.
    static std::filesystem::path RuntimeFolder(const std::string& name);
    // Removes the folder under /tmp that RuntimeFolder made for the name, once nothing is left in
    // it; any other folder stays.
    static void LeaveRuntimeFolder(const std::filesystem::path& folder, const std::string& name);

    // Tries to take the lock of the name, without waiting.
    explicit CSingleInstanceLock(const std::string& name);
    // Gives the lock up and removes its file.
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    State GetState() const { return m_state; }

private:
    std::string m_name;
    std::filesystem::path m_file;
    int m_fd = -1;
    State m_state = State::Unavailable;
};

}  // namespace Tamrovel
