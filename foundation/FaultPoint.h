#pragma once
// The crash tests' seam: the file-system work of an operation counts its steps here, and a test
// arms one step to end the process there (as a kill or a power cut would), to fail there and
// after for lack of space (as a full disk does), or to fail the flushes from there on. A test may
// also record every step and every flush to the disk, in their order, to see that nothing is
// committed before what it makes reachable is on the disk. Unarmed and unrecorded, a step costs
// two loads.

#include <cstdint>
#include <string_view>

namespace Tamrovel::Fault {

enum class Action {
    // The process ends at once (_exit with ExitStatus), leaving every file as it stands.
    Exit,
    // The writing step, and every writing step after it, fails with ENOSPC.
    NoSpace,
    // Every flush once the armed step is done fails with ENOSPC, as on a file system that finds
    // no room only when it writes back what it holds in memory (a network's, a thin disk's); the
    // steps themselves go through.
    FlushNoSpace,
};

// What a step or a note does to the file system (path, and to for a new name).
enum class Op {
    Write,       // a file made or written
    MakeFolder,  // a folder made
    Link,        // to made a second name of the file at path
    Rename,      // path renamed to to
    Remove,      // a file or a folder (and what it held) removed
    Commit,      // a database's transaction about to commit (path: the database file)
    Committed,   // that commit done
    Flush,       // a file's data or a folder's entries put on the disk
    FlushAll,    // everything written on path's file system put on the disk
};

// Writing steps fail once the disk is "full"; the others (new names among them) never do. A
// database's commit writes its journal and its pages: a commit refused there is rolled back.
constexpr bool IsWriting(Op op)
{
    return op == Op::Write || op == Op::MakeFolder || op == Op::Commit;
}

// The status a process ended by the seam exits with, so a test tells it from a failure.
constexpr int ExitStatus = 77;

// The step-th step from now acts (1 for the next one); counting starts again at 0.
void Arm(std::int64_t step, Action action);
void Disarm();
// Steps since the last Arm or Disarm.
std::int64_t Count();
// The steps and flushes since then that failed for lack of space.
std::int64_t FailedSteps();

// One step of file-system work, just before it is done. Returns 0, or ENOSPC for a writing step
// once the disk is "full"; the caller then fails as that write would (errno set to it). Never
// returns at the step armed with Exit.
int Step(Op op, std::string_view path, std::string_view to = {});
// Work a recorder sees that is no step of its own (a flush, a part of a step), just after it is done.
void Note(Op op, std::string_view path, std::string_view to = {});
// A flush of path, just before it is done. Returns 0, or ENOSPC once flushes fail (FlushNoSpace);
// the caller then fails as that flush would (errno set to it).
int Flushing(std::string_view path);

// Gets every step and note, from any thread, one at a time.
class IRecorder {
public:
    virtual ~IRecorder() = default;
    virtual void Record(Op op, std::string_view path, std::string_view to) = 0;
};
// The recorder of the steps from now on (null: none); set while no file work runs.
void SetRecorder(IRecorder* recorder);

}  // namespace Tamrovel::Fault
