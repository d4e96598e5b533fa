// The brush random source: the minimal-standard sequence, its seeding from
// the clock with the 191 table draws, the reseed rule, and the context's
// seed as scripts record and restore it.
#include "brush/brush_random.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "brush/engine_table.h"
#include "toolkit/system_services.h"

namespace {

constexpr int64_t kModulus = 0x7FFFFFFF;
// 16807 x 1407677000 = 1 (mod 2^31 - 1): one step back.
constexpr int64_t kInverseMultiplier = 1407677000;

int32_t step_back(int32_t value)
{
    return int32_t(int64_t(value) * kInverseMultiplier % kModulus);
}

TEST(ParkMillerRandom, FollowsTheMinimalStandardSequence)
{
    struct Case {
        int32_t seed;
        int32_t next;
    };
    const Case cases[] = {
        {1, 16807},
        {16807, 282475249},               // 16807^2
        {127773, 2147480811},             // q: the remainder part is 0
        {kModulus - 1, kModulus - 16807}, // -1 (mod m) gives -16807
        {0x1234567, int32_t(int64_t(0x1234567) * 16807 % kModulus)},
    };
    for (const Case& c : cases) {
        ParkMillerRandom random;
        random.SetSeed(c.seed);
        EXPECT_EQ(random.Next(), c.next) << c.seed;
        EXPECT_EQ(random.seed, c.next) << "the value is the new seed";
    }
}

TEST(ParkMillerRandom, SetSeedReplacesSeedsThatAreNoStateAndKeepsTheTable)
{
    // 2^31 - 1 would step to itself for ever: Next would only give 2^31 - 1.
    for (int32_t given : {0, -1, int32_t(0x80000000u), 0x7FFFFFFF}) {
        ParkMillerRandom random;
        random.table[5] = 0.25f;
        random.table_index = 7;
        EXPECT_EQ(random.SetSeed(given), given);
        EXPECT_EQ(random.seed, 0x1234567);
        EXPECT_EQ(random.table[5], 0.25f);
        EXPECT_EQ(random.table_index, 7);
    }
    ParkMillerRandom a, b;
    a.SetSeed(0);
    b.SetSeed(0x1234567);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.Next(), b.Next());
}

TEST(ParkMillerRandom, SeedingFillsTheTableFromTheClockSeed)
{
    ParkMillerRandom random;
    random.table_index = 12;
    const uint32_t before = tick_count_16();
    random.Seed();
    const uint32_t after = tick_count_16();
    EXPECT_EQ(random.table_index, 0);
    EXPECT_EQ(random.scale, 0x1p-31f);
    // The seed now is the 191st value after the clock seed: walk back.
    int32_t value = random.seed;
    for (int i = ParkMillerRandom::kTableSize - 1; i >= 0; --i) {
        const float expected = float(double(value) * 0x1p-31 * 0.6666667 - 0.3333333);
        ASSERT_EQ(random.table[i], expected) << i;
        EXPECT_GE(random.table[i], -0.3333334f);
        EXPECT_LT(random.table[i], 0.3333334f);
        value = step_back(value);
    }
    const int32_t clock_seed = value;
    EXPECT_GE(clock_seed, int32_t(before));
    EXPECT_LE(clock_seed, int32_t(after));
    // The first draw is therefore the 192nd value of that sequence.
    ParkMillerRandom reference;
    reference.SetSeed(clock_seed);
    for (int i = 0; i < 191; ++i)
        reference.Next();
    EXPECT_EQ(random.Next(), reference.Next());
}

TEST(BrushRandomSeed, AReplayedSeedDrawsTheSameValues)
{
    brush_random_set_seed(4242);
    EXPECT_EQ(brush_random_seed(), 4242);
    ParkMillerRandom& source = *ensure_brush_engine_context().random;
    std::vector<int32_t> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(source.Next());
    EXPECT_EQ(first[0], int32_t(int64_t(4242) * 16807 % kModulus));
    brush_random_set_seed(4242);
    for (int32_t value : first)
        EXPECT_EQ(source.Next(), value);
    brush_random_set_seed(-7);
    EXPECT_EQ(brush_random_seed(), 0x1234567);
}

} // namespace
