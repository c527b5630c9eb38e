// The umask as the process has it, read without changing it.
#include "foundation/CreationMask.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(CreationMaskTest, IsTheProcessUmaskAndLeavesItAsItWas)
{
    // An uncommon mask, so that a default or a fallback cannot pass for it; the answer is read once.
    const mode_t before = ::umask(0027);
    const std::optional<mode_t> mask = Tamrovel::File::CreationMask();
    EXPECT_EQ(::umask(before), 0027u);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(*mask, 0027u);
}
