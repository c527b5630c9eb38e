/*
 * Keeps the seam's state in process-wide atomics that every thread's steps share. Arm and Disarm
 * zero the step and failure counts, and Arm stores the armed step last. Step counts each call and
 * hands it to the recorder whether or not anything is armed, then applies the armed action.
 * Flushing only reads the count, so a flush fails once the armed step has been counted.
 */
#include "foundation/FaultPoint.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace Tamrovel::Fault {

namespace {

std::atomic<std::int64_t> g_armedStep{0};
std::atomic<std::int64_t> g_count{0};
std::atomic<std::int64_t> g_failed{0};
std::atomic<Action> g_action{Action::Exit};
std::atomic<IRecorder*> g_recorder{nullptr};
// Serializes recorder calls so a recorder sees one step at a time, whatever thread made it.
std::mutex g_recording;

// A step or a flush that fails for lack of space.
int Full()
{
    g_failed.fetch_add(1);
    errno = ENOSPC;
    return ENOSPC;
}

void Record(Op op, std::string_view path, std::string_view to)
{
    if (IRecorder* recorder = g_recorder.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_recording);
        recorder->Record(op, path, to);
    }
}

}  // namespace

void Arm(std::int64_t step, Action action)
{
    g_action.store(action);
    g_count.store(0);
    g_failed.store(0);
    g_armedStep.store(step);
}

void Disarm()
{
    g_armedStep.store(0);
    g_count.store(0);
    g_failed.store(0);
}

std::int64_t Count()
{
    return g_count.load();
}

std::int64_t FailedSteps()
{
    return g_failed.load();
}

int Step(Op op, std::string_view path, std::string_view to)
{
    const std::int64_t armed = g_armedStep.load(std::memory_order_relaxed);
    // Steps are numbered from 1. After Arm(3, NoSpace), the third call and every later writing
    // call return ENOSPC, while a Rename at step 4 still returns 0.
    const std::int64_t step = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    Record(op, path, to);
    if (armed <= 0)
        return 0;
    const Action action = g_action.load();
    if (action == Action::Exit) {
        if (step == armed)
            ::_exit(ExitStatus);
        return 0;
    }
    if (action == Action::NoSpace && IsWriting(op) && step >= armed)
        return Full();
    return 0;
}

void Note(Op op, std::string_view path, std::string_view to)
{
    Record(op, path, to);
}

int Flushing(std::string_view)
{
    const std::int64_t armed = g_armedStep.load(std::memory_order_relaxed);
    if (armed <= 0 || g_action.load() != Action::FlushNoSpace || g_count.load(std::memory_order_relaxed) < armed)
        return 0;
    return Full();
}

void SetRecorder(IRecorder* recorder)
{
    g_recorder.store(recorder, std::memory_order_release);
}

}  // namespace Tamrovel::Fault
