// Tests of the jagged segment split, the unit-disc offsets and the tapered
// dab run, with the engine's generator set to give chosen numbers.
#include "brush/dab_run_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/soft_dab.h"
#include "raster/engine_random.h"

namespace {

// The prime modulus of the generator's recurrence, next = state x 16807 mod (2^31 - 1). Because it
// is prime, any nonzero multiplier has an inverse, and set_next_state needs that to run the
// recurrence backwards.
constexpr int64_t kRunModulus = 2147483647; // 2^31 - 1

// Raises base to exponent by repeated squaring, reduced modulo kRunModulus. For 3 to the 5th,
// binary 101, the result takes 3, skips 9 and takes 81, giving 243. An exponent of 0 returns 1.
int64_t power_mod(int64_t base, int64_t exponent)
{
    int64_t result = 1;
    // Both factors stay below 2^31, so each product is below 2^62 and fits in int64_t. Leaving out
    // a reduction would let later squares overflow.
    for (base %= kRunModulus; exponent > 0; exponent >>= 1, base = base * base % kRunModulus)
        if (exponent & 1)
            result = result * base % kRunModulus;
    return result;
}

// Sets the generator so that its next state is `next`, its next unit value
// next x 2^-31.
void set_next_state(int64_t next)
{
    // By Fermat's little theorem, a^(p - 2) is the inverse of a modulo the prime p, so 16807 times
    // this value leaves 1.
    const int64_t inverse = power_mod(16807, kRunModulus - 2);
    // The generator multiplies by 16807 before it returns a number, which cancels the inverse and
    // leaves `next`. That holds for `next` from 1 to kRunModulus - 1; 0 would store a state that
    // multiplication can never leave.
    g_engineRandomState = int32_t(next * inverse % kRunModulus);
    g_engineRandomSeeded = 1;
}

TEST(DabRunRandom, NextStateControlsTheUnitValue)
{
    // 2^30 x 2^-31 is exactly 0.5 in binary, so the test can compare without a tolerance. The
    // other tests' chosen numbers rest on this one.
    set_next_state(int64_t(1) << 30);
    EXPECT_EQ(engine_random_unit(), 0.5);
}

TEST(JaggedSplit, PieceCountFollowsTheFirstRandomNumber)
{
    struct Case {
        int64_t state; // the first random number is state x 2^-31
        int16_t pieces;
    };
    // The expected counts fit 4 + 4r rounded to the nearest whole number, halves going up: r =
    // 0.125 gives 4.5 and so 5 pieces, r = 0.875 gives 7.5 and so 8. Pairs of states one apart pin
    // the edges at 0.125 and 0.875.
    const Case cases[] = {
        {1, 4},
        {(int64_t(1) << 28) - 1, 4}, // just below 0.125
        {int64_t(1) << 28, 5},       // 0.125
        {int64_t(1) << 30, 6},       // 0.5
        {(int64_t(7) << 28) - 1, 7}, // just below 0.875
        {int64_t(7) << 28, 8},       // 0.875
        {kRunModulus - 1, 8},
    };
    for (const Case& c : cases) {
        set_next_state(c.state);
        StrokeSegment segment;
        segment.length = 10;
        segment.direction_x = 1;
        // The caller owns the array and sizes it for the largest count, since the count is known
        // only after the split has drawn its random number.
        StrokeSegment records[kMostJaggedPieces];
        int16_t count = 0;
        split_segment_jagged(segment, 0, 0, &count, records);
        EXPECT_EQ(count, c.pieces) << c.state;
    }
}

// Checks what must hold whatever the random numbers are: piece lengths sum to the segment's
// length, and the length-weighted directions sum to its end point. Single directions are left
// free.
TEST(JaggedSplit, PiecesAddUpAndTheLastReachesTheEnd)
{
    struct Case {
        float length, dx, dy;
        int32_t seed;
    };
    const Case cases[] = {{100, 0.6f, 0.8f, 1},
                          {7.5f, -1, 0, 99991},
                          {0.25f, 0, -1, 123456789},
                          {3000, 0.70710678f, -0.70710678f, 4242}};
    for (const Case& c : cases) {
        // Seeds the state directly, since the draws here need only be repeatable, not chosen.
        g_engineRandomState = c.seed;
        g_engineRandomSeeded = 1;
        StrokeSegment segment;
        segment.length = c.length;
        // Differs from the 11 and 12 passed to the split, so the checks below show that the
        // records take the position from the arguments and not from the segment.
        segment.x = 5;
        segment.y = -3;
        segment.direction_x = c.dx;
        segment.direction_y = c.dy;
        StrokeSegment records[kMostJaggedPieces];
        int16_t count = 0;
        split_segment_jagged(segment, 11, 12, &count, records);
        // Fatal checks, because the loop below indexes records by count and would run past the
        // array if it were too large.
        ASSERT_GE(count, kFewestJaggedPieces);
        ASSERT_LE(count, kMostJaggedPieces);
        double total = 0, end_x = 0, end_y = 0;
        for (int16_t i = 0; i < count; ++i) {
            EXPECT_EQ(records[i].x, 11);
            EXPECT_EQ(records[i].y, 12);
            EXPECT_GT(records[i].length, 0);
            total += records[i].length;
            end_x += double(records[i].length) * records[i].direction_x;
            end_y += double(records[i].length) * records[i].direction_y;
        }
        // Scales with the length because float rounding does: 0.3 for the 3000 segment, 0.000025
        // for the 0.25 one.
        const double tolerance = 1e-4 * c.length;
        EXPECT_NEAR(total, c.length, tolerance);
        EXPECT_NEAR(end_x, double(c.length) * c.dx, tolerance);
        EXPECT_NEAR(end_y, double(c.length) * c.dy, tolerance);
    }
}

TEST(JaggedSplit, ZeroLengthGivesEmptyPiecesWithoutDirection)
{
    set_next_state(int64_t(1) << 30);
    StrokeSegment segment;
    // The length is not set here; the test relies on a new StrokeSegment having length 0.
    segment.direction_x = 1;
    StrokeSegment records[kMostJaggedPieces];
    int16_t count = 0;
    split_segment_jagged(segment, 1, 2, &count, records);
    ASSERT_EQ(count, 6);
    for (int16_t i = 0; i < count; ++i) {
        // The piece count still comes from the random number, but each piece must hold plain
        // zeros, not the NaN that dividing 0 by 0 would give.
        EXPECT_EQ(records[i].length, 0);
        EXPECT_EQ(records[i].direction_x, 0);
        EXPECT_EQ(records[i].direction_y, 0);
    }
}

TEST(UnitDisc, PointsLieInsideAndTheMeanIsScaled)
{
    g_engineRandomState = 777;
    g_engineRandomSeeded = 1;
    for (int i = 0; i < 200; ++i) {
        // Starts outside the disc (2² + 2² = 8), so a call that left the outputs unwritten would
        // fail the check.
        float x = 2, y = 2;
        random_point_in_unit_disc(&x, &y);
        EXPECT_LT(x * x + y * y, 1.0f);
    }
    // With the generator at a known state, the mean of three points is the
    // sum of the same three points divided by three.
    g_engineRandomState = 4321;
    float px[3], py[3];
    for (int i = 0; i < 3; ++i)
        random_point_in_unit_disc(&px[i], &py[i]);
    // Rewinds the generator so that mean_disc_offset draws the same three points again. A draw
    // added or dropped inside either function would break the match.
    g_engineRandomState = 4321;
    float mx = 0, my = 0;
    mean_disc_offset(&mx, &my, 3);
    EXPECT_FLOAT_EQ(mx, (px[0] + px[1] + px[2]) * (1.0f / 3));
    EXPECT_FLOAT_EQ(my, (py[0] + py[1] + py[2]) * (1.0f / 3));
}

TEST(UnitDisc, RejectsPointsOnOrOutsideTheCircle)
{
    // First pair (2r - 1) = (1 - 2^-30, ...) lies outside; the generator
    // goes on to the next pair.
    set_next_state(kRunModulus - 1);
    // The next two states are 2^31 - 2 and 2^31 - 16808, so both coordinates come out just under 1
    // and their squares add up to nearly 2.
    float x = 0, y = 0;
    random_point_in_unit_disc(&x, &y);
    EXPECT_LT(x * x + y * y, 1.0f);
}

class DabLog : public TaperedDabSink {
  public:
    struct Entry {
        SoftDab dab;
        // The tapering size passed beside the dab; in a random-size run it differs from
        // dab.radius.
        float taper;
    };
    // Stores a copy of the dab, so the log stays valid after the walk has moved on.
    void Dab(const SoftDab& dab, float taper) override { entries.push_back({dab, taper}); }
    std::vector<Entry> entries;
};

TaperedDabParams plain_params()
{
    TaperedDabParams p;
    // Radius x advance gives k = 1, which keeps the expected sizes easy to follow.
    p.radius = 10;
    p.advance = 0.1f;
    p.volume = 1;
    p.smoothness = 0.5f;
    p.grain = 0.3f;
    return p;
}

TEST(TaperedDabRun, FixedSizeTapersFromTwoToThePointSixFive)
{
    // Here the direction is the whole displacement, (60, 80), with t running from 0 to 1 along it,
    // unlike the unit directions given to the jagged split.
    StrokeSegment segment;
    segment.length = 1;
    segment.x = 20;
    segment.y = 30;
    segment.direction_x = 60;
    segment.direction_y = 80; // e = 100
    const TaperedDabParams p = plain_params();
    DabLog log;
    tapered_dab_walk(segment, true, p, log);
    ASSERT_GE(log.entries.size(), 2u);
    const float k = p.radius * p.advance;
    // About 0.00318, so the first radius is 1.569 x 5 x 0.00318, or about 0.025.
    const float base = k * segment.length / (100.0f * p.volume * float(M_PI));
    const SoftDab& first = log.entries.front().dab;
    EXPECT_EQ(first.center_x, 20);
    EXPECT_EQ(first.center_y, 30);
    EXPECT_FLOAT_EQ(first.radius, std::exp2(0.65f) * 5.0f * base);
    EXPECT_FLOAT_EQ(first.softness, 0.5f);
    EXPECT_FLOAT_EQ(first.amount, 1.0f);        // no random volume
    EXPECT_GT(first.int_right, first.int_left); // bounds were computed
    // Each dab moves on by its size x K along the segment, the sizes follow
    // 2^(1.3 (0.5 - t)) and the last dab lies before the end.
    float t = 0;
    // Rebuilds t from the logged radii alone, so a wrong size shows up as a wrong position in the
    // dabs after it.
    for (size_t i = 0; i < log.entries.size(); ++i) {
        const SoftDab& dab = log.entries[i].dab;
        EXPECT_NEAR(dab.radius, std::exp2(1.3f * (0.5f - t)) * 5.0f * base, 1e-5f) << i;
        EXPECT_NEAR(dab.center_x, 20 + t * 60, 1e-3f) << i;
        EXPECT_NEAR(dab.center_y, 30 + t * 80, 1e-3f) << i;
        EXPECT_LT(t, 1.0f);
        t += dab.radius * k / 100.0f;
    }
    // Together with t < 1 at every dab, this pins the stopping point: one more step would have
    // reached the end.
    EXPECT_GE(t, 1.0f);
    const float last = log.entries.back().dab.radius;
    EXPECT_GT(last, std::exp2(-0.65f) * 5.0f * base * 0.99f);
}

TEST(TaperedDabRun, RandomSizeHalvesFromTwoAndCarriesTheWetSize)
{
    StrokeSegment segment;
    segment.length = 1;
    segment.direction_x = 5;
    TaperedDabParams p = plain_params();
    p.random_size = 0.5f;
    p.random_volume = 0.25f;
    // Only the first draw is chosen. The volume's draw comes from a later state, so the amount is
    // checked only as a range, 0.75 to 1.
    set_next_state(int64_t(1) << 30); // the size's random number: 0.5
    DabLog log;
    tapered_dab_walk(segment, false, p, log);
    ASSERT_FALSE(log.entries.empty());
    const float k = p.radius * p.advance;
    // With k = 1 and a displacement of 5 this is about 0.0849, the random volume having enlarged
    // it by 1 / 0.75. The first radius is then 0.75 x 0.0849 x 2, about 0.127.
    const float base = k / (5.0f * float(M_PI)) / (1.0f - 0.25f);
    const DabLog::Entry& first = log.entries.front();
    EXPECT_FLOAT_EQ(first.dab.radius, (1.0f - 0.5f * 0.5f) * base * 2.0f);
    EXPECT_FLOAT_EQ(first.taper, std::exp2(0.65f) * 5.0f * base);
    EXPECT_LE(first.dab.amount, 1.0f);
    EXPECT_GE(first.dab.amount, 0.75f);
}

TEST(TaperedDabRun, DegenerateRunsLayOneDab)
{
    struct Case {
        const char* what;
        float length, dx, radius, volume;
    };
    // Each row upsets the step in its own way: no displacement or no volume puts a zero in the
    // size's divisor, and a zero radius gives a step that never advances t. The first row's length
    // field is still 1; its direction is what is zero.
    const Case cases[] = {
        {"zero-length segment", 1, 0, 10, 1},
        {"zero radius: a step of 0", 1, 10, 0, 1},
        {"no volume", 1, 10, 10, 0},
    };
    for (const Case& c : cases) {
        StrokeSegment segment;
        segment.length = c.length;
        segment.x = 3;
        segment.direction_x = c.dx;
        TaperedDabParams p = plain_params();
        p.radius = c.radius;
        p.volume = c.volume;
        DabLog log;
        tapered_dab_walk(segment, true, p, log);
        // Fatal, since the next lines read entry 0.
        ASSERT_EQ(log.entries.size(), 1u) << c.what;
        EXPECT_EQ(log.entries[0].dab.center_x, 3) << c.what;
        EXPECT_TRUE(std::isfinite(log.entries[0].dab.radius)) << c.what;
    }
}

} // namespace
