// The bristle engine painting one stroke on one core: a camel-hair brush
// with the program's bristle table and feature size 1 (the default), so the
// bristle count is what Prepare gives for the radius (about one bristle a
// square pixel of the disc, up to the 10,000 cap), at radius 8, 32 and
// 128, pressure 1, opacity 1.0, no pick-up mixing (resaturation 1, bleed 0),
// colour 0x003380CC, into a tiled 4000 x 3000 canvas with one undo step for
// the run. The stroke runs horizontally across the whole canvas at mid
// height with an input point every 0.25 r (the spacing at which the
// reference engine lays its dabs). The counter gives pixels of stroke length
// per second; the label gives the bristle count and the goal of twice the
// reference engine's rate (1.31 M / 394 k / 128 k px/s). Beside it, the
// open-source brush library paints the same stroke in its pigment mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/brush_bench_canvas.h"
#include "bench/brush_library_anchor.h"
#include "brush/bristle_brush.h"
#include "brush/engine_helpers.h"
#include "brush/engine_table.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_resources.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kCanvasWidth = 4000;
constexpr int16_t kCanvasHeight = 3000;
constexpr uint32_t kColor = 0x003380CC;

DocumentRecord* g_canvas = nullptr;
CBristleBrush* g_engine = nullptr;

bool set_up_canvas()
{
    g_canvas = set_up_brush_canvas(kCanvasHeight, kCanvasWidth);
    if (g_canvas == nullptr)
        return false;
    paint_colour_onto_canvas();
    brush_random_set_seed(1);
    brush_engine_context->engine_color = kColor;
    g_engine = static_cast<CBristleBrush*>(new_bristle_brush(0, brush_engine_context));
    return g_engine != nullptr;
}

void set_camel_hair_variant(int radius)
{
    BrushVariant& v = current_variant;
    v = BrushVariant{};
    v.dab_type = kDabCamelHair;
    v.pen_type = 2;
    v.radius = float(radius);
    v.min_radius_fraction = 1;
    v.feature_size = 1;
    v.opacity = 1;
    v.resat = 1;
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::jitter_animator, &BrushVariant::opacity_animator,
          &BrushVariant::resat_animator, &BrushVariant::bleed_animator, &BrushVariant::depth_animator})
        v.*animator = uint8_t(kExpressionNone);
}

// The stroke's points, 16.16: every 0.25 r from the left edge to the right.
std::vector<StrokePoint> stroke_points(int radius)
{
    std::vector<StrokePoint> points;
    const double step = 0.25 * radius;
    for (double x = 0; x <= kCanvasWidth; x += step) {
        StrokePoint p;
        p.x = int32_t(std::lround(x * 65536.0));
        p.y = (kCanvasHeight / 2) << 16;
        p.pressure = 0x10000;
        p.wheel = 0x10000;
        points.push_back(p);
    }
    return points;
}

double fixed_goal(int radius)
{
    return radius == 8 ? 1.31e6 : radius == 32 ? 394e3 : 128e3;
}

// One stroke through the engine along `points`.
void paint_stroke(const std::vector<StrokePoint>& points)
{
    g_engine->BeginStroke(g_canvas, g_canvas, nullptr);
    StrokeCursor previous{&points[0], 0, 0x10000, 0};
    g_engine->RenderSegment(nullptr, &previous, 1, 0, 0);
    for (size_t i = 1; i < points.size(); ++i) {
        const StrokeCursor next{&points[i], 0x10000, 0x10000, 0};
        g_engine->RenderSegment(&previous, &next, 0, 0, 0);
        previous = next;
    }
    IntRect end;
    g_engine->EndStroke(&end);
}

// The camel hair of `radius` prepared, inside an undo step whose snapshots
// the strokes take, as a painted stroke is; false (the case skipped) when no
// step could be opened. end_bristle_case closes it.
bool begin_bristle_case(benchmark::State& state, int radius)
{
    set_camel_hair_variant(radius);
    g_engine->Prepare();
    if (!undo_begin_canvas(g_canvas, 0, 7, nullptr)) {
        state.SkipWithError("no undo step");
        return false;
    }
    stroke_undo_snapshot = 1;
    return true;
}
void end_bristle_case()
{
    undo_close_step();
    stroke_undo_snapshot = 0;
}

void BM_BristleStroke(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const double goal = fixed_goal(radius);
    if (!begin_bristle_case(state, radius))
        return;
    const std::vector<StrokePoint> points = stroke_points(radius);
    for (auto _ : state)
        paint_stroke(points);
    end_bristle_case();
    state.counters["px/s"] =
        benchmark::Counter(double(state.iterations()) * kCanvasWidth, benchmark::Counter::kIsRate);
    char label[96];
    std::snprintf(label, sizeof label, "%d bristles, goal %.0f px/s", int(g_engine->bristle_count()), goal);
    state.SetLabel(label);
}

brush_anchor::Canvas* g_library_canvas = nullptr;

// The same stroke beside the brush library's engine in its pigment mode (a
// round hard opaque dab of the radius every 0.25 radius along the same pen
// points onto its own 4000 x 3000 canvas), in turn within each iteration and
// each in processor time. Counters: both rates in pixels of stroke per
// second, "times" ours over the library's, and "goal" the rate asked of us,
// the higher of the fixed goal and twice the library's.
void BM_BristleStrokeOverBrushLibrary(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (anchor_missing(state, g_library_canvas) || !begin_bristle_case(state, radius))
        return;
    const std::vector<StrokePoint> points = stroke_points(radius);
    std::vector<std::vector<brush_anchor::PenPoint>> pen(1);
    for (const StrokePoint& p : points)
        pen[0].push_back({float(p.x / 65536.0), float(p.y / 65536.0)});
    brush_anchor::set_pigment_mode(g_library_canvas, 1.0f);
    // Each side counts one stroke's length a pass as its "dabs".
    run_beside_anchor(
        state,
        [&] {
            paint_stroke(points);
            return kCanvasWidth;
        },
        [&] {
            brush_anchor::paint_strokes(g_library_canvas, pen, float(radius), kColor);
            return kCanvasWidth;
        });
    end_bristle_case();
    if (state.counters.count("times") == 0)
        return;
    const double ours = state.counters["ours_dabs/s"], library = state.counters["library_dabs/s"];
    state.counters.erase("ours_dabs/s");
    state.counters.erase("library_dabs/s");
    state.counters["ours_px/s"] = ours;
    state.counters["library_px/s"] = library;
    state.counters["goal_px/s"] = std::max(fixed_goal(radius), 2 * library);
}

} // namespace

BENCHMARK(BM_BristleStroke)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_BristleStrokeOverBrushLibrary)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

int main(int argc, char** argv)
{
    g_library_canvas = brush_anchor::open_canvas(kCanvasWidth, kCanvasHeight);
    const int result = run_brush_benchmarks(argc, argv, set_up_canvas);
    brush_anchor::close_canvas(g_library_canvas);
    return result;
}
