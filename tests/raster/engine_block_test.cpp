// Engine blocks, the engine's random generator and its float helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/okt_memory.h"
#include "raster/engine_block.h"
#include "raster/engine_random.h"
#include "raster/float_helpers.h"
#include "raster/tile_store.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/system_services.h"

namespace {

// ---- Engine blocks

TEST(EngineBlock, SizeZeroIsARealBlock)
{
    // An empty request still yields a block of its own that has to be freed, so callers can read
    // null as failure whatever the size.
    void* block = engine_alloc(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(engine_block_size(block), 0u);
    engine_free(block);
}

TEST(EngineBlock, BlocksKeepTheStrictestAlignment)
{
    void* block = engine_alloc(24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    // The size reported is the size asked for, not one rounded up for alignment.
    EXPECT_EQ(engine_block_size(block), 24u);
    engine_free(block);
}

TEST(EngineBlock, ClearedBlocksHoldZeros)
{
    auto* block = static_cast<uint8_t*>(engine_alloc_clear(100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0) << i;
    engine_free(block);
}

TEST(EngineBlock, ReallocKeepsTheCommonBytes)
{
    auto* block = static_cast<uint8_t*>(engine_alloc(10));
    ASSERT_NE(block, nullptr);
    // No byte is 0, so freshly cleared memory cannot pass for kept contents.
    for (int i = 0; i < 10; ++i)
        block[i] = uint8_t(i + 1);

    // A successful realloc takes over the old block: from here on only the returned pointer may be
    // used or freed.
    auto* shrunk = static_cast<uint8_t*>(engine_realloc(block, 4));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(engine_block_size(shrunk), 4u);
    EXPECT_EQ(std::memcmp(shrunk, "\x01\x02\x03\x04", 4), 0);

    auto* grown = static_cast<uint8_t*>(engine_realloc(shrunk, 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(engine_block_size(grown), 20u);
    // Shrinking to 4 gave up bytes 4 to 9 for good, so growing again keeps only the first four.
    // What the added bytes hold is not promised and not checked.
    EXPECT_EQ(std::memcmp(grown, "\x01\x02\x03\x04", 4), 0);
    engine_free(grown);

    // Growing directly from 10 to 20 keeps all ten bytes, as the smaller of the two sizes decides.
    block = static_cast<uint8_t*>(engine_alloc(10));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789", 10);
    grown = static_cast<uint8_t*>(engine_realloc(block, 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
    engine_free(grown);
}

TEST(EngineBlock, SizesBeyondTheLimitGiveNull)
{
    const int64_t live = OktLiveBytes();
    EXPECT_EQ(engine_alloc(kEngineBlockMaxSize + 1), nullptr);
    // With the largest size_t, adding any bookkeeping bytes would wrap round to a tiny request, so
    // the limit has to be tested before any sum is formed.
    EXPECT_EQ(engine_alloc_clear(std::numeric_limits<size_t>::max()), nullptr);
    // A refused request must leave nothing allocated behind.
    EXPECT_EQ(OktLiveBytes(), live);
}

TEST(EngineBlock, FailedReallocLeavesTheOldBlock)
{
    auto* block = static_cast<uint8_t*>(engine_alloc(8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "ABCDEFGH", 8);
    // Leaves 64 bytes of headroom, far below the 100000 asked for, so the new block cannot be had.
    OktSetMemoryBudget(OktLiveBytes() + 64);
    EXPECT_EQ(engine_realloc(block, 100000), nullptr);
    // Put back before the remaining checks, since the budget outlives this test.
    OktSetMemoryBudget(0);
    // After a failed realloc the caller still owns the old block, size and contents intact, and
    // still has to free it. Writing the result straight over the only pointer would lose the
    // block.
    EXPECT_EQ(engine_block_size(block), 8u);
    EXPECT_EQ(std::memcmp(block, "ABCDEFGH", 8), 0);
    engine_free(block);
}

// Tile memory is given back before the block is asked for: the budget only
// has room for the block once a slot is released.
TEST_F(TileStoreTest, EngineBlocksMakeRoomInTheTileCacheFirst)
{
    OktSetMemoryBudget(OktLiveBytes() + 1000);
    // Taken before the request, so that a drop in the count shows a slot was given up for the
    // block.
    const int16_t committed = tile_cache_committed();
    void* block = engine_alloc(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_LT(tile_cache_committed(), committed);
    engine_free(block);
    OktSetMemoryBudget(0);
}

// ---- Random generator

class EngineRandom : public testing::Test {
  protected:
    // The generator's state is global, so each test saves it and puts it back; gtest runs TearDown
    // after a failed assertion too, and the tests do not disturb each other's sequence.
    void SetUp() override
    {
        saved_state_ = g_engineRandomState;
        saved_seeded_ = g_engineRandomSeeded;
    }
    void TearDown() override
    {
        g_engineRandomState = saved_state_;
        g_engineRandomSeeded = saved_seeded_;
    }
    // Sets the flag along with the state; with the flag clear, the next draw would seed from the
    // clock and overwrite the chosen state.
    static void seed(int32_t state)
    {
        g_engineRandomState = state;
        g_engineRandomSeeded = 1;
    }

  private:
    int32_t saved_state_ = 0;
    uint8_t saved_seeded_ = 0;
};

TEST_F(EngineRandom, ClockZeroSeedsTheDefault)
{
    EXPECT_EQ(engine_random_seed_from_ticks(0), 0x1234567);
    EXPECT_EQ(engine_random_seed_from_ticks(0x80000000u), 0x1234567); // negative as a signed count
    EXPECT_EQ(engine_random_seed_from_ticks(12345), 12345);
    seed(engine_random_seed_from_ticks(0));
    // 0x1234567 is 19088743, and 19088743 x 16807 modulo 2^31 - 1 is 849440198. The value returned
    // is also the new state.
    EXPECT_EQ(engine_random_next(), 849440198);
    EXPECT_EQ(g_engineRandomState, 849440198);
}

// 2^31 - 1 is a fixed point of the step; a clock showing it must not seed it.
TEST_F(EngineRandom, TheFixedPointIsNeverASeed)
{
    // 2^31 - 1 is zero modulo the generator's modulus, so multiplying never leaves it and every
    // later draw would be the same.
    seed(0x7FFFFFFF);
    EXPECT_EQ(engine_random_next(), 0x7FFFFFFF);
    EXPECT_EQ(engine_random_seed_from_ticks(0x7FFFFFFF), 0x1234567);
}

TEST_F(EngineRandom, SchrageStepsMatchTheMinimalStandard)
{
    seed(1);
    EXPECT_EQ(engine_random_next(), 16807);
    seed(127773);
    // The state is split into quotient and remainder by 127773 so that both products fit in 32
    // bits. Here the quotient is 1 and the remainder 0, the difference is negative, and adding the
    // modulus brings it back into range.
    EXPECT_EQ(engine_random_next(), 2147480811); // 16807 x 0 - 2836 x 1 + 0x7FFFFFFF
}

TEST_F(EngineRandom, FirstUseSeedsFromTheClockAndSteps)
{
    g_engineRandomSeeded = 0;
    g_engineRandomState = 0;
    // The clock may tick during the draw, so it is read on both sides and each count in between is
    // tried as the seed.
    const uint32_t before = tick_count_16();
    const int32_t first = engine_random_next();
    const uint32_t after = tick_count_16();
    EXPECT_EQ(g_engineRandomSeeded, 1);
    bool from_clock = false;
    for (uint32_t t = before; t <= after; ++t) {
        // Replays the first draw from this tick, which overwrites the global state; that is why
        // the drawn value was kept in first.
        seed(engine_random_seed_from_ticks(t));
        from_clock = from_clock || engine_random_next() == first;
    }
    EXPECT_TRUE(from_clock);
}

TEST_F(EngineRandom, UnitValuesLieStrictlyBetweenZeroAndOne)
{
    seed(1);
    // The unit value is the new state times 2^-31. A double holds that product exactly, so it can
    // be compared for equality.
    EXPECT_EQ(engine_random_unit(), 16807 * 0x1p-31);
    // 2^31 - 2 steps to 2147466840; and the largest state itself stays below 1.
    seed(0x7FFFFFFE);
    // 2^31 - 2 is -1 modulo the modulus, so it steps to -16807, that is 2147483647 - 16807 =
    // 2147466840.
    EXPECT_EQ(engine_random_unit(), 2147466840 * 0x1p-31);
    seed(739806647); // its successor is 2^31 - 2
    EXPECT_EQ(engine_random_next(), 0x7FFFFFFE);
    seed(739806647);
    // The largest state gives 1 - 2^-30, which a double can hold; single precision would round it
    // to 1.0 and break the upper bound.
    EXPECT_LT(engine_random_unit(), 1.0);
}

// ---- Float helpers

struct RoundCase {
    const char* name;
    float x;
    int32_t floor, ceil, round;
};
// Halves round upwards, towards plus infinity: -0.5 gives 0, -1.5 gives -1 and 2.5 gives 3.
// Rounding away from zero would give -2 for -1.5, and rounding to even would give 2 for 2.5.
const RoundCase kRoundCases[] = {
    {"MinusHalf", -0.5f, -1, 0, 0},
    {"PointFortyNine", 0.49f, 0, 1, 0},
    {"Half", 0.5f, 0, 1, 1},
    {"TwoAndAHalf", 2.5f, 2, 3, 3},
    {"MinusOneAndAHalf", -1.5f, -2, -1, -1},
    {"Integer", -3.0f, -3, -3, -3},
    {"JustBelowTwo", 1.9999f, 1, 2, 2},
    {"MinusPointOne", -0.1f, -1, 0, 0},
};

class Rounding : public testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, ShortAndIntAgree)
{
    const RoundCase& c = GetParam();
    EXPECT_EQ(floor_to_short(c.x), c.floor);
    EXPECT_EQ(ceil_to_short(c.x), c.ceil);
    EXPECT_EQ(round_to_short(c.x), c.round);
    EXPECT_EQ(floor_to_int(c.x), c.floor);
    EXPECT_EQ(ceil_to_int(c.x), c.ceil);
    EXPECT_EQ(round_to_int(c.x), c.round);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rounding, testing::ValuesIn(kRoundCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(FloatHelpers, IntRoundingCoversThe32BitRange)
{
    // These values lie outside the 16-bit range but are exact in single precision, so the half is
    // really there to be rounded.
    EXPECT_EQ(floor_to_int(100000.5f), 100000);
    EXPECT_EQ(ceil_to_int(-100000.5f), -100000);
    EXPECT_EQ(round_to_int(-70000.5f), -70000);
    // Out-of-range input stops at the nearest 32-bit limit and NaN gives 0. A plain C++ cast is
    // undefined for both, so the helpers have to test before converting.
    EXPECT_EQ(floor_to_int(3e9f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ceil_to_int(-3e9f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(round_to_int(std::nanf("")), 0);
}

TEST(FloatHelpers, ReciprocalSquareRoot)
{
    EXPECT_EQ(rsqrt_correction(4.0, 0.5f, 3.0f), 0.5);
    for (const double d : {1.0, 2.0, 3.0, 10.0, 0.01, 12345.678, 1e6 + 1}) {
        const double want = 1.0 / std::sqrt(d);
        // The tolerance scales with the result: 1e-6 for d = 0.01, where the root is 10, but about
        // 1e-10 for d near a million.
        EXPECT_NEAR(rsqrt_correction(d, 0.5f, 3.0f), want, want * 1e-7) << d;
    }
}

TEST(FloatHelpers, RepeatClickInterval)
{
    EXPECT_EQ(repeat_click_ticks(), 32);
}

} // namespace
