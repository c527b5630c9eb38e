#pragma once
// A program started by argv (never through a shell) in a process group of its own, so that a
// wait that runs out of time can end it together with everything it started.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tamrovel {

class CChildProcess {
public:
    CChildProcess() = default;
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    // A program still running is ended.
    ~CChildProcess();

    // Starts argv[0] (searched in PATH when it holds no "/"); standard input reads nothing and
    // standard output and error go to outputFile ("" : discarded). A descriptor given as
    // inherited (a lock, say) is open in the program as its descriptor 3, so that whatever it
    // holds lasts as long as the program and what it starts. False when it cannot start.
    bool Start(const std::vector<std::string>& argv, const std::filesystem::path& outputFile = {}, int inherited = -1);

    // Waits for the end. pump (when given) runs about every 50 ms meanwhile, so a window stays
    // alive. A zero timeout waits without limit. True with the exit code when the program ended
    // by itself; false when the time ran out or, on a job's worker, the job was cancelled (the
    // program group is then killed).
    bool Wait(std::chrono::milliseconds timeout, int& exitCode, const std::function<void()>& pump = {});

    void Kill();
    bool IsRunning() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// The environment variable through which a program hands the programs it starts and waits for
// (CChildProcess) the X window their windows stay above; programs started without waiting get none.
inline constexpr const char* StarterWindowVariable = "TAMROVEL_STARTER_WINDOW";
// This program's window for StarterWindowVariable (any thread; "" : what this program was given
// itself is handed on).
void SetStarterWindow(std::string windowId);

// Starts a program nobody waits for (it outlives this one, in a process group of its own), by argv,
// with the caller's standard input, or with input (when given) written to its standard input,
// which is then closed. False when it cannot be started.
bool StartDetachedProgram(const std::vector<std::string>& argv, const std::string* input = nullptr);

// Start, wait and report in one call: true when the program ended by itself with exit code 0.
// timedOut tells a time limit from a failure.
bool RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, bool* timedOut = nullptr,
                const std::filesystem::path& outputFile = {});

}  // namespace Tamrovel
