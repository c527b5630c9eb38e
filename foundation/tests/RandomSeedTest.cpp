/*
 * Checks that constructing CRandomSeed without a seed seeds std::rand from the clock only once per
 * process, while a fixed seed still reseeds.
 */
#include "foundation/RandomSeed.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Tamrovel;

TEST(RandomSeed, ClockSeedIsTakenOncePerProcess)
{
    CRandomSeed clock;
    CRandomSeed fixed(42);
    const int first = std::rand();
    CRandomSeed again(42);
    CRandomSeed clockAgain;
    EXPECT_EQ(std::rand(), first) << "a second clock seed does not reseed";
}
