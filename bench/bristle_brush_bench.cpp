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
// reference engine's rate (1.31 M / 394 k / 128 k px/s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/brush_bench_canvas.h"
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

void BM_BristleStroke(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const double goal = radius == 8 ? 1.31e6 : radius == 32 ? 394e3 : 128e3;
    set_camel_hair_variant(radius);
    g_engine->Prepare();
    if (!undo_begin_canvas(g_canvas, 0, 7, nullptr)) {
        state.SkipWithError("no undo step");
        return;
    }
    stroke_undo_snapshot = 1;
    const std::vector<StrokePoint> points = stroke_points(radius);
    for (auto _ : state) {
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
    undo_close_step();
    stroke_undo_snapshot = 0;
    state.counters["px/s"] =
        benchmark::Counter(double(state.iterations()) * kCanvasWidth, benchmark::Counter::kIsRate);
    char label[96];
    std::snprintf(label, sizeof label, "%d bristles, goal %.0f px/s", int(g_engine->bristle_count()), goal);
    state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_BristleStroke)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    return run_brush_benchmarks(argc, argv, set_up_canvas);
}
