/*
 * Tests the spray brushes from the arithmetic up: drop counts, profile weights and nozzle vectors
 * first, then the row and area kernels in portable and AVX2 form, then single drops and whole
 * strokes on a canvas. The stroke tests mostly get a brush from engine(), which begins its stroke,
 * feed it cursors through RenderSegment or Spray and read the pixels back. Brush settings, pass
 * flags and the vector switch are globals that must be set before the call that reads them. Where
 * drops fall at random, a test either replays the generator from a known seed or checks limits
 * that hold for any draw.
 */
#include "brush/spatter_brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "brush/spatter_brush_rows.h"
#include "raster/vector_switch.h"
#include "tests/brush/spatter_brush_rows_fixture.h"
#include "tests/brush/spray_engine_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Copies level into the three colour bytes and keeps the canvas's top byte: grey(128) ends in
// 808080. level must be 0 to 255, since a larger one would carry into the next byte.
uint32_t grey(int32_t level)
{
    return kCanvasBlack | uint32_t(level) * 0x010101u;
}

// ---- The spray's arithmetic

struct DropCountCase {
    const char* name;
    float q, flow;
    int32_t drops;
};

// The count is q held to 0..1 times flow held to 0..1200, rounded to the nearest whole drop.
// HalfFlow gives 0.5 x 3 = 1.5, a tie that goes up to 2, while 2.5 goes down to 2, the even
// neighbour in both cases.
class SprayDropCount : public ::testing::TestWithParam<DropCountCase> {};

TEST_P(SprayDropCount, RoundsTiesToEvenWithinTheFlowRange)
{
    EXPECT_EQ(spray_drop_count(GetParam().q, GetParam().flow), GetParam().drops);
}

// NaN fails ordinary comparisons, so it can slip through a clamp, and converting it to an integer
// is undefined. The tables below try it both as spray input and as a drop position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Table, SprayDropCount,
                         ::testing::Values(DropCountCase{"TwoAndAHalfIsTwo", 1.0f, 2.5f, 2},
                                           DropCountCase{"ThreeAndAHalfIsFour", 1.0f, 3.5f, 4},
                                           DropCountCase{"HalfFlow", 0.5f, 3.0f, 2},
                                           DropCountCase{"BelowAHalfIsNone", 0.2f, 2.0f, 0},
                                           DropCountCase{"HugeFlowIsCapped", 1.0f, 1e30f, 1200},
                                           DropCountCase{"InfiniteFlowIsCapped", 1.0f,
                                                         std::numeric_limits<float>::infinity(), 1200},
                                           DropCountCase{"NegativeFlowIsNone", 1.0f, -40.0f, 0},
                                           DropCountCase{"NaNFlowIsNone", 1.0f, kNaN, 0},
                                           DropCountCase{"NaNExpressionIsNone", kNaN, 10.0f, 0},
                                           DropCountCase{"ExpressionAboveOneIsOne", 3.0f, 10.0f, 10}),
                         [](const ::testing::TestParamInfo<DropCountCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

struct SpatterWeightCase {
    const char* name;
    int32_t profile;
    float weight; // at s = 0.5
};

class SprayDropWeight : public ::testing::TestWithParam<SpatterWeightCase> {};

TEST_P(SprayDropWeight, FollowsTheProfileAtHalfTheRadius)
{
    // The function takes s squared, so half the radius is passed as 0.25. The cubic gives 1 - 3 x
    // 0.25 + 2 x 0.125 = 0.5, the cusp (1 - 0.5) squared = 0.25 and the rounded profile 1 - 0.25 =
    // 0.75.
    EXPECT_FLOAT_EQ(spray_drop_weight(GetParam().profile, 0.25f), GetParam().weight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SprayDropWeight,
    ::testing::Values(SpatterWeightCase{"Cusp", 1, 0.25f}, SpatterWeightCase{"Cubic", 2, 0.5f},
                      SpatterWeightCase{"Linear", 3, 0.5f}, SpatterWeightCase{"Rounded", 4, 0.75f},
                      SpatterWeightCase{"WaterColor", 5, 0.25f}, SpatterWeightCase{"Trapezoid", 6, 1.0f},
                      SpatterWeightCase{"UnknownIsFull", 9, 1.0f}),
    [](const ::testing::TestParamInfo<SpatterWeightCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(SprayDropWeight, WaterColorIsClearOnTheAxisAndFullAtTheRim)
{
    EXPECT_NEAR(spray_drop_weight(kProfileWaterColor, 0.0001f), 0.0f, 1e-3f);
    EXPECT_NEAR(spray_drop_weight(kProfileWaterColor, 0.9999f), 1.0f, 1e-3f);
    // 0.0001 is s = 0.01, where the cusp has already fallen to 0.99 squared = 0.98; hence the
    // wider tolerance.
    EXPECT_NEAR(spray_drop_weight(kProfileCusp, 0.0001f), 1.0f, 0.03f);
}

TEST(SprayNozzle, PointsDownAtTiltZeroAndTowardTheBearingWhenTilted)
{
    // At tilt 0 the bearing, here 1.0, must have no effect. Down is -z.
    const SprayVector down = spray_nozzle_direction(0.0f, 1.0f, false);
    EXPECT_EQ(down.x, 0.0f);
    EXPECT_EQ(down.y, 0.0f);
    EXPECT_EQ(down.z, -1.0f);
    const SprayVector tilted = spray_nozzle_direction(kPi / 2, 0.0f, false);
    EXPECT_FLOAT_EQ(tilted.x, -1.0f);
    EXPECT_NEAR(tilted.z, 0.0f, 1e-6f);
    const SprayVector flipped = spray_nozzle_direction(0.3f, 0.7f, true);
    const SprayVector plain = spray_nozzle_direction(0.3f, 0.7f, false);
    // Flipping turns the nozzle half way round the vertical: x and y change sign exactly, and z
    // still aims at the paper.
    EXPECT_EQ(flipped.x, -plain.x);
    EXPECT_EQ(flipped.y, -plain.y);
    EXPECT_EQ(flipped.z, plain.z);
}

TEST(SprayNozzle, CrossFrameIsPerpendicularToTheAxis)
{
    SprayVector a, b;
    // Straight down is the awkward axis for building a frame, because a cross product with the
    // vertical vanishes there. The number is the length the vectors are to have.
    spray_cross_frame({0, 0, -1}, 2.0f, &a, &b);
    EXPECT_EQ(a.x, 2.0f);
    EXPECT_EQ(b.y, 2.0f);
    const SprayVector d = spray_nozzle_direction(0.6f, 1.1f, false);
    spray_cross_frame(d, 0.5f, &a, &b);
    EXPECT_NEAR(a.x * d.x + a.y * d.y + a.z * d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(b.x * d.x + b.y * d.y + b.z * d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(std::hypot(b.x, b.y, b.z), 0.5f, 1e-6f);
}

// ---- The row kernels: AVX2 equals the portable reference

class SprayRowKernels : public ::testing::Test {
  protected:
    // The switch is global, so it goes back on even when an ASSERT ends a test early.
    void TearDown() override { set_kernels_allow_avx2(true); }
};

TEST_F(SprayRowKernels, VectorFormsEqualThePortableOnRandomRows)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Kind and profile repeat every 7 trials, the mask mode every 3, and the colour source and
    // buffer length every 4. As 7, 3 and 4 share no factor, 84 trials go through every
    // combination, and 200 do so twice.
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t count = 1 + int32_t(engine() % 300);
        const int32_t first = int32_t(engine() % 240);
        DropRow drop;
        drop.x = unit(engine) * 260.0f - 10.0f;
        drop.dy = unit(engine) * 2.2f - 1.1f;
        drop.radius = 0.5f + unit(engine) * 150.0f;
        drop.inv_radius = 1.0f / drop.radius;
        drop.opacity = unit(engine);
        drop.kind = 1 + trial % 7;
        ProjectionRow cone;
        cone.x = unit(engine) * 260.0f;
        cone.ry = unit(engine) * 200.0f - 100.0f;
        cone.rz = -(unit(engine) * 100.0f);
        const SprayVector axis = spray_nozzle_direction(unit(engine) * 1.2f, unit(engine) * 6.28f, false);
        cone.axis[0] = axis.x;
        cone.axis[1] = axis.y;
        cone.axis[2] = axis.z;
        cone.cos_a = std::cos(unit(engine) * 1.0f);
        // Stretches the cosines between cos_a and 1 over a range of 0 to 1: with cos_a = 0.75 the
        // span is 0.25 and the factor 4.
        cone.inv_span = 1.0f / (1.0f - cone.cos_a);
        cone.opacity = unit(engine);
        cone.profile = 1 + trial % 7;
        const auto n = static_cast<size_t>(count);
        std::vector<uint32_t> pixels(n), colours(n);
        std::vector<int32_t> coverage(n);
        for (int32_t i = 0; i < count; ++i) {
            pixels[size_t(i)] = uint32_t(engine());
            colours[size_t(i)] = uint32_t(engine());
            coverage[size_t(i)] = int32_t(engine() % 0x10001);
        }
        const uint32_t colour = uint32_t(engine());
        const int32_t mask_mode = 1 + trial % 3;
        // With a null pointer the row is painted in the single colour; otherwise each pixel brings
        // its own.
        const uint32_t* row_colours = trial % 2 ? colours.data() : nullptr;

        // Half the rows lie in a longer buffer: the pixels past the row may be
        // read but must come back as they were.
        const int32_t room = trial % 4 < 2 ? count : count + 7;
        // Seven more pixels let even a last lone pixel be loaded as a full AVX2 register of eight.
        // Where room equals count, a kernel must finish the tail without reading on.
        for (int32_t i = count; i < room; ++i)
            pixels.push_back(uint32_t(engine()));
        std::vector<int32_t> drop_portable(n), drop_vector(n), cone_portable(n), cone_vector(n);
        // Both copies include the extra pixels, so the comparison below also catches a vector form
        // that writes past count.
        std::vector<uint32_t> blend_portable = pixels, blend_vector = pixels;
        set_kernels_allow_avx2(false);
        drop_coverage_row(drop, first, count, drop_portable.data());
        projection_coverage_row(cone, first, count, cone_portable.data());
        blend_plain_row(blend_portable.data(), coverage.data(), count, colour, row_colours, mask_mode, room);
        set_kernels_allow_avx2(true);
        drop_coverage_row(drop, first, count, drop_vector.data());
        projection_coverage_row(cone, first, count, cone_vector.data());
        blend_plain_row(blend_vector.data(), coverage.data(), count, colour, row_colours, mask_mode, room);
        ASSERT_EQ(drop_portable, drop_vector) << "trial " << trial;
        ASSERT_EQ(cone_portable, cone_vector) << "trial " << trial;
        ASSERT_EQ(blend_portable, blend_vector) << "trial " << trial;
    }
}

TEST_F(SprayRowKernels, DropAreaEqualsItsRowsOfCoverageThenBlend)
{
    // The area kernel against drop_coverage_row and blend_plain_row over each
    // row's chord, portable and AVX2, on drops of every size in a tile of
    // random pixels; areas reach the tile's last row, where the vector form
    // may not read past the end.
    static constexpr int32_t kSide = RandomDropTile::kSide;
    RandomDropTile random(11);
    std::vector<uint32_t>& tile = random.pixels;
    int32_t painted = 0, on_last_row = 0;
    for (int trial = 0; trial < 400; ++trial) {
        DropRow drop;
        drop.radius = trial % 2 ? 0.2f + random.Unit() * 5.0f : 0.2f + random.Unit() * 60.0f;
        drop.inv_radius = 1.0f / drop.radius;
        drop.x = random.Unit() * 260.0f - 10.0f;
        const float y = trial % 5 == 0 ? 239.0f - random.Unit() * 3.0f : random.Unit() * 260.0f - 10.0f;
        drop.opacity = random.Unit();
        drop.kind = 1 + trial % 7;
        // Rounding both edges up gives a half-open box: x = 10 with radius 2 covers columns 8 to
        // 11. An edge outside the tile is pulled to 0 or kSide.
        const auto clamp = [](float v) { return std::clamp(int32_t(std::ceil(v)), 0, kSide); };
        const int32_t left = clamp(drop.x - drop.radius), right = clamp(drop.x + drop.radius);
        const int32_t top = clamp(y - drop.radius), bottom = clamp(y + drop.radius);
        const uint32_t colour = random.Word();
        const int32_t mask_mode = 1 + trial % 3;

        std::vector<uint32_t> rows = tile;
        DropRow row = drop;
        for (int32_t i = top; i < bottom; ++i) {
            int32_t first = 0, end = 0;
            if (!drop_row_span(&row, y, i, left, right, &first, &end))
                continue;
            std::vector<int32_t> coverage(size_t(end - first));
            // The reference calls the portable forms by name, so it doesn't depend on how the
            // vector switch stands.
            drop_coverage_row_portable(row, first, end - first, coverage.data());
            blend_plain_row_portable(rows.data() + i * kSide + first, coverage.data(), end - first, colour,
                                     nullptr, mask_mode);
        }
        // Size and profile are held apart from position, colour and box, because the call takes a
        // list of areas that share one shape; here the list has one.
        const DropShape shape{drop.radius, drop.inv_radius, drop.kind};
        const DropArea area{drop.x, y, drop.opacity, colour, left, top, right, bottom};
        ASSERT_TRUE(both_forms_paint(
            tile, rows,
            [&](uint32_t* pixels) { drop_blend_areas(shape, &area, 1, DropTile{pixels}, mask_mode); }))
            << "trial " << trial << " radius " << drop.radius;
        // Counts the trials that changed the tile, since kernels that painted nothing would agree
        // as well.
        painted += rows != tile;
        on_last_row += !std::equal(rows.end() - kSide, rows.end(), tile.end() - kSide);
        tile = rows;
    }
    // The trials paint, and some of them on the last row.
    EXPECT_GT(painted, 200);
    EXPECT_GT(on_last_row, 10);
}

TEST(SprayBlend, MaskModesScaleTheCoverageByTheTopByte)
{
    // Half coverage of white over 0x80000000 (grey top byte 128, black colour).
    EXPECT_EQ(blend_coverage_plain(0x00FFFFFF, 0x80000000u, 0x8000, 1), 0x80808080u);
    // Mode 2: g = 0x8000 x 128 -> (g + g >> 8) >> 8 = 16448: each channel 64.
    EXPECT_EQ(blend_coverage_plain(0x00FFFFFF, 0x80000000u, 0x8000, 2), 0x80404040u);
    // Mode 3 by 255 - 128 = 127: g = 16319, each channel 63.
    EXPECT_EQ(blend_coverage_plain(0x00FFFFFF, 0x80000000u, 0x8000, 3), 0x803F3F3Fu);
}

// ---- The line airbrush's streak rows

struct TentCase {
    const char* name;
    int32_t opacity, t, coverage;
};

class LineAirbrushTent : public ::testing::TestWithParam<TentCase> {};

TEST_P(LineAirbrushTent, IsFullAtTheMiddleAndEmptyAtBothEnds)
{
    LineAirbrushData data;
    data.opacity = GetParam().opacity;
    uint32_t colour = 0;
    // Starts at a value the tent can't give, so the Start and End cases can't pass with coverage
    // left unwritten.
    int32_t coverage = -1;
    line_airbrush_row_proc(&data, GetParam().t, &colour, &coverage);
    EXPECT_EQ(coverage, GetParam().coverage);
}

// The coverage is opacity times a tent that rises to 1 at t = 0.5. In the last case the tent is 2
// x 0x4001 = 0x8002; times 0x8001 this is 16385.50, cut to 16385 = 0x4001 where rounding would
// give 0x4002.
INSTANTIATE_TEST_SUITE_P(Table, LineAirbrushTent,
                         ::testing::Values(TentCase{"Start", 0x10000, 0, 0},
                                           TentCase{"Quarter", 0x10000, 0x4000, 0x8000},
                                           TentCase{"Middle", 0x10000, 0x8000, 0x10000},
                                           TentCase{"ThreeQuarters", 0x10000, 0xC000, 0x8000},
                                           TentCase{"End", 0x10000, 0x10000, 0},
                                           TentCase{"MiddleAtHalfOpacity", 0x8000, 0x8000, 0x8000},
                                           TentCase{"TruncatesTowardZero", 0x8001, 0x4001, 0x4001}),
                         [](const ::testing::TestParamInfo<TentCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(LineAirbrushRow, TakesTheDropColourForColourSourcesAndDepthPasses)
{
    const BrushVariant saved = current_variant;
    LineAirbrushData data;
    data.opacity = 0x10000;
    data.drop_color = 0x00112233;
    // Goes in holding what the renderer chose and is either replaced or left, so it is set again
    // before the pattern call.
    uint32_t colour = 0x00ABCDEF;
    int32_t coverage = 0;
    current_variant.brush_source = kBrushSourceColor;
    line_airbrush_row_proc(&data, 0x8000, &colour, &coverage);
    EXPECT_EQ(colour, 0x00112233u);
    colour = 0x00ABCDEF;
    current_variant.brush_source = kBrushSourcePattern; // left as the renderer gave it
    line_airbrush_row_proc(&data, 0x8000, &colour, &coverage);
    EXPECT_EQ(colour, 0x00ABCDEFu);
    // The source is still the pattern here, so the depth pass by itself is what brings in the drop
    // colour.
    engine_depth_pass = 1;
    line_airbrush_row_proc(&data, 0x8000, &colour, &coverage);
    engine_depth_pass = 0;
    EXPECT_EQ(colour, 0x00112233u);
    current_variant = saved;
}

// ---- Drops and pixels

class SpatterBrushTest : public SprayEngineTest {
  protected:
    CSpatterBrush& engine(int16_t index)
    {
        // Held by pointer so that the references handed out stay good when the vector grows with
        // the next call.
        engines_.push_back(std::make_unique<CSpatterBrush>(index, context_));
        CSpatterBrush& brush = *engines_.back();
        brush.BeginStroke(document_, document_, nullptr);
        return brush;
    }
    void TearDown() override
    {
        // Each stroke is ended and its brush destroyed before the base fixture's own TearDown, as
        // the brushes work on that fixture's context and document.
        for (auto& brush : engines_) {
            IntRect end;
            brush->EndStroke(&end);
        }
        engines_.clear();
        SprayEngineTest::TearDown();
    }
    // A stroke from `a` to `b`: the first point, then one segment.
    void stroke(CSpatterBrush& brush, const TestCursor& a, const TestCursor& b)
    {
        brush.RenderSegment(nullptr, &a.cursor, 1, 0, 0);
        brush.RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    }

    std::vector<std::unique_ptr<CSpatterBrush>> engines_;
};

TEST_F(SpatterBrushTest, SoftDropHasTheCubicProfile)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    // 4.0 is the diameter, so the radius is 2. A neighbour at distance 1 has s = 0.5, weight 0.5
    // and level 128; a diagonal one has s = 0.707, weight 0.207 and level 53.
    const IntRect area = brush.PaintDrop(10.0f, 10.0f, 0x00FFFFFF, 4.0f, 1.0f, 2);
    EXPECT_EQ(area.left, 8);
    EXPECT_EQ(area.top, 8);
    EXPECT_EQ(area.right, 12);
    EXPECT_EQ(area.bottom, 12);
    const int32_t expected[3][3] = {{53, 128, 53}, {128, 255, 128}, {53, 128, 53}};
    for (int16_t y = 8; y < 12; ++y)
        for (int16_t x = 8; x < 12; ++x) {
            // Row 8 and column 8 belong to the returned area but lie a full radius or more from
            // the centre, where the cubic has fallen to 0.
            const bool inside = y >= 9 && x >= 9;
            EXPECT_EQ(pixel(x, y), inside ? grey(expected[y - 9][x - 9]) : kCanvasBlack) << x << ", " << y;
        }
    EXPECT_EQ(painted().size(), 9u);
}

TEST_F(SpatterBrushTest, DropAcrossATileCornerMatchesOneInsideATile)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    // Tiles are 240 pixels wide and high, so (240, 480) is a corner where four meet, while (100,
    // 100) lies well inside one. The fractions .3 and .6 are the same for both drops, so their
    // weights should match.
    brush.PaintDrop(100.3f, 100.6f, 0x00FFFFFF, 13.0f, 0.8f, 2);
    brush.PaintDrop(240.3f, 480.6f, 0x00FFFFFF, 13.0f, 0.8f, 2);
    for (int16_t dy = -8; dy <= 8; ++dy)
        for (int16_t dx = -8; dx <= 8; ++dx)
            ASSERT_EQ(pixel(int16_t(100 + dx), int16_t(100 + dy)),
                      pixel(int16_t(240 + dx), int16_t(480 + dy)))
                << dx << ", " << dy;
    EXPECT_NE(pixel(100, 100), kCanvasBlack);
}

TEST_F(SpatterBrushTest, OnALayerTheCanvasMaskLimitsTheDrop)
{
    FloaterRecord* layer = layer_new_image(100, 100, kCanvasBlack);
    ASSERT_NE(layer, nullptr);
    // h and v are the layer's offsets across and down the canvas: canvas row 50, column 40 is 50 -
    // 20 = 30 down and 40 - 10 = 30 across in the layer.
    layer->h = 10;
    layer->v = 20;
    const uint32_t unmasked = 0;
    ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 50, 40, 1, &unmasked)); // layer pixel (30, 30)
    // Mode 2 scales coverage by the mask byte. The layer's own top bytes are uniform, so an
    // unpainted centre can only come from the canvas pixel written above.
    dab_paint_record.mask_mode = 2;
    // Made here rather than by engine(), which would start the stroke on the document. Its stroke
    // must end before the layer is released below.
    CSpatterBrush brush(CSpatterBrush::kAirbrushEngine, context_);
    brush.BeginStroke(layer, document_, nullptr);
    brush.PaintDrop(30.0f, 30.0f, 0x00FFFFFF, 8.0f, 1.0f, 2);
    uint32_t row[3] = {};
    ASSERT_TRUE(tile_grid_get_row(&layer->color_plane, 30, 29, 3, row));
    EXPECT_EQ(row[0], grey(215)); // a quarter of the radius out: weight 0.84375
    EXPECT_EQ(row[1], kCanvasBlack);
    EXPECT_EQ(row[2], grey(215));
    IntRect end;
    brush.EndStroke(&end);
    picture_release(layer);
}

TEST_F(SpatterBrushTest, ADepthPassRaisesTheDepthPlaneAndSavesItForUndo)
{
    ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kWidth, kHeight, 0x8000, kElementPacked, 1,
                               0.0, 0.0));
    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr)); // a step that keeps the new depth plane
    dab_paint_record.impasto_depth8 = 0x100;                  // a depth of 1.0: 512 at full coverage
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    engine_depth_pass = 1;
    brush.PaintDrop(250.0f, 10.0f, 0x00FFFFFF, 4.0f, 1.0f, 2);
    engine_depth_pass = 0;
    uint32_t depth[3] = {};
    // Row 10, columns 249 to 251: distances 1, 0 and 1 from the centre, with weights of a half, 1
    // and a half.
    ASSERT_TRUE(tile_grid_get_row(&document_->third_plane, 10, 249, 3, depth));
    EXPECT_EQ(depth[0], 0x8000u + 256); // half coverage
    EXPECT_EQ(depth[1], 0x8000u + 512);
    EXPECT_EQ(depth[2], 0x8000u + 256);
    EXPECT_TRUE(painted().empty()); // the colour plane is left alone
    // Column 250 is in the second tile of the top row, which is cell 1.
    EXPECT_TRUE(undo_newest_record()->plane3_snapshot.cells[1].flags & CELL_IN_UNDO);
}

TEST_F(SpatterBrushTest, ASelectionOfKindOnePaintsOnlyTheMaskByte)
{
    ChannelNode selection;
    selection.kind = 1;
    stroke_selection = &selection;
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    brush.PaintDrop(10.0f, 10.0f, 0x00FFFF00, 4.0f, 1.0f, 2);
    stroke_selection = nullptr;
    EXPECT_EQ(pixel(10, 10), 0x00000000u); // the top byte moved all the way to the colour's low byte
    EXPECT_EQ(pixel(11, 10), 0x80000000u); // half way: 255 + ((0 - 255) x 0x8000 + 0x8000) >> 16
    EXPECT_EQ(pixel(12, 10), kCanvasBlack);
}

TEST_F(SpatterBrushTest, WrapAroundPaintsTheDropAgainAcrossTheEdge)
{
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const IntRect area = brush.PaintDrop(699.0f, 300.0f, 0x00FFFFFF, 4.0f, 1.0f, 2);
    document_->wrap_on = 0;
    EXPECT_EQ(pixel(699, 300), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(0, 300), grey(128)); // the replica one picture width to the left: x = -1
    EXPECT_EQ(area.left, 0);
    // One rectangle holds both the drop and its replica, so it spans the picture from edge to
    // edge.
    EXPECT_EQ(area.right, 700);
}

struct EdgeCase {
    const char* name;
    float x, y;
    IntRect area; // SetEmpty's accumulator when nothing lands
};

class SpatterDropEdges : public SpatterBrushTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SpatterDropEdges, ClipsToTheTargetAndSkipsWhatMissesIt)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const IntRect area = brush.PaintDrop(GetParam().x, GetParam().y, 0x00FFFFFF, 8.0f, 1.0f, 2);
    EXPECT_EQ(area.left, GetParam().area.left);
    EXPECT_EQ(area.top, GetParam().area.top);
    EXPECT_EQ(area.right, GetParam().area.right);
    EXPECT_EQ(area.bottom, GetParam().area.bottom);
    EXPECT_EQ(painted().empty(), GetParam().area.left > GetParam().area.right);
}

// Turned inside out, so that taking the smaller and larger edges of it and a real rectangle gives
// the real one, and left > right means empty.
constexpr IntRect kNothing{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

// The radius is 4; edges are rounded up and clipped to 700 x 600. TopLeftCorner runs from
// ceil(-2.5), clipped to 0, to ceil(5.5) = 6. MostlyLeftOfTheTarget keeps column 0, as its right
// edge is ceil(0.5) = 1. TouchingTheLeftEdge ends at ceil(0) = 0 and so holds no column.
INSTANTIATE_TEST_SUITE_P(
    Table, SpatterDropEdges,
    ::testing::Values(EdgeCase{"TopLeftCorner", 1.5f, 0.5f, {0, 0, 6, 5}},
                      EdgeCase{"BottomRightCorner", 698.5f, 599.0f, {695, 595, 700, 600}},
                      EdgeCase{"MostlyLeftOfTheTarget", -3.5f, 50.0f, {0, 46, 1, 54}},
                      EdgeCase{"TouchingTheLeftEdge", -4.0f, 50.0f, kNothing},
                      EdgeCase{"WhollyOutside", -4.5f, 50.0f, kNothing},
                      EdgeCase{"BelowTheTarget", 50.0f, 604.0f, kNothing},
                      EdgeCase{"NotANumber", kNaN, 50.0f, kNothing},
                      EdgeCase{"Infinite", std::numeric_limits<float>::infinity(), 50.0f, kNothing}),
    [](const ::testing::TestParamInfo<EdgeCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(SpatterBrushTest, PixelGoesToTheNearestPixelWithItsOpacity)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kPixelAirbrushEngine);
    // 30.49 rounds to 30. 40.5 goes up to 41, where rounding ties to even would give 40.
    const IntRect area = brush.PaintPixel(30.49f, 40.5f, 0x00FFFFFF, 0.5f);
    EXPECT_EQ(area.left, 30);
    EXPECT_EQ(area.top, 41);
    EXPECT_EQ(area.right, 31);
    EXPECT_EQ(area.bottom, 42);
    EXPECT_EQ(pixel(30, 41), grey(128));
    EXPECT_EQ(painted().size(), 1u);
    const IntRect outside = brush.PaintPixel(-0.6f, 40.0f, 0x00FFFFFF, 1.0f);
    EXPECT_GT(outside.left, outside.right);
    EXPECT_EQ(painted().size(), 1u);
}

// ---- The spray

TEST_F(SpatterBrushTest, TheFirstPointPaintsNothing)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const TestCursor a(50, 50);
    brush.RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    EXPECT_TRUE(painted().empty());
}

TEST_F(SpatterBrushTest, TwoDropsFallAtZeroAndOneThirdOfTheSegment)
{
    // A nozzle with a cone 0.01 px wide at the paper: each drop lands within
    // 0.01 px of its centre, and the pixel airbrush paints the pixel there.
    current_variant.radius = 0.01f;
    // Two drops on a segment of 60 pixels fall at 20 + 0 and 20 + 60 / 3 = 40.
    current_variant.flow = 2.0f;
    CSpatterBrush& brush = engine(CSpatterBrush::kPixelAirbrushEngine);
    const TestCursor a(20, 20), b(80, 20);
    stroke(brush, a, b);
    EXPECT_EQ(painted(), (std::vector<int32_t>{20 * kWidth + 20, 20 * kWidth + 40}));
    EXPECT_EQ(pixel(20, 20), 0xFFFFFFFFu);
}

TEST_F(SpatterBrushTest, FlowRoundingToNoDropsShootsNone)
{
    current_variant.flow = 0.4f;
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const int32_t seed = context_->random->seed;
    const TestCursor a(20, 20), b(80, 20);
    stroke(brush, a, b);
    EXPECT_TRUE(painted().empty());
    // An unchanged seed shows that the generator wasn't touched, so a segment without drops
    // doesn't shift the random numbers of later ones.
    EXPECT_EQ(context_->random->seed, seed);
}

TEST_F(SpatterBrushTest, DropsAtTiltZeroFallInADiscOfTheNozzleReach)
{
    // Height H = radius / tan(spread), reach H x tan(spread) = radius = 10.
    current_variant.flow = 400.0f;
    CSpatterBrush& brush = engine(CSpatterBrush::kPixelAirbrushEngine);
    const TestCursor a(100, 100), b(100, 100);
    stroke(brush, a, b);
    const std::vector<int32_t> at = painted();
    ASSERT_GT(at.size(), 50u);
    double farthest = 0;
    for (const int32_t i : at)
        farthest = std::max(farthest, std::hypot(i % kWidth - 100.0, i / kWidth - 100.0));
    // Rounding to the nearest pixel can add half a pixel on each axis, which is sqrt(0.5) along
    // the diagonal.
    EXPECT_LE(farthest, 10.0 + std::sqrt(0.5));
    EXPECT_GT(farthest, 8.0);
}

// Counts the generator's steps from `from` to `to` (at most `limit`).
int64_t draws_between(int32_t from, int32_t to, int64_t limit)
{
    ParkMillerRandom replay;
    replay.SetSeed(from);
    for (int64_t n = 0; n <= limit; ++n) {
        // Tested before the step, so equal seeds give 0 draws.
        if (replay.seed == to)
            return n;
        replay.Next();
    }
    return -1;
}

TEST_F(SpatterBrushTest, FullTiltWithNoSpreadGivesUpEachDropAfterItsDraws)
{
    // The nozzle points at the horizon and the cone has no width: no ray
    // ever falls toward the paper. Every drop draws its ration and is skipped.
    current_variant.spread = 0.0f;
    current_variant.flow = 1e30f;
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const TestCursor a(100, 100, 1.0f, 1.0f), b(300, 100, 1.0f, 1.0f);
    const int32_t seed = context_->random->seed;
    // The flow is 1e30 and no ray can land, so without the limits on drops and on draws per drop
    // the stroke would not end in any useful time.
    const auto start = std::chrono::steady_clock::now();
    stroke(brush, a, b);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(painted().empty());
    // Each try draws two random numbers, hence the 2. The exact total shows that a drop is given
    // up after kSprayMaxDraws tries, neither sooner nor later.
    const int64_t expected = int64_t(kSprayMaxFlow) * kSprayMaxDraws * 2;
    EXPECT_EQ(draws_between(seed, context_->random->seed, expected), expected);
}

TEST_F(SpatterBrushTest, NoSpreadAtTiltZeroLandsNowhere)
{
    // The nozzle height is radius / tan(spread), which has no finite value at a spread of 0.
    current_variant.spread = 0.0f;
    CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
    const TestCursor a(100, 100), b(300, 100);
    stroke(brush, a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(SpatterBrushTest, AStrokeReplayedWithItsSeedPaintsTheSamePixels)
{
    current_variant.flow = 300.0f;
    current_variant.jitter = 0.5f;
    current_variant.profile = kProfileCubic;
    const auto paint_stroke = [this](int32_t seed) {
        // The seed is set before anything is drawn, and each run makes a new brush, so no brush
        // state carries over from the last.
        brush_random_set_seed(seed);
        CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
        const TestCursor a(100, 100, 1.0f, 0.3f, 0.2f), b(180, 140, 1.0f, 0.4f, 0.25f), c(260, 120);
        stroke(brush, a, b);
        brush.RenderSegment(&b.cursor, &c.cursor, 0, 0, 0);
        return canvas();
    };
    const std::vector<uint32_t> first = paint_stroke(977);
    // Drops blend with what is under them, so a second run on a painted canvas could differ even
    // with the same seed.
    clear_canvas();
    const std::vector<uint32_t> replayed = paint_stroke(977);
    clear_canvas();
    const std::vector<uint32_t> other = paint_stroke(978);
    EXPECT_EQ(first, replayed);
    EXPECT_NE(first, other);
    EXPECT_NE(first, std::vector<uint32_t>(first.size(), kCanvasBlack));
}

TEST_F(SpatterBrushTest, GatheredDropsPaintWhatDropsLaidOneByOnePaint)
{
    // Many overlapping jittered drops around a tile corner, then a long
    // segment across the tiles to the wrapping corner of the picture: laid
    // tile by tile, the drops give the pixels, the touched areas and the
    // tiles saved for undo that laying each drop on its own gives.
    current_variant.radius = 40.0f;
    current_variant.flow = 300.0f;
    current_variant.feature_size = 9.0f;
    current_variant.jitter = 0.3f;
    current_variant.profile = kProfileCubic;
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    struct Result {
        std::vector<uint32_t> pixels;
        IntRect touched[2];
        std::vector<bool> saved;
    };
    const auto paint = [this](bool gather) {
        const bool old = set_spray_gathers_drops(gather);
        clear_canvas();
        undo_close_step();
        // The canvas is cleared first and a new undo step opened after it, so the tiles found
        // saved below are those of this run's brush.
        EXPECT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        context_->random->SetSeed(kSpraySeed);
        CSpatterBrush& brush = engine(CSpatterBrush::kAirbrushEngine);
        // a to b passes close to the tile corner at (240, 240); c lies 5 and 4 pixels from the
        // right and bottom edges, so drops near it wrap to the other three corners.
        const TestCursor a(230, 250), b(255, 228), c(695, 596);
        Result result;
        brush.Spray(&a.cursor, &b.cursor, false, &result.touched[0]);
        brush.Spray(&b.cursor, &c.cursor, false, &result.touched[1]);
        result.pixels = canvas();
        const TileGrid& saved = undo_newest_record()->colour_snapshot;
        // The canvas is 700 x 600 in tiles of 240: 3 x 3 cells, row by row, with corners 0, 2, 6
        // and 8.
        for (int32_t i = 0; i < saved.rows * saved.columns; ++i)
            result.saved.push_back((saved.cells[i].flags & CELL_IN_UNDO) != 0);
        set_spray_gathers_drops(old);
        return result;
    };
    const Result alone = paint(false);
    const Result gathered = paint(true);
    document_->wrap_on = 0;
    EXPECT_TRUE(gathered.pixels == alone.pixels);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gathered.touched[i].left, alone.touched[i].left) << i;
        EXPECT_EQ(gathered.touched[i].top, alone.touched[i].top) << i;
        EXPECT_EQ(gathered.touched[i].right, alone.touched[i].right) << i;
        EXPECT_EQ(gathered.touched[i].bottom, alone.touched[i].bottom) << i;
    }
    EXPECT_EQ(gathered.saved, alone.saved);
    // The drops reached every corner tile (the wrap replicas) but not all nine.
    EXPECT_TRUE(alone.saved[0] && alone.saved[2] && alone.saved[6] && alone.saved[8]);
    EXPECT_NE(std::count(alone.saved.begin(), alone.saved.end(), true), 9);
}

TEST_F(SpatterBrushTest, LineAirbrushDrawsAStreakOutwardThatFadesAtBothEnds)
{
    // One drop at tilt 0 lands at (100 + u r / 2, 100 + v r / 2), (u, v) the
    // first pair drawn inside the unit disc (the line airbrush halves the
    // nozzle height); its streak runs on to twice that offset.
    current_variant.radius = 40.0f;
    current_variant.flow = 1.0f;
    ParkMillerRandom replay;
    replay.SetSeed(kSpraySeed);
    float u = 0, v = 0;
    // Pairs outside the unit disc are thrown away just as the brush does; otherwise u and v would
    // not be the pair its drop uses.
    do {
        u = 2.0f * (float(replay.Next()) * replay.scale) - 1.0f;
        v = 2.0f * (float(replay.Next()) * replay.scale) - 1.0f;
    } while (!(u * u + v * v < 1.0f));
    const double dx = u * 20.0, dy = v * 20.0;
    // The streak is as long as its start is far from the centre; in a very short one the middle
    // and the ends would share pixels.
    ASSERT_GT(std::hypot(dx, dy), 6.0) << "the seed should give a streak a few pixels long";

    CSpatterBrush& brush = engine(CSpatterBrush::kLineAirbrushEngine);
    const TestCursor a(100, 100), b(100, 100);
    stroke(brush, a, b);
    const std::vector<int32_t> at = painted();
    ASSERT_FALSE(at.empty());
    const double length = std::hypot(dx, dy);
    uint32_t middle = 0, near_ends = 0;
    for (const int32_t i : at) {
        // Pixel corners against the streak from 100 + (dx, dy) to 100 + 2 (dx, dy), pixel centres at + 0.5.
        const double px = i % kWidth + 0.5 - 100.0, py = i / kWidth + 0.5 - 100.0;
        // The projection on the streak's direction; across is the distance to the side of it, from
        // the cross product.
        const double along = (px * dx + py * dy) / length; // from the spray's centre
        const double across = std::fabs(px * dy - py * dx) / length;
        EXPECT_LE(across, 2.0) << i;
        EXPECT_GE(along, length - 1.5) << i;
        EXPECT_LE(along, 2.0 * length + 1.5) << i;
        const uint32_t level = pixel(int16_t(i % kWidth), int16_t(i / kWidth)) & 0xFF;
        if (std::fabs(along - 1.5 * length) < 1.0)
            middle = std::max(middle, level);
        if (along < length + 1.0 || along > 2.0 * length - 1.0)
            near_ends = std::max(near_ends, level);
    }
    // In a streak 6 pixels long the tent is still at 1 - 1 / 3 of full, level 170, one pixel from
    // its peak, and has at most a third left one pixel inside an end.
    EXPECT_GT(middle, 160u);
    EXPECT_LT(near_ends, middle / 2);
}

TEST_F(SpatterBrushTest, LiquidInkAirbrushWithoutAnInkLayerPaintsNothing)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kLiquidInkAirbrushEngine);
    // With no ink layer the pointer is null, and the stroke below has to run through without one.
    EXPECT_EQ(brush.liquid_ink_layer, nullptr);
    const TestCursor a(100, 100), b(200, 100);
    stroke(brush, a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(SpatterBrushTest, WaterColorAirbrushPaintsSoftDropsOnAnImageTarget)
{
    CSpatterBrush& brush = engine(CSpatterBrush::kWaterColorAirbrushEngine);
    stroke_paints_color = 0; // the water-colour drops ignore the paint flags
    const TestCursor a(100, 100), b(200, 100);
    stroke(brush, a, b);
    EXPECT_FALSE(painted().empty());
}

TEST_F(SpatterBrushTest, GetColorIsTheContextColour)
{
    context_->engine_color = 0x00123456;
    uint32_t colour = 0;
    EXPECT_EQ(engine(CSpatterBrush::kAirbrushEngine).GetColor(&colour), &colour);
    EXPECT_EQ(colour, 0x00123456u);
}

} // namespace
