// The tile-driven segment and quad renderers: no seam where a primitive
// crosses tiles, the plane each mode paints, the layer's edge, undo saves,
// the pick-up average, the joint rule, tile clipping and patch subdivision.
#include "brush/segment_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/engine_helpers.h"
#include "brush/stroke_state.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

constexpr uint32_t kBackground = 0xFF808080u;

// Any pixel of a plane, including those of edge tiles that lie past the
// layer's width or height.
uint32_t tile_pixel(TileGrid* grid, int32_t x, int32_t y)
{
    const TileSlotHandle tile =
        tile_grid_get_tile(grid, int16_t(x / kTileSide), int16_t(y / kTileSide), 0, 0);
    EXPECT_NE(tile, nullptr);
    return tile == nullptr ? 0 : tile_slot_of(tile)->data[(y % kTileSide) * kTileSide + x % kTileSide];
}

void fill_plane(TileGrid* grid, int32_t width, int32_t height, uint32_t value)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            tile_slot_of(tile_grid_get_tile(grid, int16_t(x / kTileSide), int16_t(y / kTileSide), 1, 0))
                ->data[(y % kTileSide) * kTileSide + x % kTileSide] = value;
}

// A pixel procedure that writes the source position it is given, so that a
// pixel shows which source point it was filled from.
void write_source_position(void*, uint32_t* pixel, float u, float v, int32_t, int32_t, int32_t, int32_t,
                           FloaterRecord*)
{
    *pixel = 0x01000000u | uint32_t(std::lround(u * 16.0f)) << 12 | uint32_t(std::lround(v * 16.0f));
}

struct SampledPixel {
    int32_t x, y, depth;
    float u, v;
};
std::vector<SampledPixel> g_sampled;

// Records every pixel with its source position and the subdivision depth it
// was drawn at.
void record_sample(void* data, uint32_t*, float u, float v, int32_t x, int32_t y, int32_t, int32_t,
                   FloaterRecord*)
{
    g_sampled.push_back({x, y, static_cast<QuadRenderer*>(data)->depth, u, v});
}

// The 700 x 600 canvas (3 x 3 tiles, its right and bottom edge tiles reaching
// past it) as the stroke's target, with an open undo step.
class SegmentRendererTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        saved_paint_ = dab_paint_record;
        dab_paint_record.mask_mode = 1;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        stroke_undo_snapshot = 1;
        engine_depth_pass = 0;
        stroke_pick_up_underlying = 0;
        stroke_floater_transparency = 0;
        fill_plane(&document_->color_plane, 3 * kTileSide, 3 * kTileSide, kBackground);
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        segments_.Reset();
        segments_.target_layer = document_;
        segments_.picture = document_;
        segments_.stroke_clip_right = kWidth;
        segments_.stroke_clip_bottom = kHeight;
        quads_.Reset();
        quads_.Init(document_, document_, nullptr, 0.1f);
        quads_.SetPixelProcs(&quads_, write_source_position, nullptr);
        g_sampled.clear();
    }
    void TearDown() override
    {
        engine_depth_pass = 0;
        stroke_undo_snapshot = 0;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        dab_paint_record = saved_paint_;
        UndoTest::TearDown();
    }
    uint32_t pixel(int32_t x, int32_t y) { return tile_pixel(&document_->color_plane, x, y); }

    DabPaintRecord saved_paint_;
    SegmentRenderer segments_;
    QuadRenderer quads_;
};

struct Segment {
    float x0, y0, x1, y1;
};

// A segment and a twisted quad drawn across the corner of four tiles lay
// the same pixels as the same primitive drawn 200 pixels up and left, wholly
// inside the first tile: each tile's clip and translation are exact.
TEST_F(SegmentRendererTest, PrimitivesAcrossATileCornerMatchTheOneTileReference)
{
    const Segment segments[] = {{228.3f, 221.6f, 251.7f, 262.4f},  // steep, down and right
                                {262.8f, 231.2f, 219.5f, 247.9f}}; // shallow, right to left
    for (const Segment& s : segments) {
        IntRect touched;
        ASSERT_TRUE(segments_.RenderSegment(s.x0, s.y0, 0.9f, 0x00204080u, s.x1, s.y1, 0.9f, 0x00204080u,
                                            &touched, false));
        ASSERT_TRUE(segments_.RenderSegment(s.x0 - 200, s.y0 - 200, 0.9f, 0x00204080u, s.x1 - 200, s.y1 - 200,
                                            0.9f, 0x00204080u, &touched, false));
    }
    const float quad[8] = {222.4f, 219.1f, 266.0f, 226.3f, 258.7f, 268.2f, 214.9f, 255.5f};
    const float source[8] = {0.0f, 0.0f, 30.0f, 0.0f, 30.0f, 30.0f, 0.0f, 30.0f};
    float reference[8];
    for (int i = 0; i < 8; ++i)
        reference[i] = quad[i] - 200.0f + 300.0f * float(i % 2 == 0); // beside the segments' reference
    IntRect touched;
    quads_.RenderQuadPair(quad, source, &touched);
    quads_.RenderQuadPair(reference, source, &touched);

    // A tile clips the segment 2 pixels past its edge, which moves the
    // clipped end's fixed-point start by a rounding step: coverage may differ
    // by a unit or two, a seam (a missing or doubled row of pixels) by far
    // more. Quad pixels must come from the same source position, within one
    // 1/16 step.
    int changed[4] = {};
    for (int32_t y = 205; y < 280; ++y)
        for (int32_t x = 205; x < 280; ++x) {
            const uint32_t drawn = pixel(x, y);
            if (drawn >> 24 == 1) {
                const uint32_t expected = pixel(x + 100, y - 200);
                ASSERT_EQ(expected >> 24, 1u) << x << "," << y;
                ASSERT_LE(std::abs(int32_t(drawn >> 12 & 0xFFF) - int32_t(expected >> 12 & 0xFFF)), 1);
                ASSERT_LE(std::abs(int32_t(drawn & 0xFFF) - int32_t(expected & 0xFFF)), 1);
            } else {
                const uint32_t expected = pixel(x - 200, y - 200);
                ASSERT_EQ(expected >> 24, drawn >> 24) << x << "," << y;
                for (int shift = 0; shift < 24; shift += 8)
                    ASSERT_LE(std::abs(int32_t(drawn >> shift & 0xFF) - int32_t(expected >> shift & 0xFF)), 2)
                        << x << "," << y;
            }
            changed[(y >= 240) * 2 + (x >= 240)] += drawn != kBackground;
        }
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        EXPECT_GT(changed[quadrant], 20) << quadrant;
}

struct PlaneModeCase {
    std::string name;
    uint8_t depth_pass;
    int32_t selection_kind; // 0: no selection
    bool target_is_layer;
    int16_t layer_type;
    bool lines;
    int16_t mode;
};

class SegmentPlaneModeTest : public ::testing::TestWithParam<PlaneModeCase> {
  protected:
    void TearDown() override
    {
        engine_depth_pass = 0;
        stroke_selection = nullptr;
    }
};

TEST_P(SegmentPlaneModeTest, ChoosesThePlane)
{
    const PlaneModeCase& c = GetParam();
    FloaterRecord picture, layer;
    layer.type = c.layer_type;
    StrokeSelection selection;
    selection.kind = c.selection_kind;
    stroke_selection = c.selection_kind != 0 ? &selection : nullptr;
    engine_depth_pass = c.depth_pass;
    EXPECT_EQ(segment_plane_mode(c.target_is_layer ? &layer : &picture, &picture, c.lines), c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SegmentPlaneModeTest,
    ::testing::Values(
        PlaneModeCase{"DepthPassBeforeAll", 1, 1, true, kFloaterWaterColor, true, kTileModeDepth},
        PlaneModeCase{"MaskByteSelection", 0, 1, true, kFloaterWaterColor, true, kTileModeMask},
        PlaneModeCase{"ChannelSelection", 0, 4, false, kFloaterImage, false, kTileModeMask},
        PlaneModeCase{"OtherSelectionKind", 0, 5, false, kFloaterImage, true, kTileModeColor},
        PlaneModeCase{"WaterColorLayerLines", 0, 0, true, kFloaterWaterColor, true, kTileModeWet},
        PlaneModeCase{"WaterColorLayerQuads", 0, 0, true, kFloaterWaterColor, false, kTileModeColor},
        PlaneModeCase{"ImageLayer", 0, 0, true, kFloaterImage, true, kTileModeColor},
        PlaneModeCase{"CanvasOfWaterColorType", 0, 0, false, kFloaterWaterColor, true, kTileModeColor}),
    [](const ::testing::TestParamInfo<PlaneModeCase>& param_info) { return param_info.param.name; });

// The right edge tile spans x 480..719 and the bottom one y 480..719 while
// the canvas ends at 700 and 600: nothing may be laid past the edge, where
// it would show once the canvas grows.
TEST_F(SegmentRendererTest, NothingIsPaintedPastTheLayersEdge)
{
    IntRect touched;
    ASSERT_TRUE(segments_.RenderSegment(690.3f, 100.2f, 1.0f, 0x00102030u, 718.6f, 111.7f, 1.0f, 0x00102030u,
                                        &touched, false));
    ASSERT_TRUE(segments_.RenderSegment(300.4f, 590.1f, 1.0f, 0x00102030u, 310.2f, 619.5f, 1.0f, 0x00102030u,
                                        &touched, false));
    const float triangle[6] = {680.0f, 300.0f, 719.0f, 310.0f, 690.0f, 340.0f};
    const float bottom_triangle[6] = {400.0f, 580.0f, 440.0f, 580.0f, 420.0f, 719.0f};
    const float source[6] = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f};
    quads_.RenderTriangle(triangle, source, &touched);
    quads_.RenderTriangle(bottom_triangle, source, &touched);

    int inside = 0;
    for (int32_t y = 0; y < 3 * kTileSide; ++y)
        for (int32_t x = 480; x < 3 * kTileSide; ++x) {
            const bool outside = x >= kWidth || y >= kHeight;
            if (outside)
                ASSERT_EQ(pixel(x, y), kBackground) << x << "," << y;
            else
                inside += pixel(x, y) != kBackground;
        }
    for (int32_t y = kHeight; y < 3 * kTileSide; ++y)
        for (int32_t x = 0; x < 480; ++x)
            ASSERT_EQ(pixel(x, y), kBackground) << x << "," << y;
    EXPECT_GT(inside, 100); // the parts inside the canvas were drawn
    // The segment bounds stop at the canvas too.
    IntRect bounds;
    segments_.SegmentBounds(690.3f, 100.2f, 718.6f, 111.7f, &bounds);
    EXPECT_EQ(bounds, (IntRect{690, 100, 700, 113}));
}

// Two segments over the same two tiles in one undo step: each tile is saved
// once, before its first write, so undoing brings the canvas back exactly.
TEST_F(SegmentRendererTest, EachTileIsSavedOnceBeforeItsFirstWrite)
{
    undo_perform(1);
    paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 9);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    IntRect touched;
    ASSERT_TRUE(segments_.RenderSegment(200.2f, 100.4f, 1.0f, 0x00FF0000u, 280.7f, 120.1f, 1.0f, 0x00FF0000u,
                                        &touched, false));
    ASSERT_TRUE(segments_.RenderSegment(205.6f, 110.3f, 1.0f, 0x000000FFu, 285.1f, 125.8f, 1.0f, 0x000000FFu,
                                        &touched, false));
    EXPECT_NE(read_plane(&document_->color_plane, kHeight, kWidth), before);
    const UndoRecord* record = undo_newest_record();
    ASSERT_NE(record, nullptr);
    for (int cell = 0; cell < 9; ++cell)
        EXPECT_EQ((record->colour_snapshot.cells[cell].flags & CELL_IN_UNDO) != 0, cell == 0 || cell == 1)
            << cell;
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

// A failed save stops the tile and every later one; the stroke goes on.
TEST_F(SegmentRendererTest, AFailedUndoSaveSkipsTheTiles)
{
    undo_failure_raise();
    IntRect touched;
    EXPECT_TRUE(segments_.RenderSegment(10.2f, 10.4f, 1.0f, 0x00FF0000u, 30.7f, 20.1f, 1.0f, 0x00FF0000u,
                                        &touched, false));
    EXPECT_EQ(touched, (IntRect{10, 10, 31, 22}));
    for (int32_t y = 8; y < 24; ++y)
        for (int32_t x = 8; x < 34; ++x)
            ASSERT_EQ(pixel(x, y), kBackground) << x << "," << y;
}

// With wrap-around painting a segment leaving the canvas on the left comes
// back on the right, both ends shifted alike: the copy there lays the same
// pixels as the segment drawn at the copy's place without wrapping.
TEST_F(SegmentRendererTest, WrapAroundDrawsTheReplicas)
{
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    IntRect touched;
    ASSERT_TRUE(segments_.RenderSegment(-5.25f, 100.25f, 1.0f, 0x00102030u, 8.5f, 104.75f, 1.0f, 0x00102030u,
                                        &touched, false));
    document_->wrap_on = 0;
    IntRect reference;
    ASSERT_TRUE(segments_.RenderSegment(694.75f, 300.25f, 1.0f, 0x00102030u, 708.5f, 304.75f, 1.0f,
                                        0x00102030u, &reference, false));
    EXPECT_EQ(touched, (IntRect{0, 99, 700, 106})); // the start's (0, 99, 9, 106) and the replica's
    EXPECT_EQ(reference, (IntRect{694, 299, 700, 306}));
    int painted = 0;
    for (int32_t y = 95; y < 112; ++y)
        for (int32_t x = 688; x < kWidth; ++x) {
            ASSERT_EQ(pixel(x, y), pixel(x, y + 200)) << x << "," << y;
            painted += pixel(x, y) != kBackground;
        }
    EXPECT_GT(painted, 4);
    EXPECT_NE(pixel(3, 103), kBackground);
}

// Bristle-like chains of segments (each linked to the one before it, for
// the joint rule) crossing tile edges and the wrapping edge of the picture,
// more of them than the queue holds: queued and flushed they paint the
// pixels, touch the area and save the tiles that drawing them one by one
// does.
TEST_F(SegmentRendererTest, QueuedSegmentsPaintWhatEachSegmentPaints)
{
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    struct Move {
        float x0, y0, x1, y1, o0, o1;
        uint32_t c0, c1;
        int32_t chain;
    };
    constexpr int32_t kChains = 7;
    std::vector<Move> moves;
    uint32_t seed = 12345;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1 << 24);
    };
    float at[kChains][2];
    for (auto& p : at)
        p[0] = next(200, 280), p[1] = next(200, 280);
    for (int i = 0; i < 700; ++i) {
        const int32_t chain = i % kChains;
        const float x0 = at[chain][0], y0 = at[chain][1];
        // Mostly short moves round the tile corner at (240, 240), a few long
        // ones out past the picture's left and top edges.
        const float reach = i % 50 == 0 ? 260.0f : 9.0f;
        const float x1 = std::clamp(x0 + next(-reach, reach), -20.0f, 720.0f);
        const float y1 = std::clamp(y0 + next(-reach, reach), -20.0f, 620.0f);
        moves.push_back({x0, y0, x1, y1, next(0.2f, 1.2f), next(0.2f, 1.2f), seed & 0xFFFFFF,
                         (seed >> 5) & 0xFFFFFF, chain});
        at[chain][0] = x1, at[chain][1] = y1;
    }
    struct Result {
        std::vector<uint32_t> pixels;
        IntRect touched;
        std::vector<bool> saved;
    };
    const auto paint = [&](bool queued) {
        fill_plane(&document_->color_plane, 3 * kTileSide, 3 * kTileSide, kBackground);
        undo_close_step();
        EXPECT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        float previous[kChains][4];
        bool linked[kChains] = {};
        Result result;
        result.touched.SetEmpty();
        for (const Move& m : moves) {
            segments_.previous_segment = linked[m.chain] ? previous[m.chain] : nullptr;
            if (queued) {
                segments_.QueueSegment(m.x0, m.y0, m.o0, m.c0, m.x1, m.y1, m.o1, m.c1);
            } else {
                IntRect area;
                segments_.RenderSegment(m.x0, m.y0, m.o0, m.c0, m.x1, m.y1, m.o1, m.c1, &area, false);
                result.touched.Union(area);
            }
            linked[m.chain] = true;
            float* p = previous[m.chain];
            p[0] = m.x0, p[1] = m.y0, p[2] = m.x1, p[3] = m.y1;
        }
        segments_.previous_segment = nullptr;
        if (queued)
            segments_.FlushSegments(&result.touched);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                result.pixels.push_back(pixel(x, y));
        const TileGrid& saved = undo_newest_record()->colour_snapshot;
        for (int32_t i = 0; i < saved.rows * saved.columns; ++i)
            result.saved.push_back((saved.cells[i].flags & CELL_IN_UNDO) != 0);
        return result;
    };
    const Result alone = paint(false);
    const Result queued = paint(true);
    document_->wrap_on = 0;
    EXPECT_TRUE(queued.pixels == alone.pixels);
    EXPECT_EQ(queued.touched, alone.touched);
    EXPECT_EQ(queued.saved, alone.saved);
    // The lines reach the four tiles at the corner and, with the long moves
    // and their replicas, tiles beyond them, but not every tile.
    EXPECT_TRUE(alone.saved[0] && alone.saved[1] && alone.saved[3] && alone.saved[4]);
    const auto saved_tiles = std::count(alone.saved.begin(), alone.saved.end(), true);
    EXPECT_GT(saved_tiles, 4);
    EXPECT_LT(saved_tiles, 9);
    // A flush with nothing queued touches nothing.
    IntRect none;
    segments_.FlushSegments(&none);
    EXPECT_GT(none.left, none.right);
}

// A selection of kind 1 paints the mask byte of the colour plane: the
// colour channels stay as they were for both renderers.
TEST_F(SegmentRendererTest, MaskSelectionPaintsOnlyTheMaskByte)
{
    StrokeSelection selection;
    selection.kind = 1;
    stroke_selection = &selection;
    IntRect touched;
    ASSERT_TRUE(segments_.RenderSegment(20.3f, 30.2f, 1.0f, 0x00000000u, 60.8f, 45.1f, 1.0f, 0x00000000u,
                                        &touched, false));
    quads_.SetPixelProcs(&quads_, write_source_position,
                         [](void*, uint8_t* byte, float, float, int32_t, int32_t, int32_t, int32_t,
                            FloaterRecord*) { *byte = 0x55; });
    const float triangle[6] = {100.0f, 100.0f, 140.0f, 100.0f, 100.0f, 140.0f};
    const float source[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    quads_.RenderTriangle(triangle, source, &touched);
    stroke_selection = nullptr;
    int segment_bytes = 0;
    for (int32_t y = 25; y < 50; ++y)
        for (int32_t x = 15; x < 65; ++x) {
            ASSERT_EQ(pixel(x, y) & 0x00FFFFFFu, kBackground & 0x00FFFFFFu) << x << "," << y;
            segment_bytes += pixel(x, y) != kBackground;
        }
    EXPECT_GT(segment_bytes, 30);
    EXPECT_EQ(pixel(110, 110), 0x55808080u);
    EXPECT_EQ(pixel(139, 139), kBackground); // outside the triangle
}

// A depth pass writes the impasto depth plane, saved for undo into the
// step's depth snapshot, and leaves the colour plane alone; a depth pick-up
// averages depths.
TEST_F(SegmentRendererTest, DepthPassPaintsAndPicksUpTheDepthPlane)
{
    ASSERT_TRUE(
        tile_grid_init(&document_->third_plane, document_, kWidth, kHeight, 0, kElementInt32, 1, 0.0, 0.0));
    fill_plane(&document_->third_plane, 3 * kTileSide, 3 * kTileSide, 1000);
    undo_perform(1); // a step begun with the depth plane, so that it keeps it
    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    dab_paint_record.impasto_depth = 0x10000; // raise by up to 1.0 x coverage
    dab_paint_record.impasto_depth8 = 0x100;
    engine_depth_pass = 1;
    IntRect touched;
    ASSERT_TRUE(
        segments_.RenderSegment(250.5f, 20.0f, 1.0f, 40000u, 250.5f, 60.0f, 1.0f, 40000u, &touched, false));
    uint32_t picked = 0;
    segments_.result_color = &picked;
    ASSERT_TRUE(segments_.RenderSegment(300.5f, 20.0f, 1.0f, 0, 300.5f, 60.0f, 1.0f, 0, &touched, true));
    engine_depth_pass = 0;
    EXPECT_EQ(picked, 1000u);
    EXPECT_NE(tile_pixel(&document_->third_plane, 250, 40), 1000u);
    EXPECT_EQ(tile_pixel(&document_->third_plane, 260, 40), 1000u);
    for (int32_t x = 245; x < 256; ++x)
        ASSERT_EQ(pixel(x, 40), kBackground) << x;
    const UndoRecord* record = undo_newest_record();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->plane3_snapshot.cells[1].flags & CELL_IN_UNDO);
    EXPECT_FALSE(record->colour_snapshot.cells[1].flags & CELL_IN_UNDO);
}

// A vertical segment at x = 10.5 covers half of column 10 and half of column
// 11 on every row, so the average is the exact mean of the two colours.
TEST_F(SegmentRendererTest, PickUpAveragesTheCoveredPixels)
{
    for (int32_t y = 0; y < 60; ++y) {
        tile_slot_of(tile_grid_get_tile(&document_->color_plane, 0, 0, 1, 0))->data[y * kTileSide + 10] =
            0xFF2040A1u;
        tile_slot_of(tile_grid_get_tile(&document_->color_plane, 0, 0, 1, 0))->data[y * kTileSide + 11] =
            0xFF406081u;
    }
    uint32_t picked = 0xDEADBEEFu;
    segments_.result_color = &picked;
    IntRect touched;
    ASSERT_TRUE(segments_.RenderSegment(10.5f, 20.0f, 1.0f, 0, 10.5f, 40.0f, 1.0f, 0, &touched, true));
    EXPECT_EQ(picked, 0x00305091u);
    EXPECT_EQ(pixel(10, 30), 0xFF2040A1u); // nothing painted

    // Over nothing: false, and the result is left alone.
    picked = 0xDEADBEEFu;
    EXPECT_FALSE(segments_.RenderSegment(-30.0f, -40.0f, 1.0f, 0, -10.0f, -5.0f, 1.0f, 0, &touched, true));
    EXPECT_EQ(picked, 0xDEADBEEFu);
    EXPECT_EQ(touched.left, INT32_MAX); // the empty accumulator
}

struct BoundsCase {
    std::string name;
    float x0, y0, x1, y1;
    IntRect expected; // left, top, right, bottom; the empty accumulator when empty
};

class SegmentBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(SegmentBoundsTest, BoundsTheLine)
{
    const BoundsCase& c = GetParam();
    SegmentRenderer renderer;
    renderer.stroke_clip_right = 100;
    renderer.stroke_clip_bottom = 80;
    IntRect bounds;
    renderer.SegmentBounds(c.x0, c.y0, c.x1, c.y1, &bounds);
    EXPECT_EQ(bounds, c.expected);
}

constexpr IntRect kEmptyBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentBoundsTest,
    ::testing::Values(
        // Horizontal: y + 0.5 = 10.5, half-width 0.5: rows 10 only; columns floor(2.3)..ceil(7.6).
        BoundsCase{"Horizontal", 2.3f, 10.0f, 7.6f, 10.0f, {2, 10, 8, 11}},
        // Vertical: x + 0.5 = 5.5: column 5; rows 3..ceil(9.2).
        BoundsCase{"Vertical", 5.0f, 3.0f, 5.0f, 9.2f, {5, 3, 6, 10}},
        // 45 degrees, right to left: ordered by y; half-width 0.7071 across x,
        // x at row 2's top edge is 12.5 + 0 = 12.5 against 4.5 at the end.
        BoundsCase{"DiagonalReversed", 12.0f, 2.0f, 4.0f, 10.0f, {3, 2, 14, 10}},
        BoundsCase{"ZeroLength", 5.0f, 5.0f, 5.0f, 5.0f, kEmptyBounds},
        // Clipped to the stroke clip (0, 0, 100, 80) on both ends.
        BoundsCase{"ClippedAtBothEnds", -20.0f, 40.0f, 130.0f, 40.0f, {0, 40, 100, 41}},
        BoundsCase{"OutsideTheClip", 110.0f, 10.0f, 150.0f, 12.0f, kEmptyBounds},
        // The shallow ends are ordered: left from floor(3.2), the line's y at
        // x = 3 (10.5 - 0.25 x 0.2 = 10.45) against the far end's 12.5.
        BoundsCase{"ShallowLeftward", 11.2f, 12.0f, 3.2f, 10.0f, {3, 9, 12, 14}}),
    [](const ::testing::TestParamInfo<BoundsCase>& param_info) { return param_info.param.name; });

// The joint rule moves the start one pixel along the new segment's major
// axis only for a shallow/steep turn along one diagonal; it shows in the
// bounds the call reports.
TEST_F(SegmentRendererTest, JointRuleMovesTheStartOnlyOnADiagonalTurn)
{
    struct JointCase {
        const char* name;
        float previous[4];
        Segment segment;
        IntRect expected;
    };
    const JointCase cases[] = {
        // Shallow up-right then steep up-right: y0 + 1 = 51, x0 + dx/dy = 100 - 0.4.
        {"ShallowThenSteep",
         {90.0f, 55.0f, 100.0f, 50.0f},
         {100.0f, 50.0f, 102.0f, 45.0f},
         {99, 45, 104, 51}},
        // Steep down-left then shallow down-left: x0 + 1 = 101, y0 + dy/dx = 50 - 0.25.
        {"SteepThenShallow",
         {102.0f, 45.0f, 100.0f, 50.0f},
         {100.0f, 50.0f, 92.0f, 52.0f},
         {92, 49, 101, 54}},
        // Down-right turns are left alone.
        {"OtherDiagonal", {90.0f, 45.0f, 100.0f, 50.0f}, {100.0f, 50.0f, 102.0f, 55.0f}, {99, 50, 104, 55}},
        // The previous end is not the new start.
        {"NotJoined", {90.0f, 55.0f, 100.0f, 50.5f}, {100.0f, 50.0f, 102.0f, 45.0f}, {99, 45, 104, 50}},
    };
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        segments_.previous_segment = c.previous;
        IntRect touched;
        ASSERT_TRUE(segments_.RenderSegment(c.segment.x0, c.segment.y0, 1.0f, 0, c.segment.x1, c.segment.y1,
                                            1.0f, 0, &touched, false));
        EXPECT_EQ(touched, c.expected);
    }
}

TEST(SegmentClipTest, ClipsToTheTileGrownByTwoPixels)
{
    SegmentRenderer renderer;
    renderer.tile_clip_right = 240;
    renderer.tile_clip_bottom = 240;
    // From (-12, 100) to (248, 230): the start moves to x = -2, the end to
    // x = 242; y, opacity and t move in proportion.
    float x0 = -12.0f, y0 = 100.0f, a0 = 0.0f, t0 = 0.0f, x1 = 248.0f, y1 = 230.0f, a1 = 1.0f, t1 = 1.0f;
    uint32_t c0 = 0x00000000u, c1 = 0x00FF8000u;
    ASSERT_TRUE(renderer.ClipToTile(&x0, &y0, &a0, &t0, &c0, &x1, &y1, &a1, &t1, &c1));
    EXPECT_FLOAT_EQ(x0, -2.0f);
    EXPECT_FLOAT_EQ(y0, 105.0f);
    EXPECT_NEAR(t0, 10.0f / 260.0f, 1e-6f);
    EXPECT_NEAR(a0, 10.0f / 260.0f, 1e-6f);
    EXPECT_FLOAT_EQ(x1, 242.0f);
    EXPECT_FLOAT_EQ(y1, 227.0f);
    EXPECT_NEAR(t1, 254.0f / 260.0f, 1e-6f);
    EXPECT_NEAR(a1, 254.0f / 260.0f, 1e-6f);
    // The end's colour moved 6/256 of the way back toward the clipped start's
    // (9, 5, 0): 255 - 6 and 128 - 3, the shift rounding down.
    EXPECT_EQ(c1, 0x00F97D00u);
    // The start's colour moved 1/26 of the way (f = 9/256): 255 x 9 x 257
    // + 0x8000 >> 16 = 9 and 128 x 9 x 257 + 0x8000 >> 16 = 5.
    EXPECT_EQ(c0, 0x00090500u);

    // A segment wholly beyond one grown edge is rejected.
    x0 = 243.0f, y0 = 0.0f, x1 = 300.0f, y1 = 200.0f;
    EXPECT_FALSE(renderer.ClipToTile(&x0, &y0, &a0, &t0, &c0, &x1, &y1, &a1, &t1, &c1));
    // One that passes the corner outside the grown tile misses it after clipping.
    x0 = -10.0f, y0 = 232.0f, x1 = 10.0f, y1 = 262.0f;
    EXPECT_FALSE(renderer.ClipToTile(&x0, &y0, &a0, &t0, &c0, &x1, &y1, &a1, &t1, &c1));
}

TEST(SegmentColorTest, InterpolatesIn256thsPerChannel)
{
    engine_depth_pass = 0;
    EXPECT_EQ(lerp_segment_color(0x00FF8040u, 0x00000000u, 128), 0x00804020u);
    EXPECT_EQ(lerp_segment_color(0x00000000u, 0x00FF8040u, 0), 0x00FF8040u);
    EXPECT_EQ(lerp_segment_color(0xFF102030u, 0xFF000000u, 64), 0x0004080Cu); // top byte zero
    // f = 256 overshoots by one before the clamp; no channel carries into the next.
    EXPECT_EQ(lerp_segment_color(0x00FFFFFFu, 0x00000000u, 256), 0x00FFFFFFu);
    EXPECT_EQ(lerp_segment_color(0x00000000u, 0x00FFFFFFu, 256), 0x00000000u);
    engine_depth_pass = 1;
    // Depths: from + ((f x 257 >> 2) x (to - from) + 0x2000 >> 14).
    EXPECT_EQ(lerp_segment_color(40000u, 10000u, 128), 25059u); // 8224 x 30000 + 0x2000 >> 14 = 15059
    EXPECT_EQ(lerp_segment_color(0u, 65535u, 64), 49087u);      // -16448: the shift rounds down
    engine_depth_pass = 0;
}

TEST(PixmapStepsTest, DerivesTheStepsOfAView)
{
    PixelMapView view;
    view.rowBytes = 1000;
    view.width = 240;
    view.bytesPerPixel = 4;
    view.stepDepth = 32;
    view.topDown = 0;
    pixmap_view_update_steps(&view); // not valid yet: nothing derived
    EXPECT_EQ(view.rowUsed, 0);
    view.valid = 1;
    pixmap_view_update_steps(&view);
    EXPECT_EQ(view.rowUsed, 960);
    EXPECT_EQ(view.rowPad, 40);
    EXPECT_EQ(view.rowStep, -1000);
    EXPECT_EQ(view.rowAdvance, -1960);
    view.stepDepth = 0;
    pixmap_view_update_steps(&view);
    EXPECT_EQ(view.rowStep, 0);
    EXPECT_EQ(view.rowAdvance, -960);
}

// A parallelogram (in both destination and source) is drawn without a
// split, and its pixels take the exact affine source position; a twisted
// patch is split down to the cap, and each pixel's source position maps
// back onto the pixel through the patch.
TEST_F(SegmentRendererTest, PatchesSplitOnlyWhenTwisted)
{
    quads_.SetPixelProcs(&quads_, record_sample, nullptr);
    IntRect touched;
    const float parallelogram[8] = {20.0f, 20.0f, 80.0f, 30.0f, 100.0f, 90.0f, 40.0f, 80.0f};
    const float square[8] = {0.0f, 0.0f, 64.0f, 0.0f, 64.0f, 64.0f, 0.0f, 64.0f};
    quads_.RenderQuadPair(parallelogram, square, &touched);
    ASSERT_GT(g_sampled.size(), 3000u);
    for (const SampledPixel& p : g_sampled) {
        ASSERT_EQ(p.depth, 1);
        // x = 20 + 60 s + 20 t, y = 20 + 10 s + 60 t with u = 64 s, v = 64 t.
        const float s = p.u / 64.0f, t = p.v / 64.0f;
        ASSERT_NEAR(20.0f + 60.0f * s + 20.0f * t, float(p.x), 1e-3f);
        ASSERT_NEAR(20.0f + 10.0f * s + 60.0f * t, float(p.y), 1e-3f);
    }
    EXPECT_EQ(touched, (IntRect{20, 20, 100, 90}));
    EXPECT_EQ(quads_.depth, 0);

    // Twist lengths 80.6 and 520: the first is flat enough (below 0.1) after
    // five splits and draws its leaves at depth 6; the second would need
    // more and stops at the cap, drawing at depth 7.
    struct TwistedCase {
        float corners[8];
        int leaf_depth;
    };
    const TwistedCase twisted[] = {
        {{300.0f, 300.0f, 420.0f, 310.0f, 330.0f, 420.0f, 290.0f, 400.0f}, 6},
        {{300.0f, 300.0f, 560.0f, 300.0f, 300.0f, 560.0f, 560.0f, 560.0f}, QuadRenderer::kMaxDepth + 1},
    };
    for (const TwistedCase& c : twisted) {
        SCOPED_TRACE(c.leaf_depth);
        g_sampled.clear();
        quads_.RenderQuadPair(c.corners, square, &touched);
        ASSERT_GT(g_sampled.size(), 3000u);
        const float* q = c.corners;
        for (const SampledPixel& p : g_sampled) {
            ASSERT_EQ(p.depth, c.leaf_depth);
            // F(s, t) = P0 + s (P1 - P0) + t (P3 - P0) + s t ((P0 - P1) + (P2 - P3)).
            const float s = p.u / 64.0f, t = p.v / 64.0f;
            const float fx =
                q[0] + s * (q[2] - q[0]) + t * (q[6] - q[0]) + s * t * (q[0] - q[2] + q[4] - q[6]);
            const float fy =
                q[1] + s * (q[3] - q[1]) + t * (q[7] - q[1]) + s * t * (q[1] - q[3] + q[5] - q[7]);
            ASSERT_NEAR(fx, float(p.x), 0.5f) << p.x << "," << p.y;
            ASSERT_NEAR(fy, float(p.y), 0.5f) << p.x << "," << p.y;
        }
        EXPECT_EQ(quads_.depth, 0);
    }
}

// Triangles wholly above or left of the layer are not sent to the tiles.
TEST_F(SegmentRendererTest, TrianglesOffTheLayerTouchNothing)
{
    const float source[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    const float above[6] = {10.0f, -30.0f, 50.0f, -30.0f, 30.0f, 0.0f};
    const float left[6] = {-40.0f, 10.0f, 0.0f, 10.0f, -20.0f, 50.0f};
    IntRect touched;
    quads_.RenderTriangle(above, source, &touched);
    EXPECT_EQ(touched, kEmptyBounds);
    quads_.RenderTriangle(left, source, &touched);
    EXPECT_EQ(touched, kEmptyBounds);
}

} // namespace
