#pragma once
// The one way a long job tells how far it got and learns that the user wants it stopped. The job
// reports; what shows the reports (a status box, a progress page, a bar beside Cancel) implements
// this and decides on which thread it draws.

#include <cstdint>
#include <string>

namespace Tamrovel {

class IProgress {
public:
    virtual ~IProgress() = default;

    // A status text and a position from 0 to 100; -1 when the report has no position. A report
    // with an empty text keeps the text shown before it.
    virtual void OnStatus(const std::string& text, int position) = 0;
    // True once the user asked the job to stop; a job asks between its steps.
    virtual bool IsCancelRequested() const { return false; }
};

// The percentage of done in total, truncated, as a report's position: 0 for an empty total, 100
// at most.
inline int ProgressPercent(uint64_t done, uint64_t total)
{
    if (total == 0)
        return 0;
    if (done >= total)
        return 100;
    return static_cast<int>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
}

}  // namespace Tamrovel
