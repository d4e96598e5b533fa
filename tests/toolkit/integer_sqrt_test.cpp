#include "toolkit/integer_sqrt.h"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(IsqrtFast, WorkedValues)
{
    EXPECT_EQ(isqrt_fast(0), 0);
    EXPECT_EQ(isqrt_fast(-1), 0);
    EXPECT_EQ(isqrt_fast(INT32_MIN), 0);
    EXPECT_EQ(isqrt_fast(1), 1);
    EXPECT_EQ(isqrt_fast(3), 1);
    EXPECT_EQ(isqrt_fast(4), 2);
    EXPECT_EQ(isqrt_fast(10000), 100);
    EXPECT_EQ(isqrt_fast(65535), 255);
}

// From 2^30 up the root passes 32767: a 16-bit estimate wrapped negative there.
TEST(IsqrtFast, TopOfTheRange)
{
    EXPECT_EQ(isqrt_fast(1 << 30), 32768);
    EXPECT_EQ(isqrt_fast((1 << 30) - 1), 32767);
    EXPECT_EQ(isqrt_fast(INT32_MAX), 46340);
    EXPECT_EQ(isqrt_fast(46340 * 46340), 46340);
    EXPECT_EQ(isqrt_fast(46340 * 46340 - 1), 46339);
}

// floor(√n) at both sides of every perfect square in range, and at every n
// up to 2^20 (all table entries at the small shifts).
TEST(IsqrtFast, FloorRootEverywhere)
{
    for (int64_t r = 1; r <= 46340; ++r) {
        ASSERT_EQ(isqrt_fast(int32_t(r * r)), r);
        ASSERT_EQ(isqrt_fast(int32_t(r * r - 1)), r - 1);
        if (r * r + 2 * r <= INT32_MAX) {
            ASSERT_EQ(isqrt_fast(int32_t(r * r + 2 * r)), r); // (r + 1)² − 1
        }
    }
    for (int32_t n = 1; n < (1 << 20); ++n)
        ASSERT_EQ(isqrt_fast(n), int32_t(std::sqrt(double(n)))) << n;
}

} // namespace
