/*
 * Runs work under the fault seam either unarmed, with a recorder noting the count at each commit,
 * or armed to fail from a given step on.
 */
#include "foundation/tests/support/SeamSteps.h"

#include "foundation/FaultPoint.h"

#include <exception>

namespace Tamrovel::Testing {

namespace {

class CCommitSteps : public Fault::IRecorder {
public:
    void Record(Fault::Op op, std::string_view, std::string_view) override
    {
        // A commit is always a step: the count is its number.
        if (op == Fault::Op::Commit)
            last = Fault::Count();
    }
    std::int64_t last = 0;
};

}  // namespace

SeamSteps CountSeamSteps(const std::function<void()>& work)
{
    CCommitSteps commits;
    Fault::Disarm();
    Fault::SetRecorder(&commits);
    try {
        work();
    } catch (...) {
        // Unset before rethrowing, since the recorder is a local that dies with this frame.
        Fault::SetRecorder(nullptr);
        throw;
    }
    Fault::SetRecorder(nullptr);
    return {Fault::Count(), commits.last};
}

bool RunOnFullDisk(std::int64_t step, const std::function<void()>& work)
{
    Fault::Arm(step, Fault::Action::NoSpace);
    try {
        work();
    } catch (const std::exception&) {
    }
    // Read while the seam is still armed.
    const bool full = Fault::FailedSteps() > 0;
    Fault::Disarm();
    return full;
}

}  // namespace Tamrovel::Testing
