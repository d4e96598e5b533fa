/*
 * Fixes the results of the fast square roots and of the linear congruential generator. The root
 * functions take their threshold and step constants from the caller, so each call passes them in.
 * lcg_next works on its argument alone, while lcg_random moves a global state, which the test has
 * to seed first.
 */
#include "toolkit/toolkit_maths.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// fast_sqrt gives 0 below this value: 1e-40 falls under it, while the sample 2e-38 lies just above
// and must come out accurate.
constexpr double kThreshold = 1e-38;

TEST(ToolkitMaths, FastSqrtExactCases)
{
    EXPECT_EQ(fast_sqrt(4.0, kThreshold, 0.5f, 3.0f), 2.0);
    EXPECT_EQ(fast_sqrt(0.25, kThreshold, 0.5f, 3.0f), 0.5);
    EXPECT_EQ(fast_sqrt(1e-40, kThreshold, 0.5f, 3.0f), 0.0); // below the threshold
    EXPECT_EQ(fast_sqrt(0.0, kThreshold, 0.5f, 3.0f), 0.0);
    EXPECT_EQ(fast_sqrt(-4.0, kThreshold, 0.5f, 3.0f), 0.0);
    // The threshold is the caller's, not a constant.
    EXPECT_EQ(fast_sqrt(4.0, 5.0, 0.5f, 3.0f), 0.0);
    // NaN is not below anything, so it runs through the steps.
    EXPECT_TRUE(std::isnan(fast_sqrt(std::numeric_limits<double>::quiet_NaN(), kThreshold, 0.5f, 3.0f)));
}

TEST(ToolkitMaths, FastRootsMatchExactRootsToDoublePrecision)
{
    for (double x : {2.0, 3.0, 10.0, 25.0, 12345.678, 1e10, 7.5e200, 1e-30, 2e-38}) {
        EXPECT_DOUBLE_EQ(fast_sqrt(x, kThreshold, 0.5f, 3.0f), std::sqrt(x)) << x;
        EXPECT_DOUBLE_EQ(fast_rsqrt(x, kThreshold, 0.5f, 3.0f), 1.0 / std::sqrt(x)) << x;
    }
}

TEST(ToolkitMaths, FastRsqrt)
{
    EXPECT_EQ(fast_rsqrt(0.25, kThreshold, 0.5f, 3.0f), 2.0);
    EXPECT_EQ(fast_rsqrt(4.0, 12345.0, 0.5f, 3.0f), 0.5); // second argument not used
    // No threshold test: 0 gives a large finite value.
    const double at_zero = fast_rsqrt(0.0, kThreshold, 0.5f, 3.0f);
    EXPECT_TRUE(std::isfinite(at_zero));
    EXPECT_GT(at_zero, 1e150);
}

struct LcgCase {
    uint32_t state, next;
};

TEST(ToolkitMaths, LcgNext)
{
    // 0xFFFFFFFF acts as -1 modulo 2^32: 12345 - 1103515245 + 4294967296 = 3191464396.
    const LcgCase cases[] = {
        {0, 12345},
        {12345, 3554416254u}, // 12345 x 1103515246 mod 2^32
        {0xFFFFFFFFu, 3191464396u},
        {1, 1103527590u}, // 1103515245 + 12345
    };
    for (const LcgCase& c : cases)
        EXPECT_EQ(lcg_next(c.state), c.next) << c.state;
}

TEST(ToolkitMaths, LcgRandomAdvancesTheGlobalState)
{
    lcg_seed(0);
    EXPECT_EQ(lcg_random(), 12345u);
    EXPECT_EQ(lcg_random(), 3554416254u);
    // Each number returned is also the new state, so seeding with 12345 continues the sequence
    // after its first number.
    lcg_seed(12345);
    EXPECT_EQ(lcg_random(), 3554416254u);
    lcg_seed(0);
}

} // namespace
