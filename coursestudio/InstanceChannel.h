#pragma once
// The local socket by which a second start of the program hands its course path to the copy that
// runs already. Only the same user reaches it: the socket lives in the user's runtime folder (or
// a folder of the user's own under /tmp), is made for the owner only, and a peer of another user
// is refused. One message a connection: "open\n<absolute path>" or "raise\n"; the listener answers
// "ok\n" after it took the message.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

struct InstanceMessage {
    // Empty: only bring the running window forward.
    std::filesystem::path CoursePath;

    std::string Encode() const;
    // None for a text that is no message of ours.
    static std::optional<InstanceMessage> Decode(const std::string& text);
};

class CInstanceListener {
public:
    // Longest message taken; a longer one is dropped.
    static constexpr size_t MaxMessageBytes = 64 * 1024;

    // <name>.socket in the user's runtime folder of the name (CSingleInstanceLock::RuntimeFolder,
    // beside the one-copy lock; a folder made for it under /tmp goes when the listener and the lock
    // have left it); empty when there is none.
    static std::filesystem::path SocketPath(const std::string& name);

    CInstanceListener() = default;
    ~CInstanceListener() { Stop(); }
    CInstanceListener(const CInstanceListener&) = delete;
    CInstanceListener& operator=(const CInstanceListener&) = delete;

    // Binds the socket (a stale file of an ended copy is replaced) and starts the thread that
    // takes messages; onMessage runs on that thread and must only hand the message on. False
    // when the socket could not be made.
    bool Listen(const std::filesystem::path& socketPath, std::function<void(InstanceMessage)> onMessage);
    // Ends the thread and removes the socket file.
    void Stop();

private:
    void Run();
    void Serve(int connection);

    std::filesystem::path m_path;
    std::function<void(InstanceMessage)> m_onMessage;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// Hands the message to the copy listening at socketPath; true when it answered that it took it
// within the time limit.
bool SendToRunningInstance(const std::filesystem::path& socketPath, const InstanceMessage& message,
                           int timeoutMilliseconds = 5000);
