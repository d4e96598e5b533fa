// The Growth effect's drawing kit: the falloff table of profiles 1, 2 and 4
// at t = 0, 0.5 and 1, and none for 3, 5 and 6; the linear rule round(255 c)
// of the discs; a soft capsule's body centre 254 and caps 255; a solid
// stroke full inside its one-pixel rim; radii under 0.5 drawn as 0.5 and a
// solid radius r as r + 0.5; growth_begin's white; a 90-degree turn without
// a gap on its outer side and with bodies that meet on the mitre line only;
// a pixel never made lighter; the layer binding through the table into the
// second plane's top byte alone; and the clipped and refused cases.
#include "effects/growth_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/raster/tile_store_fixture.h"

namespace growth_drawing_test {
namespace {

constexpr int32_t kOne = 0x10000;

FixedPoint at(double x, double y)
{
    return FixedPoint{int32_t(std::lround(x * kOne)), int32_t(std::lround(y * kOne))};
}

int32_t fixed(double v)
{
    return int32_t(std::lround(v * kOne));
}

// round(255 c), as the discs write a coverage c.
int level(double c)
{
    return int(std::floor(255 * c + 0.5));
}

class GrowthDrawing : public TileStoreTest {
  protected:
    static constexpr int16_t kSide = 64;

    void SetUp() override
    {
        TileStoreTest::SetUp();
        saved_variant_ = current_variant;
        saved_primary_ = primary_color;
        current_variant.profile = kProfileLinear;
        build_falloff_table();
        primary_color = 0x000000;
        ASSERT_TRUE(growth_begin(pixels_.data(), kSide, kSide));
    }
    void TearDown() override
    {
        growth_draw_end();
        current_variant = saved_variant_;
        primary_color = saved_primary_;
        TileStoreTest::TearDown();
    }
    int top(int x, int y) const { return int(pixels_[size_t(y) * kSide + size_t(x)] >> 24); }
    std::vector<int> tops() const
    {
        std::vector<int> out;
        for (const uint32_t p : pixels_)
            out.push_back(int(p >> 24));
        return out;
    }
    // The top bytes a fresh drawing gets from `draw`.
    std::vector<int> drawn(const std::function<void()>& draw)
    {
        EXPECT_TRUE(growth_begin(pixels_.data(), kSide, kSide));
        draw();
        return tops();
    }

    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kSide) * kSide, 0xDEADBEEF);
    BrushVariant saved_variant_;
    uint32_t saved_primary_ = 0;
};

TEST_F(GrowthDrawing, FalloffTableFollowsTheBrushProfile)
{
    const struct {
        int32_t profile;
        int zero, half, one;
    } cases[] = {
        {kProfileCusp, 0, 64, 255},    // 255 t^2
        {kProfileCubic, 0, 128, 255},  // 255 (3 t^2 - 2 t^3)
        {kProfileRounded, 0, 191, 255} // 255 (1 - (1 - t)^2)
    };
    for (const auto& c : cases) {
        current_variant.profile = c.profile;
        build_falloff_table();
        const uint8_t* table = falloff_table();
        ASSERT_NE(table, nullptr) << c.profile;
        EXPECT_EQ(table[0], c.zero) << c.profile;
        EXPECT_EQ(table[2048], c.half) << c.profile;
        EXPECT_EQ(table[4096], c.one) << c.profile;
    }
    // A code outside 1 to 6 keeps the table as it was; 3, 5 and 6 free it.
    current_variant.profile = 9;
    build_falloff_table();
    ASSERT_NE(falloff_table(), nullptr);
    EXPECT_EQ(falloff_table()[2048], 191);
    for (const int32_t profile : {kProfileLinear, kProfileWaterColor, kProfileTrapezoid}) {
        current_variant.profile = kProfileCusp;
        build_falloff_table();
        current_variant.profile = profile;
        build_falloff_table();
        EXPECT_EQ(falloff_table(), nullptr) << profile;
    }
}

TEST_F(GrowthDrawing, BeginFillsWhiteWithAClearTopByte)
{
    for (const uint32_t p : pixels_)
        ASSERT_EQ(p, 0x00FFFFFFu);
}

TEST_F(GrowthDrawing, SoftDiscTakesRound255TimesItsCoverage)
{
    // Radius 4 facing right: the centre is 1, two pixels out 0.5, three 0.25;
    // behind the centre nothing.
    OktRect r{};
    ASSERT_TRUE(coverage_half_disc(at(10, 10), fixed(4), at(1, 0), &r, false, 0));
    EXPECT_EQ(top(10, 10), 255);
    EXPECT_EQ(top(12, 10), level(0.5));
    EXPECT_EQ(top(13, 10), level(0.25));
    EXPECT_EQ(top(10, 13), level(0.25)); // on the diameter, d . v = 0
    EXPECT_EQ(top(14, 10), 0);           // on the rim
    EXPECT_EQ(top(9, 10), 0);
    // Its rectangle: the diameter's ends (10, 6) and (10, 14), right to x 14.
    EXPECT_EQ(r, (OktRect{6, 10, 15, 15}));
    // White mixed towards the primary colour by the coverage: black at 0.5 is mid grey.
    const uint32_t half = pixels_[10 * kSide + 12];
    EXPECT_NEAR(int(half & 0xFF), 255 - 128, 1);
}

TEST_F(GrowthDrawing, SoftCapsuleIs254OnItsBodyAnd255AtItsCaps)
{
    OktRect r{};
    ASSERT_TRUE(growth_draw_branch(at(10, 20), at(40, 20), fixed(5), fixed(5), &r, false, 0));
    ASSERT_TRUE(growth_end_stroke(&r, false, 0));
    EXPECT_EQ(top(10, 20), 255);
    EXPECT_EQ(top(40, 20), 255);
    for (const int x : {11, 25, 39})
        EXPECT_EQ(top(x, 20), 254) << x;
    // The body's rounding is half a level lower: 0.6 x 255 = 153 there, 153 in a cap.
    EXPECT_EQ(top(25, 22), 152);
    EXPECT_EQ(top(8, 20), level(0.6));
    // The capsule: backward half disc, body, forward half disc.
    EXPECT_EQ(top(5, 20), 0);
    EXPECT_GT(top(6, 20), 0);
    EXPECT_GT(top(44, 20), 0);
    EXPECT_EQ(top(45, 20), 0);
    EXPECT_EQ(r, (OktRect{15, 5, 26, 46}));
}

TEST_F(GrowthDrawing, SolidStrokeIsFullInsideItsOnePixelRim)
{
    // Radius 3 solid draws as 3.5: full up to 2.5 pixels out, a ramp beyond.
    OktRect r{};
    ASSERT_TRUE(growth_draw_branch(at(10, 30), at(40, 30), fixed(3), fixed(3), &r, true, 0));
    ASSERT_TRUE(growth_end_stroke(&r, true, 0));
    for (const int dy : {0, 1, 2})
        EXPECT_EQ(pixels_[size_t(30 + dy) * kSide + 25], 0xFF000000u) << dy; // the primary colour, full
    // 3 pixels out: coverage 0.5 / 3.5 of a ramp 1 / 3.5 wide, one half.
    EXPECT_EQ(top(25, 33), 127);
    EXPECT_EQ(top(25, 34), 0);
}

TEST_F(GrowthDrawing, RadiiUnderAHalfDrawAsAHalfAndSolidGrowsByAHalf)
{
    const std::vector<int> half = drawn([] {
        OktRect r{};
        EXPECT_TRUE(coverage_half_disc(at(5, 5), fixed(0.5), at(0, 1), &r, false, 0));
    });
    for (const double small : {0.0, 0.1, -2.0}) {
        EXPECT_EQ(drawn([&] {
                      OktRect r{};
                      EXPECT_TRUE(coverage_half_disc(at(5, 5), fixed(small), at(0, 1), &r, false, 0));
                  }),
                  half)
            << small;
    }
    OktRect small{}, solid{}, grown{};
    ASSERT_TRUE(growth_segment_bounds(at(5, 5), at(5, 5), fixed(0.2), fixed(0.2), &small, false));
    EXPECT_EQ(small, (OktRect{4, 4, 6, 6}));
    ASSERT_TRUE(growth_segment_bounds(at(20, 20), at(30, 20), fixed(2), fixed(1), &solid, true));
    ASSERT_TRUE(growth_segment_bounds(at(20, 20), at(30, 20), fixed(2.5), fixed(1.5), &grown, false));
    EXPECT_EQ(solid, grown);
    EXPECT_EQ(solid, (OktRect{17, 17, 23, 32}));
}

TEST_F(GrowthDrawing, ATurnHasNoGapOutsideAndBodiesMeetOnTheMitre)
{
    // Right along y = 30 to (30, 30), then down to (30, 50), radius 4.
    const FixedPoint p0 = at(10, 30), p1 = at(30, 30), p2 = at(30, 50);
    const int32_t r4 = fixed(4);
    const std::vector<int> chain = drawn([&] {
        OktRect r{};
        EXPECT_TRUE(growth_draw_branch(p0, p1, r4, r4, &r, false, 0));
        EXPECT_TRUE(growth_draw_branch(p1, p2, r4, r4, &r, false, 0));
        EXPECT_TRUE(growth_end_stroke(&r, false, 0));
    });
    // The outer corner (x >= 30, y <= 30) is the round join: every pixel
    // nearer than 4 has the disc's value.
    for (int y = 26; y <= 30; ++y)
        for (int x = 30; x <= 34; ++x) {
            const double d = std::hypot(x - 30, y - 30);
            if (d < 4) {
                EXPECT_NEAR(chain[size_t(y) * kSide + size_t(x)], level(1 - d / 4), 1) << x << ", " << y;
            }
        }
    // The bodies alone, cut as the chain cuts them: the first ends on the
    // mitre line x + y = 60, the second starts there; no pixel off it is
    // drawn by both.
    const FixedPoint mitre = at(1, 1);
    const std::vector<int> first = drawn([&] {
        OktRect r{};
        EXPECT_TRUE(coverage_segment_body(p0, p1, at(1, 0), mitre, r4, r4, &r, false, 0));
    });
    const std::vector<int> second = drawn([&] {
        OktRect r{};
        EXPECT_TRUE(coverage_segment_body(p1, p2, mitre, at(0, 1), r4, r4, &r, false, 0));
    });
    int shared_off_the_line = 0, on_the_line = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const size_t i = size_t(y) * kSide + size_t(x);
            if (first[i] > 0 && second[i] > 0)
                (x + y == 60 ? on_the_line : shared_off_the_line)++;
            if (first[i] > 0) {
                EXPECT_LE(x + y, 60) << x << ", " << y;
            }
            if (second[i] > 0) {
                EXPECT_GE(x + y, 60) << x << ", " << y;
            }
        }
    EXPECT_EQ(shared_off_the_line, 0);
    EXPECT_GT(on_the_line, 0);
    // The inner corner (x < 30, y > 30) is the two bodies' alone.
    for (int y = 31; y < 34; ++y)
        for (int x = 27; x < 30; ++x) {
            const size_t i = size_t(y) * kSide + size_t(x);
            EXPECT_EQ(chain[i], std::max(first[i], second[i])) << x << ", " << y;
        }
}

TEST_F(GrowthDrawing, AStartDiscLargerThanItsSegmentShowsWhole)
{
    // A start radius of 10 over a segment of 2 ending at radius 1: the
    // disc's front half, ahead of the body, is drawn when the next segment comes.
    OktRect r{};
    ASSERT_TRUE(growth_draw_branch(at(30, 30), at(32, 30), fixed(10), fixed(1), &r, false, 0));
    ASSERT_TRUE(growth_draw_branch(at(32, 30), at(34, 30), fixed(1), fixed(1), &r, false, 0));
    ASSERT_TRUE(growth_end_stroke(&r, false, 0));
    EXPECT_EQ(top(38, 30), level(0.2));
    EXPECT_EQ(top(30, 22), level(0.2));
    EXPECT_EQ(top(30, 38), level(0.2));
    EXPECT_EQ(top(22, 30), level(0.2));
}

TEST_F(GrowthDrawing, APixelIsNeverMadeLighter)
{
    OktRect r{};
    ASSERT_TRUE(coverage_half_disc(at(20, 20), fixed(8), at(1, 0), &r, false, 0));
    const std::vector<int> once = tops();
    const std::vector<uint32_t> colours = pixels_;
    // A smaller disc over it is weaker everywhere: nothing changes.
    ASSERT_TRUE(coverage_half_disc(at(20, 20), fixed(4), at(1, 0), &r, false, 0));
    EXPECT_EQ(pixels_, colours);
    EXPECT_EQ(tops(), once);
}

TEST_F(GrowthDrawing, OutsideTheAreaNothingIsDrawnAndEdgesAreClipped)
{
    OktRect r{1, 2, 3, 4};
    EXPECT_FALSE(coverage_half_disc(at(-10, 10), fixed(4), at(-1, 0), &r, false, 0));
    EXPECT_FALSE(coverage_join_wedge(at(10, 80), fixed(4), at(0, 1), at(1, 0), &r, false, 0));
    EXPECT_FALSE(coverage_segment_body(at(-20, -20), at(-10, -10), at(1, 1), at(1, 1), fixed(3), fixed(3), &r,
                                       false, 0));
    EXPECT_FALSE(growth_segment_bounds(at(70, 10), at(80, 10), fixed(3), fixed(3), &r, false));
    EXPECT_EQ(r, (OktRect{1, 2, 3, 4})) << "a refused call leaves the rectangle";
    // A segment of length 0 draws nothing, and no chain starts with it.
    EXPECT_FALSE(growth_draw_branch(at(20, 20), at(20, 20), fixed(3), fixed(3), &r, false, 0));
    EXPECT_FALSE(growth_end_stroke(&r, false, 0));
    EXPECT_FALSE(
        coverage_segment_body(at(20, 20), at(20, 20), at(1, 0), at(1, 0), fixed(3), fixed(3), &r, false, 0));
    for (const uint32_t p : pixels_)
        ASSERT_EQ(p, 0x00FFFFFFu);
    // Across the corner: the rectangle is clipped, the part inside drawn.
    ASSERT_TRUE(coverage_half_disc(at(1, 1), fixed(4), at(std::sqrt(0.5), std::sqrt(0.5)), &r, false, 0));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(top(1, 1), 255);
}

class GrowthOnALayer : public GrowthDrawing {
  protected:
    void SetUp() override
    {
        GrowthDrawing::SetUp();
        layer_ = layer_new_image(40, 50, 0xFF336699u);
        ASSERT_NE(layer_, nullptr);
        ASSERT_TRUE(
            tile_grid_init(&layer_->second_plane, layer_, 50, 40, 0x00123456u, kElementPacked, 1, 0, 0));
    }
    void TearDown() override
    {
        growth_draw_end();
        picture_release(layer_);
        GrowthDrawing::TearDown();
    }
    uint32_t second(int16_t x, int16_t y)
    {
        uint32_t p = 0;
        EXPECT_TRUE(tile_grid_get_row(&layer_->second_plane, y, x, 1, &p));
        return p;
    }

    FloaterRecord* layer_ = nullptr;
};

TEST_F(GrowthOnALayer, TheSecondPlanesTopByteTakesTheFalloff)
{
    current_variant.profile = kProfileCusp;
    ASSERT_TRUE(growth_target_plane(nullptr, layer_, 1, 0));
    OktRect r{};
    ASSERT_TRUE(coverage_half_disc(at(20, 20), fixed(4), at(1, 0), &r, false, 0));
    // Coverage 0.5 through 255 t^2; the centre is entry 4096; colour bytes stay.
    EXPECT_EQ(second(22, 20), 0x40123456u);
    EXPECT_EQ(second(20, 20), 0xFF123456u);
    EXPECT_EQ(second(19, 20), 0x00123456u);
    uint32_t colour = 0;
    ASSERT_TRUE(tile_grid_get_row(&layer_->color_plane, 20, 22, 1, &colour));
    EXPECT_EQ(colour, 0xFF336699u) << "the colour plane is not drawn";
    // Without a table (Linear), the linear rule.
    current_variant.profile = kProfileLinear;
    ASSERT_TRUE(growth_target_plane(nullptr, layer_, 1, 0));
    ASSERT_TRUE(coverage_half_disc(at(20, 30), fixed(4), at(1, 0), &r, false, 0));
    EXPECT_EQ(second(22, 30), 0x80123456u);
    // Solid: full inside the rim whatever the table.
    ASSERT_TRUE(coverage_half_disc(at(40, 30), fixed(3), at(1, 0), &r, true, 0));
    EXPECT_EQ(second(41, 30), 0xFF123456u);
}

TEST_F(GrowthOnALayer, ARowThatCannotBeHadBindsNothing)
{
    OktSetMemoryBudget(OktLiveBytes() + 16);
    EXPECT_FALSE(growth_target_plane(nullptr, layer_, 1, 0));
    OktSetMemoryBudget(0);
    // Still bound to the array drawing of SetUp.
    OktRect r{};
    ASSERT_TRUE(coverage_half_disc(at(10, 10), fixed(4), at(1, 0), &r, false, 0));
    EXPECT_EQ(top(10, 10), 255);
    // Once ended, a layer binding draws no more.
    ASSERT_TRUE(growth_target_plane(nullptr, layer_, 1, 0));
    growth_draw_end();
    EXPECT_FALSE(coverage_half_disc(at(20, 20), fixed(4), at(1, 0), &r, false, 0));
    EXPECT_EQ(second(20, 20), 0x00123456u);
}

} // namespace
} // namespace growth_drawing_test
