#pragma once
// The crash tests' counts of the fault seam's steps (foundation/FaultPoint.h): how many steps a
// piece of work takes and where its last database commit falls, and the work run with the disk
// full from a given step on.

#include <cstdint>
#include <functional>

namespace Tamrovel::Testing {

struct SeamSteps {
    std::int64_t count = 0;       // the steps of the work
    std::int64_t lastCommit = 0;  // the step of its last database commit; 0 for none
};

// Runs the work unarmed and counts its steps.
SeamSteps CountSeamSteps(const std::function<void()>& work);
// Runs the work with every writing step from the given one on failing for lack of space (an
// exception of the work is taken as its failure); whether a step failed.
bool RunOnFullDisk(std::int64_t step, const std::function<void()>& work);

}  // namespace Tamrovel::Testing
