// The rendered brush engine on one core: a 4000-px horizontal stroke at
// radius 8, 32 and 128, pressure 1, through the whole engine (expressions,
// the paint well, the ribbon, the quad renderer with its triangle queue, tile
// visits and undo saves, and the triangle fill) into a tiled canvas. The
// Trapezoid profile, the colour source, opacity 1.0, no grain; an input point
// every 0.25 r, as a dab engine would get a dab. Beside it the simplest correct
// loop painting the same ribbon (a 4000 x 2r band blended at full coverage)
// into a flat buffer. Counters: pixels of stroke length per second, and
// Mpixels per second of ribbon area.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "bench/brush_bench_canvas.h"
#include "brush/brush_state.h"
#include "brush/engine_helpers.h"
#include "brush/rendered_brush.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_resources.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kCanvasWidth = 4400;
constexpr int16_t kCanvasHeight = 600;
constexpr int32_t kStrokeLength = 4000;
constexpr float kStrokeStart = 150.0f;
constexpr float kStrokeRow = 300.0f;
constexpr uint32_t kColor = 0x003380CC;

void set_rendered_variant(int radius)
{
    BrushVariant& variant = current_variant;
    variant = BrushVariant{};
    variant.dab_type = kDabRendered;
    variant.pen_type = kMethodOpacity;
    variant.profile = kProfileTrapezoid;
    variant.brush_source = kBrushSourceColor;
    variant.radius = float(radius);
    variant.min_radius_fraction = 1.0f;
    variant.thinness = 1.0f;
    variant.opacity = 1.0f;
    variant.resat = 1.0f; // the well keeps the colour: no pick-up mixing
    variant.radius_animator = kExpressionNone;
    variant.opacity_animator = kExpressionNone;
}

DocumentRecord* g_canvas = nullptr;

bool set_up_canvas()
{
    g_canvas = set_up_brush_canvas(kCanvasHeight, kCanvasWidth);
    if (g_canvas == nullptr)
        return false;
    return true;
}

void report(benchmark::State& state, int radius)
{
    const double length = double(state.iterations()) * kStrokeLength;
    state.counters["stroke px/s"] = benchmark::Counter(length, benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] = benchmark::Counter(length * 2.0 * radius / 1e6, benchmark::Counter::kIsRate);
}

void BM_RenderedStroke(benchmark::State& state)
{
    const int radius = int(state.range(0));
    set_rendered_variant(radius);
    paint_colour_onto_canvas();
    engine_depth_pass = 0;
    dab_paint_record.pick_up_underlying = 0;
    BrushEngineContext context{kColor, nullptr, nullptr};
    CRenderedBrush engine(5, &context);
    // One undo step for the whole run: each tile is saved before its first write.
    if (!undo_begin_canvas(g_canvas, 0, 7, nullptr)) {
        state.SkipWithError("no undo step");
        return;
    }
    stroke_undo_snapshot = 1;

    const float step = 0.25f * float(radius);
    const int points = int(std::ceil(float(kStrokeLength) / step)) + 1;
    std::vector<StrokePoint> stroke(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float x = kStrokeStart + std::min(float(kStrokeLength), float(i) * step);
        stroke[size_t(i)].x = int32_t(x * 65536.0f);
        stroke[size_t(i)].y = int32_t(kStrokeRow * 65536.0f);
        stroke[size_t(i)].pressure = 0x10000;
    }
    for (auto _ : state) {
        engine.BeginStroke(g_canvas, g_canvas, nullptr);
        StrokeCursor previous{&stroke[0], 0, 0x10000, 0};
        engine.RenderSegment(nullptr, &previous, 1, 0, 0);
        for (size_t i = 1; i < stroke.size(); ++i) {
            const StrokeCursor next{&stroke[i], 0x10000, 0x10000, 0};
            engine.RenderSegment(&previous, &next, 0, 0, 0);
            previous = next;
        }
        IntRect area;
        engine.EndStroke(&area);
        benchmark::DoNotOptimize(area);
    }
    undo_close_step();
    stroke_undo_snapshot = 0;
    report(state, radius);
}

// The reference's flat canvas: static storage, as the program's pooled
// allocator is not meant for blocks this large.
uint32_t g_flat_canvas[size_t(kCanvasWidth) * kCanvasHeight];

// The same band, each channel moved all the way to the colour by a full
// coverage through the general rounded blend.
void BM_SimpleBandLoop(benchmark::State& state)
{
    const int radius = int(state.range(0));
    uint32_t* canvas = g_flat_canvas;
    std::fill_n(canvas, std::size(g_flat_canvas), 0x00FFFFFFu);
    const int32_t top = int32_t(kStrokeRow) - radius, bottom = int32_t(kStrokeRow) + radius;
    const int32_t left = int32_t(kStrokeStart), right = left + kStrokeLength;
    const uint32_t coverage = 0x10000;
    for (auto _ : state) {
        for (int32_t y = top; y < bottom; ++y) {
            uint32_t* row = &canvas[size_t(y) * kCanvasWidth];
            for (int32_t x = left; x < right; ++x) {
                uint32_t out = row[x] & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int32_t d = int32_t((row[x] >> shift) & 0xFF);
                    const int32_t p = int32_t((kColor >> shift) & 0xFF);
                    out |= uint32_t(d + ((p - d) * int32_t(coverage) + 0x8000) / 0x10000) << shift;
                }
                row[x] = out;
            }
        }
        benchmark::DoNotOptimize(canvas);
    }
    report(state, radius);
}

BENCHMARK(BM_RenderedStroke)->Arg(8)->Arg(32)->Arg(128)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleBandLoop)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_brush_benchmarks(argc, argv, set_up_canvas);
}
