/*
 * Checks an airbrush that projects a tilted cone of spray from a nozzle above the paper onto a
 * tiled layer. Some tests drive the engine with whole strokes or a single PaintProjection call and
 * compare the pixels painted with a disc, a gradient entry or a ray-by-ray calculation. Others
 * call the helpers beneath it directly: the bounds, the profile weights and the kernel that blends
 * one area of a tile. The engine tests share current_variant, stroke_mask_mode and the AVX2
 * switch, so settings must be in place before the paint call that is to see them. SetUp has
 * already begun the stroke when a test body runs.
 */
#include "brush/projection_airbrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "brush/spatter_brush_rows.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "tests/brush/engine_helpers_fixture.h"
#include "tests/brush/spatter_brush_rows_fixture.h"
#include "tests/brush/spray_engine_fixture.h"
#include "tests/support/same_pixels.h"

namespace {

// The pixels whose corner lies strictly within `radius` of (cx, cy).
std::vector<int32_t> lattice_disc(int32_t cx, int32_t cy, double radius, int32_t width)
{
    // Indices come out row by row in ascending order, so the result can be compared directly with
    // painted(). Nothing is clipped, so the disc must lie wholly on the canvas. Squared distances
    // between lattice points are whole numbers, while the squared radii used here (30.25, 12.25,
    // 7.5625) are not, so no pixel sits on the rim where float rounding could tip it in or out.
    std::vector<int32_t> at;
    // Rounding up keeps the search box at least as large as the disc: radius 5.5 searches 6 pixels
    // each way, and the distance test then drops (4, 4), as 32 is not below 30.25, but keeps (5,
    // 2) at 29.
    const auto reach = int32_t(std::ceil(radius));
    for (int32_t y = cy - reach; y <= cy + reach; ++y)
        for (int32_t x = cx - reach; x <= cx + reach; ++x)
            if (double((x - cx) * (x - cx) + (y - cy) * (y - cy)) < radius * radius)
                at.push_back(y * width + x);
    return at;
}

// Gives each test an engine with a stroke already begun and a variant whose spread makes a round,
// easily predicted footprint.
class ProjectionAirbrushTest : public SprayEngineTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below use the context and document it
        // holds.
        SprayEngineTest::SetUp();
        // Height 10 over the paper, tan(spread) = 0.55: a circle of radius 5.5.
        current_variant.spread = std::atan(0.55f);
        brush_ = std::make_unique<CPureAirbrush>(int16_t(4), context_);
        // Tests change current_variant after this call and expect the change to count, so the
        // engine has to read the spread and the animators while rendering and not only here.
        brush_->BeginStroke(document_, document_, nullptr);
    }
    void TearDown() override
    {
        // The engine was built on context_ and given document_, so it is destroyed before the base
        // fixture takes its own state down.
        brush_.reset();
        SprayEngineTest::TearDown();
    }
    // Sends a first point, which has no predecessor and paints nothing, and then the segment from
    // a to b. With the short segments used here the paint lands once, at a, so expected discs are
    // centred on a and not on b.
    void stroke(const TestCursor& a, const TestCursor& b)
    {
        brush_->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
        brush_->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    }

    std::unique_ptr<CPureAirbrush> brush_;
};

TEST_F(ProjectionAirbrushTest, TiltZeroPaintsACircleOfHeightTimesTanSpread)
{
    const TestCursor a(50, 50), b(120, 90);
    stroke(a, b);
    EXPECT_EQ(painted(), lattice_disc(50, 50, 5.5, kWidth));
    // The centre and a pixel 5 out, just inside the 5.5 rim, must both be solid white: the profile
    // has no falloff toward the edge.
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFFFu); // Trapezoid: full opacity everywhere
    EXPECT_EQ(pixel(45, 50), 0xFFFFFFFFu);
}

TEST_F(ProjectionAirbrushTest, ATiltedConePaintsExactlyThePixelsItsRaysReach)
{
    // The tile walk, the per-row spans and the tile seams at x = 240 and
    // y = 240 must neither drop nor add a pixel the per-pixel rule gives.
    const ProjectionNozzle nozzle{236.5f, 231.25f, 30.0f};
    const SprayVector axis = spray_nozzle_direction(0.7f, 0.6f, false);
    current_variant.profile = kProfileCubic;
    brush_->projection_color = 0x00FFFFFF;
    brush_->PaintProjection(document_, nozzle, axis, 0.45f, 1.0f);
    // The expected set is built from the same nozzle, axis and spread as the paint call, but
    // visits the whole canvas without tiles, spans or bounds. The cone takes the cosine of the
    // spread, not the angle.
    ProjectionRow row = projection_cone(nozzle.height, axis, std::cos(0.45f));
    row.x = nozzle.x;
    row.opacity = 1.0f;
    row.profile = kProfileCubic;
    std::vector<int32_t> expected;
    for (int32_t y = 0; y < kHeight; ++y) {
        row.ry = float(y) - nozzle.y;
        for (int32_t x = 0; x < kWidth; ++x) {
            // Coverage alone does not make a pixel count as painted: white over black must also
            // round to at least 1. A coverage of 128 gives 255 * 128 + 32768 = 65408, which shifts
            // to 0, while 129 gives 65663, which shifts to 1.
            const int32_t c = coverage_of_value(projection_value_at(row, x));
            if ((255 * c + 0x8000) >> 16 != 0)
                expected.push_back(y * kWidth + x);
        }
    }
    // Guards against a match between two empty or tiny sets, which would prove nothing.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(painted(), expected);
}

struct FusedCase {
    const char* name;
    // In layer coordinates, as x, y and height over the paper.
    ProjectionNozzle nozzle;
    float tilt, bearing, spread; // radians
    int32_t profile;
    int32_t mask_mode;
};

class ProjectionFused : public ProjectionAirbrushTest, public ::testing::WithParamInterface<FusedCase> {
  protected:
    void TearDown() override
    {
        // Puts the shared switch back for later tests. An ASSERT that returns from the test early
        // can leave it off, so this cannot be left to the test body.
        set_kernels_allow_avx2(true);
        ProjectionAirbrushTest::TearDown();
    }

    // `pixels` (the whole canvas) with `cone` (its column the nozzle's, layer
    // coordinates) laid by the per-pixel rule: each pixel's ray worked out in
    // its tile's coordinates, as the tile walk works it out, its coverage
    // blended by blend_coverage_plain.
    static std::vector<uint32_t> PerPixel(std::vector<uint32_t> pixels, const ProjectionRow& cone,
                                          float nozzle_y, uint32_t colour, int32_t mask_mode)
    {
        // A working copy: x and ry are rewritten per tile and per row, while cone keeps the layer
        // position that each tile's offset is taken from.
        ProjectionRow row = cone;
        for (int32_t y = 0; y < kHeight; ++y) {
            // Integer division rounds down to the tile's first row. With a side of 240 and the
            // nozzle at y = 231.25, row 250 has top 240, and ry becomes 10 - (-8.75) = 18.75.
            const int32_t top = y / kTileSide * kTileSide;
            // Mathematically this equals y - nozzle_y, but float subtraction rounds. Shortening it
            // could change the last bit of a ray, and with it a coverage, and break the exact
            // comparison.
            row.ry = float(y - top) - (nozzle_y - float(top));
            for (int32_t x = 0; x < kWidth; ++x) {
                const int32_t left = x / kTileSide * kTileSide;
                row.x = cone.x - float(left);
                const int32_t coverage = coverage_of_value(projection_value_at(row, x - left));
                uint32_t& pixel = pixels[size_t(y) * kWidth + size_t(x)];
                if (coverage != 0)
                    pixel = blend_coverage_plain(colour, pixel, coverage, mask_mode);
            }
        }
        return pixels;
    }
};

TEST_P(ProjectionFused, PaintsWhatThePerPixelRuleGives)
{
    // Through the tile walk, on random pixels: the fused kernel (portable and
    // AVX2) across tile seams, at the end of a tile's memory and clipped by
    // the layer's edges, against every pixel of the canvas.
    const FusedCase& c = GetParam();
    // The fixed seed gives the same background on each run, so a failing case can be repeated.
    std::mt19937 engine(5);
    std::vector<uint32_t> background(size_t(kWidth) * kHeight);
    for (uint32_t& pixel : background)
        pixel = uint32_t(engine());
    current_variant.profile = c.profile;
    stroke_mask_mode = c.mask_mode;
    brush_->projection_color = 0x00C08040;
    const SprayVector axis = spray_nozzle_direction(c.tilt, c.bearing, false);
    // Position, opacity and profile are filled in by hand below and must agree with what
    // PaintProjection receives, including the 0.8 opacity.
    ProjectionRow cone = projection_cone(c.nozzle.height, axis, std::cos(c.spread));
    cone.x = c.nozzle.x;
    cone.opacity = 0.8f;
    cone.profile = c.profile;
    const std::vector<uint32_t> expected =
        PerPixel(background, cone, c.nozzle.y, brush_->projection_color, c.mask_mode);
    // The cone must change something, or a kernel that painted nothing would pass.
    ASSERT_NE(expected, background);
    for (const bool avx2 : {false, true}) {
        // The whole background is laid again for each pass, because the portable pass has already
        // painted over it and a second blend would not match.
        for (int16_t y = 0; y < kHeight; ++y)
            ASSERT_TRUE(
                tile_grid_put_row(&document_->color_plane, y, 0, kWidth, &background[size_t(y) * kWidth]));
        set_kernels_allow_avx2(avx2);
        brush_->PaintProjection(document_, c.nozzle, axis, c.spread, 0.8f);
        EXPECT_TRUE(same_pixels(canvas(), expected, kWidth)) << (avx2 ? "vector" : "portable");
    }
}

// The positions are chosen around the seams. The tiny cone, for example, has radius 3 * tan(0.6),
// about 2.05, around (239.6, 239.3), so it crosses 240 on both axes and touches four tiles with
// only a few pixels in each. GoogleTest needs the names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectionFused,
    ::testing::Values(
        FusedCase{"TinyOnATileCorner", {239.6f, 239.3f, 3.0f}, 0.0f, 0.0f, 0.6f, kProfileCubic, 1},
        FusedCase{"NarrowAtTheEndOfATile", {236.7f, 237.4f, 5.0f}, 0.3f, 2.0f, 0.5f, 1, 2},
        FusedCase{"MediumAcrossASeam", {470.2f, 235.5f, 16.0f}, 0.5f, 1.0f, 0.5f, kProfileCubic, 1},
        FusedCase{"TiltedAcrossFourTiles", {236.5f, 231.25f, 30.0f}, 0.7f, 0.6f, 0.45f, 4, 3},
        FusedCase{"ClippedByTheFarEdges", {695.0f, 596.0f, 25.0f}, 0.0f, 0.0f, 0.7f, 5, 1},
        FusedCase{"ClippedByTheOrigin", {3.0f, 2.0f, 12.0f}, 0.6f, 3.5f, 0.5f, kProfileTrapezoid, 1}),
    [](const ::testing::TestParamInfo<FusedCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(ProjectionAirbrushTest, GradientsRunAcrossTheConeAlongItsFrame)
{
    // A gradation of 4,097 colours equal to their ramp positions, so a pixel
    // shows the entry sampled: 0.5 + dot(r, A) / |r| for Gradient and
    // 0.5 + dot(r, B) / |r| for GradientRepeat, with A and B sin(spread)
    // along x and y at tilt 0 (|r| = sqrt(125) five pixels out, sin(spread) =
    // 0.55 / sqrt(1.3025)).
    ASSERT_TRUE(choose_ramp_gradation());
    // The entry is the sampled position times 4096 with the fraction dropped.
    struct Case {
        int16_t source;
        int16_t x, y;
        uint32_t entry;
    };
    // For (55, 50) the offset along x is 5, so the position is 0.5 + 5 / 11.18 * 0.4819 = 0.7155,
    // and times 4096 that is 2930.8, entry 2930. Moving only across the gradient, as at (50, 54),
    // stays at the middle entry 2048. The pixel (53, 46) is off centre on both axes, so the two
    // sources must give different entries there.
    const Case cases[] = {
        {kBrushSourceGradient, 50, 50, 2048},       {kBrushSourceGradient, 55, 50, 2930},
        {kBrushSourceGradient, 45, 50, 1165},       {kBrushSourceGradient, 53, 46, 2577},
        {kBrushSourceGradient, 50, 54, 2048},       {kBrushSourceGradientRepeat, 50, 55, 2930},
        {kBrushSourceGradientRepeat, 50, 45, 1165}, {kBrushSourceGradientRepeat, 53, 46, 1341},
        {kBrushSourceGradientRepeat, 54, 50, 2048}};
    for (const Case& c : cases) {
        // Without this, the circle of the previous case would still be there and painted() could
        // not show that this case painted its own.
        clear_canvas();
        current_variant.brush_source = c.source;
        brush_->PaintProjection(document_, {50, 50, 10}, {0, 0, -1}, current_variant.spread, 1.0f);
        EXPECT_EQ(pixel(c.x, c.y), kCanvasBlack | c.entry) << c.source << " at " << c.x << ", " << c.y;
        EXPECT_EQ(painted(), lattice_disc(50, 50, 5.5, kWidth)) << c.source;
    }
}

TEST_F(ProjectionAirbrushTest, EachSpreadPaintsItsOwnCircle)
{
    // One engine, the spread changed between projections (and back).
    const float spreads[] = {std::atan(0.35f), std::atan(0.55f), std::atan(0.35f)};
    const double radii[] = {3.5, 5.5, 3.5};
    brush_->projection_color = 0x00FFFFFF;
    for (int i = 0; i < 3; ++i) {
        clear_canvas();
        brush_->PaintProjection(document_, {50, 50, 10}, {0, 0, -1}, spreads[i], 1.0f);
        EXPECT_EQ(painted(), lattice_disc(50, 50, radii[i], kWidth)) << i;
    }
}

TEST_F(ProjectionAirbrushTest, TheFirstPointPaintsNothing)
{
    const TestCursor a(50, 50);
    brush_->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, ReturnsTheCircleBoundsAsItsArea)
{
    const IntRect area =
        brush_->PaintProjection(document_, {50, 50, 10}, {0, 0, -1}, current_variant.spread, 1.0f);
    // The right and bottom edges are exclusive: the circle covers columns 45 to 55, so right is
    // 56.
    EXPECT_EQ(area.left, 45);
    EXPECT_EQ(area.top, 45);
    EXPECT_EQ(area.right, 56);
    EXPECT_EQ(area.bottom, 56);
}

TEST_F(ProjectionAirbrushTest, NoSpreadPaintsNothing)
{
    // The stroke began with a wide spread, so an empty canvas also shows that the value set here
    // is the one used.
    current_variant.spread = 0.0f;
    const TestCursor a(50, 50), b(60, 50);
    stroke(a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, AConeReachingTheHorizonPaintsNothing)
{
    // Tilt 0.8 of a quarter turn (72 degrees) plus a spread of 0.5 rad passes 90 degrees.
    current_variant.spread = 0.5f;
    // Pressure is the third argument and the tilt the fourth. Pressure is full, so a lack of it
    // cannot be what leaves the canvas empty.
    const TestCursor a(300, 300, 1.0f, 0.8f), b(310, 300, 1.0f, 0.8f);
    stroke(a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, PressureSetsTheOpacityWhenTheOpacityFollowsIt)
{
    current_variant.opacity_animator = kExpressionPressure;
    const TestCursor a(50, 50, 0.5f), b(60, 50, 0.5f);
    stroke(a, b);
    // Half of 255 is 127.5, which rounds up to 0x80 in each colour channel over black.
    EXPECT_EQ(pixel(50, 50), 0xFF808080u);
}

struct HeightCase {
    const char* name;
    float pressure;
    bool invert;
    double radius; // of the painted circle
};

class ProjectionHeight : public ProjectionAirbrushTest, public ::testing::WithParamInterface<HeightCase> {};

// Pressure scales the nozzle height and so the radius: with a smallest fraction of 0.5, no
// pressure gives height 5 and radius 5 * 0.55 = 2.75. The invert flag swaps the two ends.
TEST_P(ProjectionHeight, PressureSetsTheNozzleHeightWhenTheSizeFollowsIt)
{
    current_variant.radius_animator = kExpressionPressure;
    current_variant.min_radius_fraction = 0.5f;
    if (GetParam().invert)
        current_variant.behavior_flags |= kBehaviorSizeInvert;
    // Both points carry the same pressure, so the expected radius does not depend on which end of
    // the segment supplies it.
    const TestCursor a(50, 50, GetParam().pressure), b(60, 50, GetParam().pressure);
    stroke(a, b);
    EXPECT_EQ(painted(), lattice_disc(50, 50, GetParam().radius, kWidth));
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionHeight,
                         ::testing::Values(HeightCase{"FullPressure", 1.0f, false, 5.5},
                                           HeightCase{"NoPressureIsTheSmallestHeight", 0.0f, false, 2.75},
                                           HeightCase{"InvertedFullPressure", 1.0f, true, 2.75},
                                           HeightCase{"InvertedNoPressure", 0.0f, true, 5.5}),
                         [](const ::testing::TestParamInfo<HeightCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

struct ConeCase {
    const char* name;
    float tilt, bearing, spread; // radians
};

// Needs no engine or canvas, since the bounds are plain geometry.
class ProjectionBounds : public ::testing::TestWithParam<ConeCase> {};

TEST_P(ProjectionBounds, EncloseEveryPixelTheConeReachesAndNoMore)
{
    // The fractional position, negative in y, exercises rounding on both sides of zero.
    const ProjectionNozzle nozzle{0.3f, -0.6f, 20.0f};
    const SprayVector axis = spray_nozzle_direction(GetParam().tilt, GetParam().bearing, false);
    const float cos_a = std::cos(GetParam().spread);
    IntRect rect;
    ASSERT_TRUE(projection_bounds(nozzle, axis, cos_a, &rect));
    ProjectionRow row = projection_cone(nozzle.height, axis, cos_a);
    row.x = nozzle.x;
    row.opacity = 1.0f;
    // The limits start crossed over, so the first pixel found sets them and a cone that reaches
    // none fails the ASSERT_LT below.
    int32_t left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    // The window must exceed the farthest reach in the table, or the scan would cut the cone
    // short. That is the nearly flat case: 20 * tan(1.0 + 0.2), about 51 pixels.
    for (int32_t y = -300; y <= 300; ++y) {
        row.ry = float(y) - nozzle.y;
        for (int32_t x = -300; x <= 300; ++x)
            if (projection_value_at(row, x) > 0.0f) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    ASSERT_LT(left, right);
    // The rectangle may not lose a covered pixel, and each side may be at most one pixel too
    // generous.
    EXPECT_LE(rect.left, left);
    EXPECT_GE(rect.right, right);
    EXPECT_LE(rect.top, top);
    EXPECT_GE(rect.bottom, bottom);
    EXPECT_LE(left - rect.left, 1);
    EXPECT_LE(rect.right - right, 1);
    EXPECT_LE(top - rect.top, 1);
    EXPECT_LE(rect.bottom - bottom, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionBounds,
                         ::testing::Values(ConeCase{"Upright", 0.0f, 0.0f, 0.4f},
                                           ConeCase{"TiltedAlongX", 0.5f, 0.0f, 0.4f},
                                           ConeCase{"TiltedDiagonally", 0.6f, 0.8f, 0.3f},
                                           ConeCase{"NearlyFlat", 1.0f, 2.5f, 0.2f}),
                         [](const ::testing::TestParamInfo<ConeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(ProjectionBounds, ConesReachingTheHorizonHaveNone)
{
    IntRect rect;
    const ProjectionNozzle nozzle{0, 0, 20};
    // Tilt plus spread is 1.7 rad, past a quarter turn of about 1.571, so some rays never meet the
    // paper and no finite rectangle exists. The second call has an upright cone but no height,
    // which leaves no area either.
    EXPECT_FALSE(projection_bounds(nozzle, spray_nozzle_direction(1.2f, 0.0f, false), std::cos(0.5f), &rect));
    EXPECT_FALSE(
        projection_bounds({0, 0, 0}, spray_nozzle_direction(0.0f, 0.0f, false), std::cos(0.5f), &rect));
}

struct WeightCase {
    const char* name;
    int32_t profile;
    float weight; // at t = 0.5
};

class ProjectionWeight : public ::testing::TestWithParam<WeightCase> {};

TEST_P(ProjectionWeight, FollowsTheProfileHalfwayToTheAxis)
{
    // One sample per profile catches a mixed-up number only where the weights differ: cubic and
    // linear both give 0.5 at this point, and cusp and watercolour both give 0.25.
    EXPECT_FLOAT_EQ(projection_weight(GetParam().profile, 0.5f), GetParam().weight);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionWeight,
                         ::testing::Values(WeightCase{"Cusp", 1, 0.25f}, WeightCase{"Cubic", 2, 0.5f},
                                           WeightCase{"Linear", 3, 0.5f}, WeightCase{"Rounded", 4, 0.75f},
                                           WeightCase{"WaterColor", 5, 0.25f},
                                           WeightCase{"Trapezoid", 6, 1.0f},
                                           WeightCase{"UnknownIsLinear", 0, 0.5f}),
                         [](const ::testing::TestParamInfo<WeightCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- The fused kernel: coverage and blend in one pass into a tile

TEST(ProjectionArea, EqualsItsRowsOfCoverageThenBlend)
{
    // projection_blend_area, portable and AVX2, against each row's span
    // through projection_coverage_row and blend_plain_row, and against the
    // per-pixel rule over the whole rectangle (the vector form tests pixels
    // off the span, so no span may drop a pixel the rule covers). Cones of
    // every size (areas a few pixels wide take other vector paths than wide
    // ones), upright and tilted toward the horizon, every profile and mask
    // mode, on random pixels; areas reach the tile's last row and column,
    // where the vector form may not read past the tile's memory.
    static constexpr int32_t kSide = RandomDropTile::kSide;
    RandomDropTile random(23);
    std::vector<uint32_t>& tile = random.pixels;
    int32_t painted = 0, at_the_end = 0, narrow = 0, wide = 0;
    for (int trial = 0; trial < 600; ++trial) {
        // All three heights are drawn on each trial though one is used, so every trial takes the
        // same number of draws here. Adding or reordering draws changes the later trials and the
        // counts checked at the end.
        const float heights[] = {0.5f + random.Unit() * 6.0f, 6.0f + random.Unit() * 20.0f,
                                 20.0f + random.Unit() * 150.0f};
        const float spread = 0.05f + random.Unit() * 0.9f;
        // The limit keeps tilt plus spread below 1.55 rad, just short of the horizon at about
        // 1.571. Sharing trial % 3 with the height pick means that the upright cones are those
        // from the lowest range.
        const float tilt = trial % 3 == 0 ? 0.0f : random.Unit() * (1.55f - spread);
        const SprayVector axis = spray_nozzle_direction(tilt, random.Unit() * 6.28f, false);
        const bool corner = trial % 5 == 0;
        // A fifth of the trials sit close to the tile's last corner. The rest may have the nozzle
        // up to 10 pixels outside the tile, so that areas get clipped on any side.
        const float nozzle_x = corner ? 236.0f + random.Unit() * 3.0f : random.Unit() * 260.0f - 10.0f;
        const float nozzle_y = corner ? 236.0f + random.Unit() * 3.0f : random.Unit() * 260.0f - 10.0f;
        const ProjectionNozzle nozzle{nozzle_x, nozzle_y, heights[trial % 3]};
        ProjectionArea area;
        // A reference, so the lines below fill in the area that is handed to the kernel.
        ProjectionRow& cone = area.cone;
        cone = projection_cone(nozzle.height, axis, std::cos(spread));
        cone.x = nozzle.x;
        cone.opacity = random.Unit();
        // Runs from 1 to 7, one past the last profile in the weight table. As 7 and 3 share no
        // factor, each profile meets each mask mode within 21 trials.
        cone.profile = 1 + trial % 7;
        area.y = nozzle.y;
        area.conic = projection_conic(cone);
        area.colour = random.Word();
        IntRect rect;
        if (!projection_bounds(nozzle, axis, cone.cos_a, &rect))
            continue;
        // Clamping both ends to the tile turns a cone wholly outside it into an empty range, which
        // is skipped below.
        area.left = std::clamp(rect.left, 0, kSide);
        area.top = std::clamp(rect.top, 0, kSide);
        area.right = std::clamp(rect.right, 0, kSide);
        area.bottom = std::clamp(rect.bottom, 0, kSide);
        if (area.left >= area.right || area.top >= area.bottom)
            continue;
        const int32_t mask_mode = 1 + trial % 3;

        // Two references start from the same pixels: rows blends only inside each row's span,
        // whole asks every pixel of the rectangle.
        std::vector<uint32_t> rows = tile, whole = tile;
        ProjectionRow row = cone;
        for (int32_t j = area.top; j < area.bottom; ++j) {
            row.ry = float(j) - area.y;
            // The span is half open, and first == end means that the row has nothing to paint.
            int32_t first = 0, end = 0;
            projection_row_span(area.conic, row.x, row.ry, area.left, area.right, &first, &end);
            if (first < end) {
                std::vector<int32_t> coverage(size_t(end - first));
                projection_coverage_row_portable(row, first, end - first, coverage.data());
                blend_plain_row_portable(rows.data() + j * kSide + first, coverage.data(), end - first,
                                         area.colour, nullptr, mask_mode);
            }
            for (int32_t i = area.left; i < area.right; ++i) {
                const int32_t coverage = coverage_of_value(projection_value_at(row, i));
                uint32_t& pixel = whole[size_t(j * kSide + i)];
                if (coverage != 0)
                    pixel = blend_coverage_plain(area.colour, pixel, coverage, mask_mode);
            }
        }
        // The references have to agree before the kernel is judged by them. A difference here
        // points to the span calculation, not to the fused kernel.
        ASSERT_EQ(whole, rows) << "trial " << trial;
        ASSERT_TRUE(both_forms_paint(
            tile, rows, [&](uint32_t* pixels) { projection_blend_area(area, pixels, mask_mode); }))
            << "trial " << trial << " width " << area.right - area.left;
        // A trial can leave the tile unchanged, for instance at very low opacity, and then it must
        // not count as evidence.
        if (rows == tile)
            continue;
        ++painted;
        // Counts areas on the last row that end within 8 pixels of the row's end. An AVX2 register
        // holds eight 32-bit pixels, so a full load starting at the right edge would run past the
        // tile's memory.
        at_the_end += area.bottom == kSide && area.right + 8 > kSide;
        narrow += area.right - area.left <= 8;
        wide += area.right - area.left > 24;
        // The next trial paints over this result, so the kernel also meets pixels that earlier
        // blends produced.
        tile = rows;
    }
    // The trials paint, small and wide areas alike, and some at the end of the tile's memory.
    EXPECT_GT(painted, 300);
    // These floors fail the test if a new seed or range stops producing the narrow, wide or
    // end-of-memory areas it exists to cover.
    EXPECT_GT(narrow, 40);
    EXPECT_GT(wide, 100);
    EXPECT_GT(at_the_end, 10);
}

} // namespace
