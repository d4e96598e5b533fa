// Coverage blurs of 8-bit views: margins, pass schedules, the 1-2-1 passes
// against a plain reference, and the directional pair sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/coverage_blur.h"
#include "raster/pixel_map_view.h"
#include "tests/raster/pixel_view_fixture.h"

namespace {

// 1.5707963 x 65536 = 102943.7, rounded to the nearest integer.
constexpr int32_t kQuarterTurnAngle = 102944; // pi / 2 in 16.16

// ---- Margins and pass schedules

TEST(BlurMargin, Values)
{
    EXPECT_EQ(blur_margin(0), 0);
    EXPECT_EQ(blur_margin(0x40000), 6);
    EXPECT_EQ(blur_margin(0x10000), 2);
}

// One radius and angle, both in 16.16, with the margins expected on each axis.
struct MotionMarginCase {
    const char* name;
    int32_t radius;
    int32_t angle;
    int16_t x;
    int16_t y;
};
// With a non-zero radius the axis across the motion still gets a margin of 1, not 0. A zero radius
// gives 0 on both axes even when the angle is not zero.
const MotionMarginCase kMotionMargins[] = {
    {"ZeroRadius", 0, 0x8000, 0, 0},
    {"AlongXFourPixels", 0x40000, 0, 6, 1},
    {"AlongXOnePixel", 0x10000, 0, 2, 1},
    {"AlongYFourPixels", 0x40000, kQuarterTurnAngle, 1, 6},
};

class MotionMargin : public testing::TestWithParam<MotionMarginCase> {};

TEST_P(MotionMargin, Values)
{
    const MotionMarginCase& c = GetParam();
    // Starts from a value no case expects, so an output that is left unwritten fails instead of
    // passing as 0.
    int16_t x = -1;
    int16_t y = -1;
    motion_blur_margin(c.radius, c.angle, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Radii, MotionMargin, testing::ValuesIn(kMotionMargins),
                         [](const testing::TestParamInfo<MotionMarginCase>& p) { return p.param.name; });

TEST(BlurPasses, Decomposition)
{
    const BlurPasses one_and_half = blur_passes(0x18000); // log2 1.5 = 0.585
    EXPECT_EQ(one_and_half.whole, 0);
    EXPECT_EQ(one_and_half.fraction, 38336);
    EXPECT_EQ(one_and_half.last_step, 1);
    const BlurPasses two = blur_passes(0x20000);
    EXPECT_EQ(two.whole, 1);
    EXPECT_EQ(two.fraction, 0);
    EXPECT_EQ(two.last_step, 2);
    // Below one pixel the log2 is negative, so whole is -1 and last_step is 0, meaning there is no
    // step to run. Callers must cope with a negative pass count.
    const BlurPasses half = blur_passes(0x8000);
    EXPECT_EQ(half.whole, -1);
    EXPECT_EQ(half.last_step, 0);
}

// ---- 1-2-1 passes

// One full pass of step s over w x h values, outside counting 0.
std::vector<int32_t> reference_pass(const std::vector<int32_t>& v, int32_t w, int32_t h, int32_t s)
{
    // The coordinates are tested before the index is formed, so a step that reaches past any side
    // gives 0 and never reads the vector.
    const auto at = [&](const std::vector<int32_t>& p, int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : p[size_t(y * w + x)];
    };
    std::vector<int32_t> vertical(v.size());
    std::vector<int32_t> out(v.size());
    // Columns first, then rows, with the sum cut by >> 2 after each direction. Since each cut
    // drops a remainder, swapping the directions or shifting once by 4 can change results by one,
    // and the comparison is exact.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            vertical[size_t(y * w + x)] = (at(v, x, y - s) + 2 * at(v, x, y) + at(v, x, y + s)) >> 2;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            out[size_t(y * w + x)] =
                (at(vertical, x - s, y) + 2 * at(vertical, x, y) + at(vertical, x + s, y)) >> 2;
    return out;
}

// Repeatable values in 0..255, such as 253 at (1, 1) and 355 & 255 = 99 at (2, 1). The x * y term
// keeps rows from being plain offsets of each other, so a mixed-up row or column shows.
int32_t noise(int32_t x, int32_t y)
{
    return (x * 73 + y * 151 + x * y * 29) & 0xFF;
}

// Collects row by row from y = 0, the y * w + x order that reference_pass indexes, whatever the
// order of rows in memory.
std::vector<int32_t> values_of(BufferView<uint8_t>& b, int32_t w, int32_t h)
{
    std::vector<int32_t> out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            out.push_back(b.at(x, y));
    return out;
}

class SmoothPasses : public testing::TestWithParam<RowOrder> {};

TEST_P(SmoothPasses, FullPassesMatchReference)
{
    constexpr int32_t w = 9, h = 8;
    // At step 4 only column 4 of the 9 has both side neighbours (0 and 8), and none of the 8 rows
    // has both, so the border handling covers nearly the whole view.
    for (int16_t step : {int16_t(1), int16_t(2), int16_t(4)}) {
        BufferView<uint8_t> v(w, h, GetParam());
        BufferView<uint8_t> t(w, h, GetParam());
        v.fill(noise);
        // Must be worked out before the step runs, because SmoothStep8 replaces the values in v.
        const std::vector<int32_t> expected = reference_pass(values_of(v, w, h), w, h, step);
        v.view.SmoothStep8(&t.view, step);
        EXPECT_EQ(values_of(v, w, h), expected) << "step " << step;
        EXPECT_TRUE(v.spare_untouched());
        EXPECT_TRUE(t.spare_untouched());
    }
}

TEST_P(SmoothPasses, OneAndAHalfPixelsAppliesFractionOfStepOne)
{
    constexpr int32_t w = 7, h = 6;
    BufferView<uint8_t> v(w, h, GetParam());
    v.fill(noise);
    const std::vector<int32_t> before = values_of(v, w, h);
    const std::vector<int32_t> full = reference_pass(before, w, h, 1);
    v.view.Blur8(0x18000);
    std::vector<int32_t> expected(before.size());
    // Moves each value 38336 / 65536 of the way to the fully blurred one. The shift floors, also
    // for falls: from 100 to 50 the change is -50 x 38336 / 65536 = -29.25, taken as -30, giving
    // 70 where truncation would give 71.
    for (size_t i = 0; i < before.size(); ++i)
        expected[i] = before[i] + (((full[i] - before[i]) * 38336) >> 16);
    EXPECT_EQ(values_of(v, w, h), expected);
}

TEST_P(SmoothPasses, OnePixelOrLessLeavesTheView)
{
    // Covers log2 of zero (1.0), negative log2 (0.5 and the smallest positive radius), and 0 and
    // -2.0, which have no logarithm at all.
    for (int32_t radius : {0x10000, 0x8000, 1, 0, -0x20000}) {
        BufferView<uint8_t> v(6, 5, GetParam());
        v.fill(noise);
        const std::vector<int32_t> before = values_of(v, 6, 5);
        v.view.Blur8(radius);
        EXPECT_EQ(values_of(v, 6, 5), before) << "radius " << radius;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SmoothPasses, testing::Values(RowOrder::top_down, RowOrder::bottom_up),
                         row_order_name);

TEST(Blur8, UniformViewDarkensEdgesAndCorners)
{
    constexpr int32_t w = 6, h = 5;
    PixelMapView view;
    view.Create8(IntRect{0, 0, w, h});
    ASSERT_NE(view.base, nullptr);
    view.Fill8(200);
    view.Blur8(0x20000); // one full step-1 pass, a zero fraction of step 2
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Counts the missing neighbours: none keeps 200, one gives 600 >> 2 = 150, and two
            // give 450 >> 2 = 112.
            const int32_t edges = (x == 0 || x == w - 1) + (y == 0 || y == h - 1);
            EXPECT_EQ(view.GetPixel8(int16_t(x), int16_t(y)), edges == 0   ? 200
                                                              : edges == 1 ? 150
                                                                           : 112)
                << x << "," << y;
        }
    view.Release();
}

// A step beyond half the view reads nothing outside it: every neighbour
// then missing counts 0.
TEST(Blur8, StepBeyondHalfTheViewCountsOutsideAsZero)
{
    // In a 3 x 3 view a step of 2 takes the centre to -1 and 3 on both axes, while a corner still
    // finds the opposite corner's row and column at 2.
    BufferView<uint8_t> v(3, 3, RowOrder::top_down);
    BufferView<uint8_t> t(3, 3, RowOrder::top_down);
    v.fill([](int32_t, int32_t) { return 200; });
    v.view.SmoothStep8(&t.view, 2);
    // Each pixel has at most one neighbour per axis: the centre none.
    EXPECT_EQ(v.at(1, 1), 50);  // (2 x ((2 x 200) >> 2)) >> 2
    EXPECT_EQ(v.at(0, 0), 112); // as a corner of a step-1 pass
    EXPECT_TRUE(v.spare_untouched());
}

// ---- Directional blur

TEST(MotionPairSample8, ZeroOffsetTwiceInsideOnceOnFirstRowAndColumn)
{
    BufferView<uint8_t> v(5, 4, RowOrder::bottom_up);
    v.fill(noise);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // The 8-bit sample is the plain sum of both blocks, up to 510, unlike the halved 16-
            // and 32-bit forms. On the first row or column the second block lies outside and adds
            // 0, which leaves the value once.
            const int32_t once = v.at(x, y);
            EXPECT_EQ(v.view.MotionPairSample8(int16_t(x), int16_t(y), 0, 0),
                      x == 0 || y == 0 ? once : 2 * once)
                << x << "," << y;
        }
}

TEST(MotionPairSample8, HalfPixelOffsetInterpolates)
{
    BufferView<uint8_t> v(7, 3, RowOrder::top_down);
    // Squares are needed here: on a straight ramp the two sides cancel (2 + 4 = 3 + 3), so every
    // offset would give the same sum and interpolation could not be seen.
    v.fill([](int32_t x, int32_t) { return x * x; });
    // (9 + 9) + ((16 + 4) - (9 + 9)) / 2 in either direction.
    EXPECT_EQ(v.view.MotionPairSample8(3, 1, 0x8000, 0), 19);
    // Reversing the offset only exchanges the two blocks, so the sum stays the same.
    EXPECT_EQ(v.view.MotionPairSample8(3, 1, -0x8000, 0), 19);
    // Beyond the view on both sides: nothing.
    EXPECT_EQ(v.view.MotionPairSample8(3, 1, 0x100000, 0), 0);
}

// A blur angle and the axis along which the impulse must spread.
struct MotionCase {
    const char* name;
    int32_t angle;
    bool across; // spreads along the row
};
const MotionCase kMotionCases[] = {{"AlongX", 0, true}, {"AlongY", kQuarterTurnAngle, false}};

class MotionBlur8 : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionBlur8, ImpulseSpreadsAlongTheAngle)
{
    PixelMapView view;
    view.Create8(IntRect{0, 0, 8, 7});
    ASSERT_NE(view.base, nullptr);
    view.Fill8(0);
    // 200 divides by 4 exactly, so the pass gives 100 and 50 with nothing lost to rounding.
    view.RowPointer8(3)[3] = 200;
    void* const block = view.base;
    view.MotionBlur8(0x20000, GetParam().angle); // one full step-1 pass
    // Each exchange swaps the view's block with the working one. The full pass and the
    // zero-fraction pass that follows make two, so the view ends on the block it began with.
    EXPECT_EQ(view.base, block);                 // exchanged twice
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // Distance from the impulse at (3, 3), split into the blur direction and the one
            // across it; anything off the blur line must stay 0.
            const int32_t along = GetParam().across ? x - 3 : y - 3;
            const int32_t off = GetParam().across ? y - 3 : x - 3;
            const int32_t expected = off != 0 ? 0 : along == 0 ? 100 : along == 1 || along == -1 ? 50 : 0;
            EXPECT_EQ(view.GetPixel8(int16_t(x), int16_t(y)), expected) << x << "," << y;
        }
    view.Release();
}

INSTANTIATE_TEST_SUITE_P(Angles, MotionBlur8, testing::ValuesIn(kMotionCases),
                         [](const testing::TestParamInfo<MotionCase>& p) { return p.param.name; });

TEST(MotionBlur8Fraction, ExchangesBlocksOnce)
{
    PixelMapView view;
    view.Create8(IntRect{0, 0, 8, 7});
    ASSERT_NE(view.base, nullptr);
    view.Fill8(0);
    view.RowPointer8(3)[3] = 200;
    void* const block = view.base;
    view.MotionBlur8(0x18000, 0);
    // A single fractional pass exchanges once, so the view now stands on another block. Addresses
    // taken from base or RowPointer8 before the call no longer point at its pixels and must be
    // fetched again.
    EXPECT_NE(view.base, block);
    // 200 + (100 - 200) x 38336 / 65536 and 0 + 50 x 38336 / 65536, floored.
    EXPECT_EQ(view.GetPixel8(3, 3), 141);
    EXPECT_EQ(view.GetPixel8(2, 3), 29);
    EXPECT_EQ(view.GetPixel8(4, 3), 29);
    EXPECT_EQ(view.GetPixel8(3, 2), 0);
    view.Release();
}

} // namespace
