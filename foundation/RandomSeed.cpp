/*
 * Seeds rand: a nonzero seed reseeds on every construction, so runs repeat, while a zero seed
 * seeds only once per process through call_once, from the monotonic clock in milliseconds.
 */
#include "foundation/RandomSeed.h"

#include <cstdlib>
#include <mutex>
#include <time.h>

namespace Tamrovel {

CRandomSeed::CRandomSeed(unsigned seed)
{
    if (seed != 0) {
        std::srand(seed);
        return;
    }
    static std::once_flag once;
    std::call_once(once, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::srand(static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000));
    });
}

}  // namespace Tamrovel
