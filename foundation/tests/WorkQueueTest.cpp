// The work queue: every job runs, however many wait, and the first failure ends it.
#include "foundation/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using Tamrovel::CWorkQueue;

TEST(WorkQueueTest, RunsEveryJobBeyondAFullQueueAndThrowsTheFirstFailure)
{
    std::atomic<int> done = 0;
    {
        CWorkQueue queue(3);
        for (int i = 0; i < 2000; ++i)
            queue.Add([&done] { ++done; });
        queue.Finish();
    }
    EXPECT_EQ(done, 2000);

    CWorkQueue failing(2);
    failing.Add([] { throw std::runtime_error("first"); });
    EXPECT_THROW(
        {
            for (int i = 0; i < 5000; ++i)
                failing.Add([] {});
            failing.Finish();
        },
        std::runtime_error);
}
