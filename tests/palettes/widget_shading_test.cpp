// The widget shading: the falloff table, the weight at a strength, the soft
// rectangle's corners, bands and interior, clipping that keeps the gradient,
// the light form, and the inner edges of a pressed button.
#include "palettes/widget_shading.h"

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "tests/palettes/pixmap_probe.h"

namespace widget_shading_test {

// White is the starting colour of most pictures here, since darkening by a factor then reads
// directly as 255 x factor / 4096, rounded down.
constexpr uint32_t kWhite = 0xFFFFFF;
// A strength of 1 in 16.16 fixed point. It needs 17 bits, so a 16-bit strength would turn it into
// 0.
constexpr uint32_t kFull = 0x10000;

// Owns every picture a test makes through map(), so a test that stops early at a failed ASSERT
// still has its handles disposed in TearDown.
class Shading : public testing::Test {
  protected:
    void TearDown() override
    {
        for (PixelMapHandle map : maps_)
            OktDisposeHandle(map);
    }
    // The handle returned is borrowed: the fixture disposes it, and a test that did so too would
    // free it twice.
    PixelMapHandle map(int16_t height, int16_t width, uint32_t value = kWhite)
    {
        maps_.push_back(probe::filled(height, width, value));
        return maps_.back();
    }
    // Reaches well past every picture in these tests, so it cuts nothing off. The order is top,
    // left, bottom, right.
    static constexpr OktRect kNoClip{-1000, -1000, 1000, 1000};

  private:
    std::vector<PixelMapHandle> maps_;
};

TEST(FalloffTable, FallsSmoothlyFromFullWeightToNothing)
{
    const int16_t* table = widget_falloff_table();
    ASSERT_NE(table, nullptr);
    // 4096 (1 - 3x^2 + 2x^3) at x = i / 512.
    EXPECT_EQ(table[0], 4096);
    // x = 0.25: 1 - 0.1875 + 0.03125 = 0.84375, and 4096 times that is 3456.
    EXPECT_EQ(table[128], 3456);
    EXPECT_EQ(table[256], 2048);
    EXPECT_EQ(table[384], 640);
    for (int i = 1; i < kFalloffEntries; ++i)
        ASSERT_LE(table[i], table[i - 1]) << i;
    EXPECT_GE(table[kFalloffEntries - 1], 0);
    EXPECT_LE(table[kFalloffEntries - 1], 1);
}

// The factor is 4096 less weight x strength / 0x10000. For 1024 at 0x8000 that takes off 512 and
// leaves 3584. For 1 at 0x8000 the half counts as a whole step, leaving 4095.
TEST(ShadeFactor, IsTheWeightAtTheStrengthRoundedFromFull)
{
    struct Case {
        int32_t weight;
        uint32_t strength;
        int32_t factor;
    } cases[] = {
        {4096, 0x8000, 2048}, {4096, kFull, 0}, {0, kFull, 4096}, {1, 0x8000, 4095}, {1024, 0x8000, 3584},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shade_factor(c.weight, c.strength), c.factor) << c.weight << " at " << c.strength;
}

TEST(SoftRectBounds, MovesAndGrowsByHalfTheWidth)
{
    EXPECT_EQ(soft_rect_bounds(OktRect{10, 10, 30, 40}, 3, 3, 6), (OktRect{10, 10, 36, 46}));
    // The horizontal offset comes first, and half of an odd width is rounded down: 5 / 2 = 2. So
    // left = 10 - 3 - 2 = 5 and bottom = 30 + 2 + 2 = 34.
    EXPECT_EQ(soft_rect_bounds(OktRect{10, 10, 30, 40}, -3, 2, 5), (OktRect{10, 5, 34, 39}));
}

TEST_F(Shading, OnePixelBandsTakeTheMiddleOfTheTable)
{
    // Width 1: steps of 512 entries, the first pixel at entry 256 (2048).
    PixelMapHandle picture = map(10, 10);
    shade_soft_rect(OktRect{3, 3, 6, 6}, 0, 0, 1, kFull, picture, kNoClip, false);
    // Weight 1024 leaves the factor 3072, and 255 x 3072 / 4096 = 191.25, cut to 0xBF.
    EXPECT_EQ(probe::at(picture, 3, 3), 0xBFBFBFu) << "corner: 2048 x 2048 >> 12 = 1024";
    EXPECT_EQ(probe::at(picture, 5, 5), 0xBFBFBFu);
    // probe::at takes the column before the row, the opposite of OktRect's order; this is column 4
    // of the top row.
    EXPECT_EQ(probe::at(picture, 4, 3), 0x7F7F7Fu) << "top band: 2048";
    EXPECT_EQ(probe::at(picture, 3, 4), 0x7F7F7Fu) << "left band";
    EXPECT_EQ(probe::at(picture, 4, 4), 0x000000u) << "interior at full strength";
    EXPECT_EQ(probe::at(picture, 2, 2), kWhite);
    EXPECT_EQ(probe::at(picture, 6, 6), kWhite);
}

TEST_F(Shading, HalfStrengthAndTheLightForm)
{
    PixelMapHandle dark = map(10, 10);
    shade_soft_rect(OktRect{3, 3, 6, 6}, 0, 0, 1, 0x8000, dark, kNoClip, false);
    EXPECT_EQ(probe::at(dark, 3, 3), 0xDFDFDFu) << "factor 3584";
    EXPECT_EQ(probe::at(dark, 4, 4), 0x7F7F7Fu) << "interior: (0x10000 - s) >> 16";
    // The light form darkens the inverted pixels: black brightens.
    PixelMapHandle light = map(10, 10, 0x000000);
    shade_soft_rect(OktRect{3, 3, 6, 6}, 0, 0, 1, kFull, light, kNoClip, true);
    // Black inverts to 255, is darkened to 191 like the dark form's corner, and inverts back to
    // 64.
    EXPECT_EQ(probe::at(light, 3, 3), 0x404040u);
    EXPECT_EQ(probe::at(light, 4, 4), kWhite);
    EXPECT_EQ(probe::pixels(light)[0] >> 24, 0u) << "the top byte is left 0";
}

// An interior pass at full strength would leave black, so any pixel above 0 shows that only
// corners and bands touched it.
TEST_F(Shading, NoInteriorPassBelowTwiceTheWidth)
{
    // R' is 6 wide for a band of 4: every pixel is in a corner or a band.
    PixelMapHandle narrow = map(8, 8);
    shade_soft_rect(OktRect{2, 2, 4, 4}, 0, 0, 4, kFull, narrow, kNoClip, false);
    for (int v = 0; v < 6; ++v)
        for (int h = 0; h < 6; ++h)
            EXPECT_NE(probe::at(narrow, h, v), 0u) << h << "," << v;
    // Nine wide: the middle pixel is interior, black at full strength.
    PixelMapHandle wide = map(10, 10);
    shade_soft_rect(OktRect{2, 2, 7, 7}, 0, 0, 4, kFull, wide, kNoClip, false);
    EXPECT_EQ(probe::at(wide, 4, 4), 0u);
    // The innermost pixel of the left band: its weight stays just under 4096, so a trace of white
    // survives.
    EXPECT_NE(probe::at(wide, 3, 4), 0u);
}

// Weights must be counted from the unclipped rectangle. Were they counted from the clip's edge,
// the gradient would shift whenever only part of a widget is redrawn.
TEST_F(Shading, AClipThatCutsACornerKeepsTheWeights)
{
    const OktRect rect{10, 10, 30, 40};
    PixelMapHandle whole = map(50, 60);
    PixelMapHandle cut = map(50, 60);
    shade_soft_rect(rect, 3, 3, 6, 0x8000, whole, kNoClip, false);
    // The shading covers {10, 10, 36, 46} with corners 6 pixels square, so this clip keeps only
    // rows 10 to 13 and columns 10 to 12 of the top-left corner.
    const OktRect clip{8, 8, 14, 13};
    shade_soft_rect(rect, 3, 3, 6, 0x8000, cut, clip, false);
    int shaded = 0;
    for (int v = 0; v < 50; ++v)
        for (int h = 0; h < 60; ++h) {
            const bool inside = v >= clip.top && v < clip.bottom && h >= clip.left && h < clip.right;
            EXPECT_EQ(probe::at(cut, h, v), inside ? probe::at(whole, h, v) : kWhite) << h << "," << v;
            shaded += inside && probe::at(cut, h, v) != kWhite;
        }
    // Without this count the comparison would also pass if neither call drew anything.
    EXPECT_GT(shaded, 0);
}

TEST_F(Shading, InnerEdgesFallFromTheTopAndLeftEdges)
{
    // Width 2: entries 128 (3456) and 384 (640) from the edge inwards.
    PixelMapHandle picture = map(12, 12);
    shade_inner_edges(OktRect{0, 0, 10, 10}, 2, kFull, picture, kNoClip, false);
    // Weight 3456 leaves the factor 640: 255 x 640 / 4096 = 39, or 0x27.
    EXPECT_EQ(probe::at(picture, 5, 0), 0x272727u);
    EXPECT_EQ(probe::at(picture, 5, 1), 0xD7D7D7u);
    EXPECT_EQ(probe::at(picture, 0, 5), 0x272727u);
    // The second band darkens what the first left: 255 becomes 39, then 39 x 640 / 4096 = 6.
    EXPECT_EQ(probe::at(picture, 0, 0), 0x060606u) << "the corner square takes both bands";
    EXPECT_EQ(probe::at(picture, 5, 5), kWhite);
    EXPECT_EQ(probe::at(picture, 10, 0), kWhite) << "nothing outside the rectangle";
}

TEST_F(Shading, NothingIsDrawnWithoutABandOrAPicture)
{
    PixelMapHandle picture = map(10, 10);
    shade_soft_rect(OktRect{2, 2, 8, 8}, 0, 0, 0, kFull, picture, kNoClip, false);
    shade_inner_edges(OktRect{2, 2, 8, 8}, -3, kFull, picture, kNoClip, false);
    // Top equals bottom here, so the rectangle is empty and has no rows to spread the falloff
    // over.
    shade_falloff_down(OktRect{2, 2, 2, 8}, kFull, picture, kNoClip, false);
    for (int v = 0; v < 10; ++v)
        for (int h = 0; h < 10; ++h)
            ASSERT_EQ(probe::at(picture, h, v), kWhite);
    // There is no picture to look at afterwards; the check is that the call returns without
    // touching the null handle.
    shade_soft_rect(OktRect{2, 2, 8, 8}, 0, 0, 4, kFull, nullptr, kNoClip, false);
}

TEST_F(Shading, TheTwoFalloffsAreTransposesOfEachOther)
{
    PixelMapHandle down = map(8, 5);
    PixelMapHandle right = map(5, 8);
    shade_falloff_down(OktRect{0, 0, 8, 5}, kFull, down, kNoClip, false);
    shade_falloff_right(OktRect{0, 0, 5, 8}, kFull, right, kNoClip, false);
    for (int v = 0; v < 8; ++v)
        for (int h = 0; h < 5; ++h)
            ASSERT_EQ(probe::at(down, h, v), probe::at(right, v, h)) << h << "," << v;
    // Two flat pictures would also be transposes of each other, so this makes sure there is a
    // gradient, and that it runs the right way.
    EXPECT_LT(probe::at(down, 0, 0), probe::at(down, 0, 7)) << "darkest at the top edge";
}

TEST_F(Shading, ABevelLightsOneSideAndShadesTheOther)
{
    // Mid grey leaves room for both a lighter and a darker result.
    PixelMapHandle picture = map(40, 40, 0x808080);
    const OktRect both = shade_bevel(OktRect{10, 10, 20, 20}, 3, 3, 6, 0x8000, picture, kNoClip);
    // The highlight moves by +3 to {10, 10, 26, 26} and the shadow by -3 to {4, 4, 20, 20}; the
    // result is the union of the two. The pixels probed below each lie in only one of them.
    EXPECT_EQ(both, (OktRect{4, 4, 26, 26}));
    EXPECT_GT(probe::at(picture, 24, 24) & 0xFF, 0x80u) << "the highlight's far corner";
    EXPECT_LT(probe::at(picture, 5, 5) & 0xFF, 0x80u) << "the shadow's far corner";
}

} // namespace widget_shading_test
