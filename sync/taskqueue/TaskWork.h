#pragma once
// A unit of work the task queue runs on a worker thread. The work reports through `sink` and asks
// `cancel` whether the user cancelled it; both are set by the queue right before each `Run`.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace Tamrovel::Sync {

// Not the suite's IProgress: these are a queued task's life events, which the queue turns into
// its own task states and passes to its listener, and OnProgress carries two numbers of the work
// (a percentage and an amount, no text) into the queue's record of the task.
class ITaskEvents {
public:
    virtual void OnStart() = 0;
    virtual void OnProgress(long percent, long amount) = 0;
    virtual void OnComplete() = 0;
    virtual void OnError(const char* text) = 0;
    virtual void OnCancel() = 0;
    // The work waits to try again after a failure it may get past (a connection cut); the text
    // says so. Progress that follows means it goes on.
    virtual void OnRetrying(const char* text) {}
    virtual ~ITaskEvents() = default;
    // A failure that trying again cannot mend (a name the server cannot take): the task fails at
    // once and stays failed until the user runs it again.
    virtual void OnRefused(const char* text) { OnError(text); }
};

// What a task says while it waits to try again: that its connection was lost, or else the reason
// of the failure, and the number of the try to come.
inline std::string RetryNotice(int retry, bool connectionLost, const std::string& reason)
{
    const std::string again = "正在重试（第" + std::to_string(retry) + "次）";
    return connectionLost ? "连接中断，" + again : again + "：" + reason;
}

// The pause before the try that follows `failures` failures in a row: `first`, doubling with each
// further failure up to `cap`, so that a failure that lasts is asked about ever more rarely.
inline std::chrono::milliseconds GrowingPause(std::chrono::milliseconds first, int failures,
                                              std::chrono::milliseconds cap = std::chrono::minutes(1))
{
    auto pause = first;
    for (int i = 1; i < failures && pause < cap; ++i)
        pause *= 2;
    return std::min(pause, cap);
}

class ICancelQuery {
public:
    virtual bool IsCancelled() const = 0;
    // Waits the pause; false as soon as the work is cancelled meanwhile (at once when it is).
    virtual bool PauseUnlessCancelled(std::chrono::milliseconds pause) = 0;

protected:
    ~ICancelQuery() = default;
};

class TaskWork {
public:
    virtual ~TaskWork() = default;
    // Resume-file support for works that keep one; the queue never calls these.
    virtual std::string GetResumeLine() const { return {}; }
    virtual bool MatchesResumeLine(const std::string& line) const { return false; }
    virtual void ApplyResumeLine(const std::string& line) {}
    // Does the work; reports the outcome through the Notify operations. Returns the success flag.
    virtual bool Run() = 0;

    ITaskEvents* sink = nullptr;
    ICancelQuery* cancel = nullptr;

protected:
    void NotifyStart()
    {
        if (sink)
            sink->OnStart();
    }
    void NotifyProgress(long percent, long amount)
    {
        if (sink)
            sink->OnProgress(percent, amount);
    }
    void NotifyComplete()
    {
        if (sink)
            sink->OnComplete();
    }
    void NotifyError(const char* text)
    {
        if (sink)
            sink->OnError(text);
    }
    void NotifyError(const std::string& text) { NotifyError(text.c_str()); }
    void NotifyRefused(const std::string& text)
    {
        if (sink)
            sink->OnRefused(text.c_str());
    }
    void NotifyCancel()
    {
        if (sink)
            sink->OnCancel();
    }
    void NotifyRetrying(const std::string& text)
    {
        if (sink)
            sink->OnRetrying(text.c_str());
    }
    bool IsCancelled() const { return cancel && cancel->IsCancelled(); }
    // The pause before a work tries again; false as soon as it is cancelled meanwhile.
    bool PauseUnlessCancelled(std::chrono::milliseconds pause)
    {
        if (cancel)
            return cancel->PauseUnlessCancelled(pause);
        // Nothing cancels a work run without a queue.
        std::this_thread::sleep_for(pause);
        return true;
    }
};

}  // namespace Tamrovel::Sync
