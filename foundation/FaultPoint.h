#pragma once
// The crash tests' seam: the file-system work of an operation counts its steps here, and a test
// arms one step to end the process there (as a kill or a power cut would) or to fail there and
// after for lack of space (as a full disk does). Unarmed, a step costs one load.

#include <cstdint>

namespace Tamrovel::Fault {

enum class Action {
    // The process ends at once (_exit with ExitStatus), leaving every file as it stands.
    Exit,
    // The writing step, and every writing step after it, fails with ENOSPC.
    NoSpace,
};

// The status a process ended by the seam exits with, so a test tells it from a failure.
constexpr int ExitStatus = 77;

// The step-th step from now acts (1 for the next one); counting starts again at 0.
void Arm(std::int64_t step, Action action);
void Disarm();
// Steps since the last Arm or Disarm.
std::int64_t Count();

// One step of file-system work: a file or folder made, written, renamed or removed, a database
// commit. Returns 0, or ENOSPC for a writing step once the disk is "full"; the caller then fails as
// that write would (errno set to it). Never returns at the step armed with Exit.
int Step(bool writes = true);

}  // namespace Tamrovel::Fault
