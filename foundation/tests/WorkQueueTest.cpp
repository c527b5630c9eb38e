// The work queue: every job runs, however many wait, and the first failure ends it.
#include "foundation/WorkQueue.h"
#include "foundation/tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <system_error>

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

// A program held to one processor (taskset) runs its file jobs on one thread, not on as many as
// the machine has.
TEST(WorkQueueTest, FileJobThreadsKeepToTheProcessorsAllowed)
{
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned held = CWorkQueue::FileJobThreads();
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(CWorkQueue::FileJobThreads(), std::min(static_cast<unsigned>(CPU_COUNT(&all)), 4u));
}

// Threads the system refuses (here: no address space for their stacks) are a failure the caller
// can catch, not the end of the process.
TEST(WorkQueueTest, ThreadsTheSystemRefusesAreAFailureToCatch)
{
    if (Tamrovel::Testing::kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit the address space limit";
    const auto askForTooMany = [] {
        const rlimit limit{256u << 20, 256u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            CWorkQueue queue(1000);
        } catch (const std::system_error&) {
            return 0;
        }
        return 1;
    };
    EXPECT_EXIT(std::exit(askForTooMany()), ::testing::ExitedWithCode(0), "");
}
