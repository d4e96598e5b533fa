// The rendered engine's triangle fill and its quad renderer's triangle queue
// paint exactly what the quad renderer's scan through the two pixel
// procedures paints, one triangle at a time: pixel for pixel, for every
// profile and source, on both kinds of procedure, under clipping, masks,
// layer transparency and depth passes, and over whole strokes across tile
// corners and the wrapping edge of the picture.
#include "brush/rendered_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "brush/engine_helpers.h"
#include "brush/rendered_ribbon.h"
#include "brush/segment_renderer.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "mosaic/clone_source.h"
#include "raster/pixel_map_view.h"
#include "shell/input_services.h"
#include "tests/brush/engine_helpers_fixture.h"
#include "tests/brush/rendered_fixture.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

// A small deterministic generator for the test shapes.
class FillShapes {
  public:
    float Next(float low, float high)
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return low + (high - low) * float(seed_ >> 8) / float(1 << 24);
    }

  private:
    uint32_t seed_ = 2024;
};

class NoRibbonOutput final : public RibbonOutput {
  public:
    void RenderQuadPair(const float[8], const float[8], IntRect*) override {}
    void RenderTriangle(const float[6], const float[6], IntRect*) override {}
};

// A one-pixel row routine standing for a paint method: the pattern-opacity
// source lays its pixels through it.
int32_t fill_test_method_row(DepositRow* row, DabPaintRecord* paint)
{
    auto* pixel = static_cast<uint32_t*>(row->destination);
    *pixel = (*pixel & 0xFF000000u) | ((paint->primary_color + row->coverage[0]) & 0x00FFFFFFu);
    return 0;
}

// The canvas under the pattern source (a 30 x 40 picture of varied
// content, as the clone source) and the ramp gradation, with the rendered
// engine's state put back after each test.
class RenderedSourcesTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        pattern_ = picture_new_default(30, 40, nullptr, 0xFF000000u, 0);
        ASSERT_NE(pattern_, nullptr);
        paint(&pattern_->color_plane, OktRect{0, 0, 30, 40}, 8);
        saved_clone_source_ = g_clone_source;
        g_clone_source = pattern_;
        ASSERT_TRUE(choose_ramp_gradation());
    }
    void TearDown() override
    {
        g_clone_source = saved_clone_source_;
        picture_release(pattern_);
        UndoTest::TearDown();
    }

    RenderedEngineState state_;
    DocumentRecord* pattern_ = nullptr;
    DocumentRecord* saved_clone_source_ = nullptr;
};

// ---- One triangle at a time, into a view of a 48 x 48 tile

enum class FillCell { Pixel, MaskByte, PlaneByte };

struct FillCase {
    const char* name;
    FillCell cell;
    int32_t profile;
    int16_t brush_source;
    int32_t mask_mode;
    bool mask_layer;
    uint8_t depth_pass;
    uint8_t transparency;
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kFillSide = 48;

// Two copies of the same tile content, one filled through the procedures and
// one through the fill, from a source whose piece changes every value along
// it; the clip stops short of the view on every side, and the mask layer is
// the canvas with varied content.
class RenderedFillTest : public RenderedSourcesTest, public testing::WithParamInterface<FillCase> {
  protected:
    void SetUp() override
    {
        RenderedSourcesTest::SetUp();
        paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 5);
        RibbonPiece& piece = source_.state.pending;
        piece.start_half_width = 5.0f;
        piece.end_half_width = 2.5f;
        piece.start_opacity = 0.95f;
        piece.end_opacity = 0.4f;
        piece.start_color = 0x00C04020;
        piece.end_color = 0x002080F0;
        piece.t0 = 1.25f;
        piece.t1 = 3.9f;
        source_.state.levels[1] = 0.5f;
        source_.state.levels[2] = 1.5f;
        dab_paint_record.impasto_depth8 = 0x180;
        dab_paint_record.primary_color = 0x00102030;
        paint_procs.row = fill_test_method_row;
    }

    // Fills every triangle into a fresh copy of the tile, through the fill or
    // through the procedures; the bytes of the tile afterwards.
    std::vector<uint8_t> Fill(const std::vector<TexturedTriangle>& triangles, bool through_fill)
    {
        const FillCase& c = GetParam();
        std::vector<uint8_t> tile(size_t(kFillSide) * kFillSide * 4);
        for (size_t i = 0; i < tile.size(); ++i)
            tile[i] = uint8_t(paint_value(3, int32_t(i / 64), int32_t(i % 64)) >> 7);
        PixelMapView view;
        view.rowBytes = c.cell == FillCell::PlaneByte ? kFillSide : kFillSide * 4;
        view.width = kFillSide;
        view.height = kFillSide;
        view.depth = view.stepDepth = c.cell == FillCell::PlaneByte ? 8 : 32;
        view.bytesPerPixel = int16_t(view.depth / 8);
        view.topDown = c.cell == FillCell::PlaneByte ? 0 : 1; // rows of the byte plane run upward
        view.valid = 1;
        view.Recompute();
        view.base = tile.data();
        QuadRenderer& renderer = source_.quad_renderer;
        renderer.SetPixelProcs(&source_, rendered_pixel_proc, rendered_byte_proc);
        renderer.SetTriangleFill(through_fill ? rendered_triangle_fill : nullptr);
        if (c.cell == FillCell::PlaneByte)
            renderer.BindTileByteView(&view);
        else
            renderer.BindTileView(&view, c.cell == FillCell::MaskByte);
        renderer.tile_clip_left = 2;
        renderer.tile_clip_top = 3;
        renderer.tile_clip_right = kFillSide - 3;
        renderer.tile_clip_bottom = kFillSide - 4;
        renderer.tile_x_origin = 240;
        renderer.tile_y_origin = 480;
        FloaterRecord* mask = c.mask_layer ? document_ : nullptr;
        for (const TexturedTriangle& t : triangles)
            renderer.FillTriangle(t, 250, 40, mask);
        return tile;
    }

    NoRibbonOutput no_output_;
    RenderedStrokeSource source_{&no_output_};
};

// Triangles of every shape over the tile and past its clip, with texture
// positions beyond 0..1; a few with vertices on the pixel lattice, a sliver
// thinner than a row and one covering the whole clip.
std::vector<TexturedTriangle> fill_test_triangles()
{
    FillShapes shapes;
    std::vector<TexturedTriangle> triangles;
    for (int i = 0; i < 60; ++i) {
        const float reach = i % 3 == 0 ? 30.0f : 7.0f;
        const float cx = shapes.Next(-4.0f, 52.0f), cy = shapes.Next(-4.0f, 52.0f);
        TexturedTriangle t;
        float* points[3][2] = {{&t.x0, &t.y0}, {&t.x1, &t.y1}, {&t.x2, &t.y2}};
        float* texture[3][2] = {{&t.u0, &t.v0}, {&t.u1, &t.v1}, {&t.u2, &t.v2}};
        for (int k = 0; k < 3; ++k) {
            *points[k][0] = cx + shapes.Next(-reach, reach);
            *points[k][1] = cy + shapes.Next(-reach, reach);
            *texture[k][0] = shapes.Next(-0.3f, 1.3f);
            *texture[k][1] = shapes.Next(-0.3f, 1.3f);
        }
        triangles.push_back(t);
    }
    triangles.push_back({4, 5, 20, 5, 4, 21, 0, 0, 1, 0, 0, 1});
    triangles.push_back({20, 5, 20, 21, 4, 21, 1, 0, 1, 1, 0, 1});
    triangles.push_back({1, 30.2f, 46, 30.4f, 23, 30.9f, 0, 0.2f, 1, 0.5f, 0.5f, 0.9f});
    triangles.push_back({-20, -20, 90, 10, 10, 90, 0.1f, 0.0f, 0.9f, 0.5f, 0.4f, 1.0f});
    return triangles;
}

TEST_P(RenderedFillTest, PaintsWhatTheProceduresPaint)
{
    const FillCase& c = GetParam();
    current_variant.profile = c.profile;
    current_variant.brush_source = c.brush_source;
    dab_paint_record.mask_mode = c.mask_mode;
    dab_paint_record.layer_transparency = c.transparency;
    engine_depth_pass = c.depth_pass;
    stroke_paints_depth = c.depth_pass;
    const std::vector<TexturedTriangle> triangles = fill_test_triangles();
    const std::vector<uint8_t> untouched = Fill({}, false);
    const std::vector<uint8_t> procedures = Fill(triangles, false);
    const std::vector<uint8_t> fill = Fill(triangles, true);
    ASSERT_EQ(fill.size(), procedures.size());
    size_t changed = 0;
    for (size_t i = 0; i < fill.size(); ++i) {
        ASSERT_EQ(fill[i], procedures[i]) << "byte " << i;
        changed += procedures[i] != untouched[i];
    }
    EXPECT_GT(changed, 200u) << "the triangles paint";
}

const FillCase kFillCases[] = {
    {"Cusp", FillCell::Pixel, kProfileCusp, kBrushSourceColor, 1, false, 0, 0},
    {"Cubic", FillCell::Pixel, kProfileCubic, kBrushSourceColor, 1, false, 0, 0},
    {"Linear", FillCell::Pixel, kProfileLinear, kBrushSourceColor, 1, false, 0, 0},
    {"Rounded", FillCell::Pixel, kProfileRounded, kBrushSourceColor, 1, false, 0, 0},
    {"WaterColor", FillCell::Pixel, kProfileWaterColor, kBrushSourceColor, 1, false, 0, 0},
    {"Trapezoid", FillCell::Pixel, kProfileTrapezoid, kBrushSourceColor, 1, false, 0, 0},
    {"ProfileOutsideTheSix", FillCell::Pixel, 9, kBrushSourceColor, 1, false, 0, 0},
    {"SourceOutsideTheSix", FillCell::Pixel, kProfileCubic, 7, 1, false, 0, 0},
    {"GradientAcross", FillCell::Pixel, kProfileLinear, kBrushSourceGradient, 1, false, 0, 0},
    {"GradientAlong", FillCell::Pixel, kProfileTrapezoid, kBrushSourceGradientRepeat, 1, false, 0, 0},
    {"PatternAlong", FillCell::Pixel, kProfileRounded, kBrushSourcePattern, 1, false, 0, 0},
    {"PatternWithMask", FillCell::Pixel, kProfileLinear, kBrushSourcePatternWithMask, 1, false, 0, 0},
    {"PatternOpacity", FillCell::Pixel, kProfileCusp, kBrushSourcePatternOpacity, 1, true, 0, 0},
    {"MaskLayer", FillCell::Pixel, kProfileLinear, kBrushSourceColor, 2, true, 0, 0},
    {"InverseMaskLayer", FillCell::Pixel, kProfileWaterColor, kBrushSourceColor, 3, true, 0, 0},
    {"DestinationMask", FillCell::Pixel, kProfileTrapezoid, kBrushSourceColor, 2, false, 0, 0},
    {"LayerTransparency", FillCell::Pixel, kProfileCubic, kBrushSourceColor, 1, false, 0, 1},
    {"DepthPass", FillCell::Pixel, kProfileLinear, kBrushSourceColor, 1, true, 1, 0},
    {"MaskByte", FillCell::MaskByte, kProfileTrapezoid, kBrushSourceColor, 1, false, 0, 0},
    {"PlaneByte", FillCell::PlaneByte, kProfileLinear, kBrushSourceGradientRepeat, 3, true, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedFillTest, testing::ValuesIn(kFillCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- Whole strokes through the engine

struct StrokeFillCase {
    const char* name;
    int32_t profile;
    int16_t brush_source;
    std::vector<std::pair<float, float>> path; // corners, walked in steps of 2 pixels
    bool wrap;
};

void PrintTo(const StrokeFillCase& c, std::ostream* out)
{
    *out << c.name;
}

// How a stroke's triangles are drawn: through the fill or the procedures,
// queued per piece or each on its own.
struct StrokePath {
    bool fill;
    bool queue;
};

class RenderedStrokeFillTest : public RenderedSourcesTest,
                               public testing::WithParamInterface<StrokeFillCase> {
  protected:
    void SetUp() override
    {
        RenderedSourcesTest::SetUp();
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        stroke_undo_snapshot = 1;
        current_variant.radius = 9.0f;
        // Width and opacity follow the pressure, which changes along the stroke.
        current_variant.radius_animator = kExpressionPressure;
        current_variant.min_radius_fraction = 0.4f;
        current_variant.opacity_animator = kExpressionPressure;
    }
    void TearDown() override
    {
        document_->wrap_on = 0;
        stroke_undo_snapshot = 0;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        RenderedSourcesTest::TearDown();
    }

    struct Painted {
        std::vector<uint32_t> pixels;
        IntRect end_area;
        std::vector<bool> saved;
    };

    // The canvas as each stroke starts on it.
    std::vector<uint32_t> Background()
    {
        paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 11);
        return read_plane(&document_->color_plane, kHeight, kWidth);
    }

    Painted Stroke(StrokePath how)
    {
        const StrokeFillCase& c = GetParam();
        Background();
        undo_close_step();
        EXPECT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        std::vector<StrokePoint> points;
        for (size_t i = 0; i + 1 < c.path.size(); ++i) {
            const float dx = c.path[i + 1].first - c.path[i].first,
                        dy = c.path[i + 1].second - c.path[i].second;
            const int steps = std::max(1, int(std::hypot(dx, dy) / 2.0f));
            for (int k = 0; k < steps; ++k) {
                StrokePoint point;
                rendered_cursor_at(&point, c.path[i].first + dx * float(k) / float(steps),
                                   c.path[i].second + dy * float(k) / float(steps));
                point.pressure = 0x10000 - int32_t(points.size() % 23) * 0x800;
                points.push_back(point);
            }
        }
        engine_.BeginStroke(document_, document_, nullptr);
        EXPECT_NE(engine_.source, nullptr);
        QuadRenderer& renderer = engine_.source->quad_renderer;
        renderer.SetTriangleFill(how.fill ? rendered_triangle_fill : nullptr);
        renderer.queue_triangles = how.queue;
        StrokeCursor previous{&points[0], 0, 0x10000, 0};
        engine_.RenderSegment(nullptr, &previous, 1, 0, 0);
        for (size_t i = 1; i < points.size(); ++i) {
            const StrokeCursor next{&points[i], 0x10000, 0x10000, 0};
            engine_.RenderSegment(&previous, &next, 0, 0, 0);
            previous = next;
        }
        Painted painted;
        engine_.EndStroke(&painted.end_area);
        painted.pixels = read_plane(&document_->color_plane, kHeight, kWidth);
        const TileGrid& saved = undo_newest_record()->colour_snapshot;
        for (int32_t i = 0; i < saved.rows * saved.columns; ++i)
            painted.saved.push_back((saved.cells[i].flags & CELL_IN_UNDO) != 0);
        return painted;
    }

    BrushEngineContext context_{0x00FF4010, nullptr, nullptr};
    CRenderedBrush engine_{5, &context_};
};

TEST_P(RenderedStrokeFillTest, EveryWayOfDrawingPaintsTheSamePixels)
{
    const StrokeFillCase& c = GetParam();
    current_variant.profile = c.profile;
    current_variant.brush_source = c.brush_source;
    document_->wrap_on = c.wrap;
    document_->wrap_kind = 1;
    const Painted reference = Stroke({false, false});
    ASSERT_NE(reference.pixels, Background()) << "the stroke paints";
    for (const StrokePath how : {StrokePath{true, false}, StrokePath{false, true}, StrokePath{true, true}}) {
        const Painted painted = Stroke(how);
        const auto first =
            std::mismatch(painted.pixels.begin(), painted.pixels.end(), reference.pixels.begin());
        EXPECT_TRUE(first.first == painted.pixels.end())
            << "fill " << how.fill << " queue " << how.queue << ": pixel "
            << first.first - painted.pixels.begin();
        EXPECT_EQ(painted.end_area, reference.end_area) << "fill " << how.fill << " queue " << how.queue;
        EXPECT_EQ(painted.saved, reference.saved) << "fill " << how.fill << " queue " << how.queue;
    }
}

const StrokeFillCase kStrokeFillCases[] = {
    // Round and round the corner of four tiles, with sharp turns (fans) and a reversal.
    {"TrapezoidAtATileCorner",
     kProfileTrapezoid,
     kBrushSourceColor,
     {{180, 200}, {300, 232}, {226, 296}, {262, 178}, {199.5f, 261.25f}, {320, 250}, {250, 251}},
     false},
    {"GradientAlongTheStroke",
     kProfileCubic,
     kBrushSourceGradientRepeat,
     {{200, 250}, {290, 220}, {240.5f, 300}, {230, 180}},
     false},
    {"PatternAlongTheStroke",
     kProfileRounded,
     kBrushSourcePattern,
     {{260, 170}, {215, 265}, {300, 300}},
     false},
    // Off the left edge and back: the replicas come in on the right.
    {"AcrossTheWrappingEdge", kProfileLinear, kBrushSourceColor, {{40, 120}, {-30, 150}, {25, 200}}, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedStrokeFillTest, testing::ValuesIn(kStrokeFillCases),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
