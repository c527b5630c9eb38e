#include "foundation/FaultPoint.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace Tamrovel::Fault {

namespace {

std::atomic<std::int64_t> g_armedStep{0};
std::atomic<std::int64_t> g_count{0};
std::atomic<Action> g_action{Action::Exit};

}  // namespace

void Arm(std::int64_t step, Action action)
{
    g_action.store(action);
    g_count.store(0);
    g_armedStep.store(step);
}

void Disarm()
{
    g_armedStep.store(0);
    g_count.store(0);
}

std::int64_t Count()
{
    return g_count.load();
}

int Step(bool writes)
{
    const std::int64_t armed = g_armedStep.load(std::memory_order_relaxed);
    const std::int64_t step = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (armed <= 0)
        return 0;
    if (g_action.load() == Action::Exit) {
        if (step == armed)
            ::_exit(ExitStatus);
        return 0;
    }
    if (writes && step >= armed) {
        errno = ENOSPC;
        return ENOSPC;
    }
    return 0;
}

}  // namespace Tamrovel::Fault
