// Pixel-map views of 5-5-5 pixels: fills, the flag bit, the mix toward a
// colour, row reads, copies, the sampler, the tints and compositing through
// views, in both row directions.
#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"
#include "raster/row_composite16.h"
#include "tests/raster/pixel_view_fixture.h"

namespace {

// Every pixel differs: red y, blue x, no flag.
uint16_t pixel16_at(int32_t x, int32_t y)
{
    return uint16_t(y << 10 | x);
}

uint16_t grey16(int32_t level, bool flag)
{
    return uint16_t((flag ? 0x8000 : 0) | level << 10 | level << 5 | level);
}

class ViewOps16 : public testing::TestWithParam<RowOrder> {
  protected:
    BufferView<uint16_t> image(int32_t width, int32_t height)
    {
        BufferView<uint16_t> b(width, height, GetParam());
        b.fill(pixel16_at);
        return b;
    }
};

TEST_P(ViewOps16, FillAndRowPointers)
{
    BufferView<uint16_t> b(4, 3, GetParam());
    b.view.Fill16(0xABCD);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(b.view.RowPointer16(y), &b.at(0, y));
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(b.at(x, y), 0xABCD);
    }
    EXPECT_TRUE(b.spare_untouched());
}

TEST_P(ViewOps16, FlagBitAndCoverage)
{
    BufferView<uint16_t> b(2, 2, GetParam());
    b.fill([](int32_t, int32_t) { return 0x1234; });
    b.view.SetFlagBit16(1);
    EXPECT_EQ(b.at(1, 1), 0x9234);
    BufferView<uint8_t> coverage(2, 2, RowOrder::top_down);
    b.view.FlagBitToCoverage16(&coverage.view);
    EXPECT_EQ(coverage.at(0, 0), 255);
    EXPECT_EQ(coverage.at(1, 1), 255);
    b.at(0, 1) = 0x1234;
    b.view.FlagBitToCoverage16(&coverage.view);
    EXPECT_EQ(coverage.at(0, 1), 0);
    EXPECT_EQ(coverage.at(1, 1), 255);
    b.view.SetFlagBit16(2); // only the low bit counts
    EXPECT_EQ(b.at(1, 0), 0x1234);
    EXPECT_TRUE(b.spare_untouched());
}

TEST_P(ViewOps16, MixTowardClampsTheWeight)
{
    BufferView<uint16_t> b(2, 1, GetParam());
    b.at(0, 0) = 0x8000;
    b.at(1, 0) = 0x9234;
    b.view.MixToward16(0x7FFF, 0x8000);
    EXPECT_EQ(b.at(0, 0), 0x4210); // 16 per channel, the flag dropped
    b.at(0, 0) = 0x9234;
    b.view.MixToward16(0x7FFF, -7); // weight 0: the channels stay
    EXPECT_EQ(b.at(0, 0), 0x1234);
    b.at(0, 0) = 0x0000;
    b.view.MixToward16(0x7FFF, 0x30000); // 0xFFFF: (31 x 32767 + 16384) >> 15 = 31
    EXPECT_EQ(b.at(0, 0), 0x7FFF);
}

TEST_P(ViewOps16, RowReads)
{
    BufferView<uint16_t> b = image(3, 2);
    uint16_t out[6] = {};
    b.view.ReadRowWrapped16(1, -1, 5, out);
    const int32_t wrapped[5] = {2, 0, 1, 2, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], pixel16_at(wrapped[i], 1)) << i;
    b.view.ReadRowMirrored16(-1, 0, 6, out); // row -1 mirrors row 0
    const int32_t mirrored[6] = {0, 1, 2, 2, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], pixel16_at(mirrored[i], 0)) << i;
    EXPECT_EQ(b.view.GetPixel16(2, 1), pixel16_at(2, 1));
    EXPECT_EQ(b.view.SampleNearest16(1.5f, 0.9f), pixel16_at(1, 0));
}

TEST_P(ViewOps16, CopyOntoItselfShifted)
{
    BufferView<uint16_t> b = image(5, 4);
    PixelMapView from, to;
    b.view.SubView(FixedPoint{0, 0}, IntRect{0, 1, 4, 4}, &from);
    b.view.SubView(FixedPoint{0, 0}, IntRect{1, 0, 5, 3}, &to); // one right and one up
    ASSERT_TRUE(from.Overlaps16(to));
    from.CopyTo16(&to);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(b.at(x + 1, y), pixel16_at(x, y + 1)) << x << "," << y;
    EXPECT_TRUE(b.spare_untouched());
}

// Weights trunc(0.25 x 32767) = 8191 and trunc(0.75 x 32767) = 24575 between
// black without the flag and red and blue 31 with it: 0.25 gives 8 and no
// flag ((8191 + 16384) >> 15 = 0), 0.75 gives 23 and the flag.
TEST_P(ViewOps16, BilinearSampleInterpolatesTheFlag)
{
    BufferView<uint16_t> b(2, 2, GetParam());
    b.fill([](int32_t x, int32_t) { return x == 0 ? 0x0000 : 0xFC1F; });
    uint16_t out = 0;
    EXPECT_EQ(b.view.SampleBilinear16(0.25f, 0.0f, &out), 0x2008);
    EXPECT_EQ(out, 0x2008);
    EXPECT_EQ(b.view.SampleBilinear16(0.75f, 0.0f, &out), 0xDC17);
    // From the last column the right neighbour wraps to column 0.
    EXPECT_EQ(b.view.SampleBilinear16(1.75f, 0.0f, &out), 0x2008);
}

// Direction 0, b = 0, c = 1 on four rows: W = 4096, 2304, 1024, 256, so black
// toward white gives 31, 17 (31 x 2304 >> 12), 7 and 1; the flag stays.
TEST_P(ViewOps16, GradientTint)
{
    BufferView<uint16_t> b(2, 4, GetParam());
    b.fill([](int32_t x, int32_t) { return x == 0 ? 0x8000 : 0x0000; });
    b.view.GradientTint16(0x7FFF, 0, 0.0, 1.0, 0);
    const int32_t levels[4] = {31, 17, 7, 1};
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(b.at(0, y), grey16(levels[y], true)) << y;
        EXPECT_EQ(b.at(1, y), grey16(levels[y], false)) << y;
    }
    EXPECT_TRUE(b.spare_untouched());
}

// Amounts above 1.0 overshoot; a 5-bit channel saturates instead of spilling
// into its neighbour or the flag: 0 + (8192 x 31 >> 12) = 62 becomes 31, and
// 31 - 62 becomes 0.
TEST_P(ViewOps16, GradientTintSaturates)
{
    BufferView<uint16_t> b(2, 1, GetParam());
    b.at(0, 0) = 0x0000;
    b.at(1, 0) = 0x0000;
    b.view.GradientTint16(0x7FFF, 0, 2.0, 2.0, 0);
    EXPECT_EQ(b.at(0, 0), 0x7FFF);
    b.at(0, 0) = 0xFFFF;
    b.view.GradientTint16(0x0000, 1, 2.0, 2.0, 0); // column 0 at W = 8192
    EXPECT_EQ(b.at(0, 0), 0x8000);
}

TEST_P(ViewOps16, GradientTintInRectMatchesTheWholeGradient)
{
    BufferView<uint16_t> whole(5, 4, RowOrder::top_down);
    whole.fill(pixel16_at);
    whole.view.GradientTint16(0x7FFF, 3, 0.1, 0.8, 1);
    BufferView<uint16_t> part(2, 2, GetParam());
    part.fill([](int32_t x, int32_t y) { return pixel16_at(x + 3, y + 2); });
    part.view.GradientTintInRect16(0x7FFF, 3, 0.1, 0.8, 1, IntRect{3, 2, 5, 4}, IntRect{0, 0, 5, 4});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(part.at(x, y), whole.at(x + 3, y + 2)) << x << "," << y;
}

// The view-level rows walk every view in its own direction.
TEST_P(ViewOps16, CompositeRowsThroughCoverage)
{
    BufferView<uint16_t> source = image(3, 2);
    BufferView<uint8_t> coverage(3, 2, RowOrder::top_down);
    coverage.fill([](int32_t x, int32_t y) { return (x + y) % 2 ? 255 : 0; });
    BufferView<uint16_t> target(3, 2,
                                GetParam() == RowOrder::top_down ? RowOrder::bottom_up : RowOrder::top_down);
    target.fill([](int32_t, int32_t) { return 0x7FFF; });
    source.view.CompositeRows16Cov8(coverage.view, &target.view, 0, 0x10000);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, y), (x + y) % 2 ? pixel16_at(x, y) : 0x7FFF) << x << "," << y;
    EXPECT_TRUE(target.spare_untouched());
}

TEST_P(ViewOps16, CompositeRowsByFlag)
{
    BufferView<uint16_t> source(3, 2, GetParam());
    source.fill([](int32_t x, int32_t y) { return pixel16_at(x, y) | (x == y ? 0x8000 : 0); });
    BufferView<uint16_t> target(3, 2, RowOrder::top_down);
    target.fill([](int32_t, int32_t) { return 0x7FFF; });
    source.view.CompositeRows16Flag(&target.view, 0, 0x10000);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, y), x == y ? (pixel16_at(x, y) | 0x8000) : 0x7FFF) << x << "," << y;

    // This view as the mask of a colour.
    target.fill([](int32_t, int32_t) { return 0x0000; });
    source.view.CompositeColorRows16Flag(&target.view, 0, 0x10000, 0x03E0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(target.at(x, y), x == y ? 0x03E0 : 0x0000) << x << "," << y;
}

struct Over16Case {
    const char* name;
    int32_t opacity;
    uint8_t coverage;
    uint16_t destination, paint, want;
};
// alpha = (opacity x coverage + 0x8000) >> 16. A covered pixel moves each
// channel by alpha x 257 / 65536 of the way, rounded: 31 x 128 x 257 gives
// 16, -31 x 128 x 257 gives -16 (15 remain).
const Over16Case kOver16Cases[] = {
    {"NothingCovers", 0x10000, 0, 0x8123, 0x7FFF, 0x8123},
    {"FullReplacesWithTheFlag", 0x10000, 255, 0x8123, 0x7FFF, 0xFFFF},
    {"UncoveredTakesThePaintFaint", 0x10000, 100, 0x0123, 0x7FFF, 0x7FFF},
    {"UncoveredTakesThePaintCovered", 0x10000, 200, 0x0123, 0x7FFF, 0xFFFF},
    {"CoveredMovesHalfWay", 0x10000, 128, 0x8000, 0x7FFF, 0xC210},
    {"CoveredMovesHalfWayDown", 0x10000, 128, 0xFFFF, 0x0000, grey16(15, true)},
    {"HalfOpacityFullCoverage", 0x8000, 255, 0x8000, 0x7FFF, 0xC210}, // alpha 128
};

class Over16 : public testing::TestWithParam<Over16Case> {};

TEST_P(Over16, FromAViewAndFromAColour)
{
    const Over16Case& c = GetParam();
    BufferView<uint8_t> coverage(1, 1, RowOrder::top_down);
    coverage.at(0, 0) = c.coverage;
    BufferView<uint16_t> source(1, 1, RowOrder::bottom_up);
    source.at(0, 0) = c.paint;
    BufferView<uint16_t> target(1, 1, RowOrder::top_down);
    target.at(0, 0) = c.destination;
    target.view.CompositeOver16Cov8(source.view, coverage.view, c.opacity);
    EXPECT_EQ(target.at(0, 0), c.want);
    target.at(0, 0) = c.destination;
    target.view.CompositeColorOver16Cov8(coverage.view, c.opacity, c.paint);
    EXPECT_EQ(target.at(0, 0), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Over16, testing::ValuesIn(kOver16Cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Over the coverage view's size, each view in its own direction.
TEST_P(ViewOps16, OverCoversTheCoverageViewsSize)
{
    BufferView<uint8_t> coverage(2, 2, GetParam());
    coverage.fill([](int32_t x, int32_t) { return x == 0 ? 255 : 0; });
    BufferView<uint16_t> source = image(2, 2);
    BufferView<uint16_t> target(3, 3, RowOrder::top_down);
    target.fill([](int32_t, int32_t) { return 0x8001; });
    target.view.CompositeOver16Cov8(source.view, coverage.view, 0x10000);
    EXPECT_EQ(target.at(0, 1), pixel16_at(0, 1) | 0x8000);
    EXPECT_EQ(target.at(1, 1), 0x8001);
    EXPECT_EQ(target.at(0, 2), 0x8001);
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewOps16, testing::Values(RowOrder::top_down, RowOrder::bottom_up),
                         row_order_name);

} // namespace
