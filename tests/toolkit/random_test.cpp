#include "toolkit/random.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

// Every test leaves the program-wide generator as it found it.
class Random : public testing::Test {
  protected:
    void SetUp() override
    {
        savedState_ = g_randomState;
        savedSeeded_ = g_randomSeeded;
    }
    void TearDown() override
    {
        g_randomState = savedState_;
        g_randomSeeded = savedSeeded_;
    }
    static void seed(int32_t s)
    {
        g_randomState = s;
        g_randomSeeded = 1;
    }

  private:
    int32_t savedState_ = 0;
    uint8_t savedSeeded_ = 0;
};

TEST_F(Random, ParkMillerSteps)
{
    struct Case {
        int32_t from, want;
    };
    const Case cases[] = {
        {1, 16807},
        {16807, 282475249},
        {127773, 2147480811},     // 16807 x 0 - 2836 x 1, plus 0x7FFFFFFF
        {0x7FFFFFFE, 2147466840}, // 16807 x 2835 - 2836 x 16807 = -16807, plus 0x7FFFFFFF
    };
    for (const Case& c : cases) {
        seed(c.from);
        EXPECT_EQ(random_next(), c.want) << c.from;
        EXPECT_EQ(g_randomState, c.want);
    }
}

// The in-range step (the product's halves) and Schrage's method agree on
// every state: the ends, the states whose halves overflow the modulus, and a
// walk through a million states spread over the range.
TEST_F(Random, TheFastStepEqualsSchragesMethod)
{
    const int32_t edges[] = {1,          2,          127773,     127774,    0x7FFFFFFE,
                             0x7FFFFFFD, 0x40000000, 0x3FFFFFFF, 127773 * 2};
    for (const int32_t edge : edges)
        EXPECT_EQ(park_miller_step(edge), park_miller_step_schrage(edge)) << edge;
    uint32_t walk = 1;
    for (int i = 0; i < 1000000; ++i) {
        walk = (walk * 2654435761u) % 0x7FFFFFFEu + 1u; // 1 .. 2^31 - 2
        ASSERT_EQ(park_miller_step(int32_t(walk)), park_miller_step_schrage(int32_t(walk))) << walk;
    }
    // States outside the range keep their old answers.
    for (const int32_t outside : {0, -1, -16807, INT32_MIN, 0x7FFFFFFF})
        EXPECT_EQ(park_miller_step(outside), park_miller_step_schrage(outside)) << outside;
}

TEST_F(Random, MinimalStandardCheckValue)
{
    // The generator's published check: 10000 steps from 1 reach 1043618065.
    seed(1);
    for (int i = 0; i < 10000; ++i)
        random_next();
    EXPECT_EQ(g_randomState, 1043618065);
}

TEST_F(Random, WordsAndTriangularFromSeedOne)
{
    // States 16807, 282475249, 1622650073; >> 15 gives 0, 8620, 49519.
    seed(1);
    EXPECT_EQ(random_word(), 0);
    EXPECT_EQ(random_word(), 8620);
    EXPECT_EQ(random_word(), 49519);

    // The same three words: (0 + 8620 + 49519) / 3 = 19379, 2 x |19379 - 32768| = 26778.
    seed(1);
    EXPECT_EQ(random_triangular(), 26778);
}

TEST_F(Random, RestoringStateAndFlagReplays)
{
    seed(424242);
    random_word();
    const int32_t savedState = g_randomState;
    const uint8_t savedSeeded = g_randomSeeded;
    int32_t first[5];
    for (int32_t& w : first)
        w = random_word();
    g_randomState = savedState;
    g_randomSeeded = savedSeeded;
    for (int32_t w : first)
        EXPECT_EQ(random_word(), w);
}

TEST_F(Random, FirstUseSeedsOnce)
{
    g_randomSeeded = 0;
    g_randomState = 0;
    const int32_t s = random_state();
    EXPECT_EQ(g_randomSeeded, 1);
    EXPECT_GE(s, 1);
    EXPECT_LE(s, 0x7FFFFFFE);
    EXPECT_EQ(random_state(), s); // no reseeding

    // An unseeded generator seeds before its first step.
    g_randomSeeded = 0;
    g_randomState = 0;
    const int32_t next = random_next();
    EXPECT_EQ(g_randomSeeded, 1);
    EXPECT_GE(next, 1);
    EXPECT_LE(next, 0x7FFFFFFE);
}

TEST_F(Random, SeedFromTicks)
{
    EXPECT_EQ(random_seed_from_ticks(0), 0x1234567);
    EXPECT_EQ(random_seed_from_ticks(5), 5);
    EXPECT_EQ(random_seed_from_ticks(0x7FFFFFFE), 0x7FFFFFFE);
    // Past the generator's range the count wraps into it instead of
    // giving the fixed point 2^31 - 1 or a negative state.
    EXPECT_EQ(random_seed_from_ticks(0x7FFFFFFF), 0x1234567);
    EXPECT_EQ(random_seed_from_ticks(0x80000000), 1);
}

TEST_F(Random, TriangularRangeAndShape)
{
    seed(1);
    int low = 0, high = 0;
    for (int i = 0; i < 30000; ++i) {
        const int32_t t = random_triangular();
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 0x10000);
        (t < 0x8000 ? low : high)++;
    }
    // Small values are the most likely: the mean of three uniform draws lies within
    // a quarter of 0.5 with probability 1 - 2 x 0.75^3 / 6 = 0.86.
    EXPECT_GT(low, 2 * high);
}

} // namespace
