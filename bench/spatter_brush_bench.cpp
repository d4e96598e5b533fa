// The spray engines on one core into a tiled 4000 x 3000 canvas, through the
// whole tile walk (tile driver, undo saves, tile pins) and the row kernels.
//
// Dab-like: the airbrush's soft drop (CSpatterBrush::PaintDrop, the cubic
// profile the spray uses) and the projection airbrush's ellipse
// (CPureAirbrush::PaintProjection, tilt 0, height r, spread pi/4, so a
// circle of radius r, Cubic profile) at radius 2, 8, 32 and 128, opacity
// 1.0, laid every 0.25 r along 16 horizontal rows spread over the canvas, in
// Mpixels per second of drop area (pi r^2). Beside them, the simplest
// correct per-pixel loop over the same drops into a flat buffer, as a
// measure of the machine in the same run.
//
// Strokes: a 4000-px horizontal stroke at radius 8, 32 and 128 with pressure
// 1, tilt 0, its points every 0.25 r (where the reference places its dabs),
// through BeginStroke, RenderSegment and EndStroke, in pixels of stroke per
// second. The projection airbrush paints a circle of radius r per segment;
// the airbrush sprays 16 drops of diameter r / 2 per segment from a cone of
// reach r (spread pi/4), so its drops cover pi r^2 per segment, as one dab
// of radius r does.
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
#include "brush/engine_table.h"
#include "brush/projection_airbrush.h"
#include "brush/spatter_brush.h"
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

constexpr int16_t kCanvasWidth = 4000;
constexpr int16_t kCanvasHeight = 3000;
constexpr uint32_t kColor = 0x003380CC;
constexpr int kRows = 16;
constexpr int kStrokeRows = 4;
constexpr float kQuarterTurn = 0.785398163f; // pi / 4: tan = 1
constexpr float kStrokeLength = 4000.0f;

DocumentRecord* g_canvas = nullptr;

bool set_up_canvas()
{
    g_canvas = set_up_brush_canvas(kCanvasHeight, kCanvasWidth);
    if (g_canvas == nullptr)
        return false;
    paint_colour_onto_canvas();
    ensure_brush_engine_context().engine_color = kColor;
    return true;
}

void set_spray_variant(int radius)
{
    BrushVariant& variant = current_variant;
    variant = BrushVariant{};
    variant.pen_type = kMethodOpacity;
    variant.radius = float(radius);
    variant.min_radius_fraction = 1.0f;
    variant.opacity = 1.0f;
    variant.spread = kQuarterTurn;
    variant.flow = 16.0f;
    variant.min_flow = 1.0f;
    variant.feature_size = float(radius) / 2.0f;
    variant.profile = kProfileCubic;
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::feature_size_animator, &BrushVariant::flow_animator,
          &BrushVariant::jitter_animator, &BrushVariant::opacity_animator, &BrushVariant::depth_animator})
        variant.*animator = kExpressionNone;
}

struct Site {
    float x, y;
};

// The centres of one pass of dab-like drops over the canvas.
std::vector<Site> dab_sites(int radius)
{
    std::vector<Site> sites;
    const double step = 0.25 * radius;
    const double first_y = radius + 1, last_y = kCanvasHeight - 1 - radius;
    for (int row = 0; row < kRows; ++row) {
        const double y = first_y + (last_y - first_y) * row / (kRows - 1);
        for (double x = radius + 1; x <= kCanvasWidth - 1 - radius; x += step)
            sites.push_back({float(x), float(y)});
    }
    return sites;
}

// One undo step around the run: each tile is saved before its first write.
class BenchUndoStep {
  public:
    BenchUndoStep() : open_(undo_begin_canvas(g_canvas, 0, 7, nullptr)) { stroke_undo_snapshot = 1; }
    ~BenchUndoStep()
    {
        if (open_)
            undo_close_step();
        stroke_undo_snapshot = 0;
    }
    bool open() const { return open_; }

  private:
    bool open_;
};

void BM_SoftDrop(benchmark::State& state)
{
    const int radius = int(state.range(0));
    set_spray_variant(radius);
    CSpatterBrush* brush = static_cast<CSpatterBrush*>(new_spatter_brush(2, &ensure_brush_engine_context()));
    const BenchUndoStep step;
    if (brush == nullptr || !step.open()) {
        state.SkipWithError("no engine or no undo step");
        return;
    }
    brush->BeginStroke(g_canvas, g_canvas, nullptr);
    const std::vector<Site> sites = dab_sites(radius);
    for (auto _ : state)
        for (const Site& site : sites)
            benchmark::DoNotOptimize(brush->PaintDrop(site.x, site.y, kColor, 2.0f * float(radius), 1.0f, 2));
    report_marks(state, radius, sites.size(), "drops/s");
}

void BM_ProjectionEllipse(benchmark::State& state)
{
    const int radius = int(state.range(0));
    set_spray_variant(radius);
    CPureAirbrush* brush = static_cast<CPureAirbrush*>(new_pure_airbrush(4, &ensure_brush_engine_context()));
    const BenchUndoStep step;
    if (brush == nullptr || !step.open()) {
        state.SkipWithError("no engine or no undo step");
        return;
    }
    brush->BeginStroke(g_canvas, g_canvas, nullptr);
    brush->projection_color = kColor;
    const std::vector<Site> sites = dab_sites(radius);
    const SprayVector down{0.0f, 0.0f, -1.0f};
    for (auto _ : state)
        for (const Site& site : sites)
            benchmark::DoNotOptimize(
                brush->PaintProjection(g_canvas, {site.x, site.y, float(radius)}, down, kQuarterTurn, 1.0f));
    report_marks(state, radius, sites.size(), "drops/s");
}

// The references' flat canvas: static storage, as the program's pooled
// allocator is not meant for blocks this large.
uint32_t g_flat_canvas[size_t(kCanvasWidth) * kCanvasHeight];

// The simplest correct loop over the same drops, into a flat 4000 x 3000
// buffer: every pixel of the drop's box, its distance in double precision,
// the cubic weight and a per-channel blend.
void BM_SimpleDropLoop(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const std::vector<Site> sites = dab_sites(radius);
    uint32_t* canvas = g_flat_canvas;
    std::fill_n(canvas, std::size(g_flat_canvas), 0x00FFFFFFu);
    for (auto _ : state) {
        for (const Site& site : sites) {
            const int32_t top = std::max(0, int32_t(std::ceil(site.y - radius)));
            const int32_t bottom = std::min<int32_t>(kCanvasHeight, int32_t(std::ceil(site.y + radius)));
            const int32_t left = std::max(0, int32_t(std::ceil(site.x - radius)));
            const int32_t right = std::min<int32_t>(kCanvasWidth, int32_t(std::ceil(site.x + radius)));
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x) {
                    const double dx = (x - site.x) / radius, dy = (y - site.y) / radius;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 >= 1.0)
                        continue;
                    const double s = std::sqrt(d2);
                    const auto c = int32_t((1.0 - 3.0 * d2 + 2.0 * d2 * s) * 65536.0 + 0.5);
                    uint32_t& pixel = canvas[size_t(y) * kCanvasWidth + size_t(x)];
                    uint32_t out = pixel & 0xFF000000u;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const int32_t d = int32_t((pixel >> shift) & 0xFF);
                        const int32_t p = int32_t((kColor >> shift) & 0xFF);
                        out |= uint32_t(d + (((p - d) * c + 0x8000) >> 16)) << shift;
                    }
                    pixel = out;
                }
        }
        benchmark::DoNotOptimize(canvas);
    }
    report_marks(state, radius, sites.size(), "drops/s");
}

// A horizontal stroke across the canvas, points every 0.25 r.
void run_stroke(CBrush& brush, int radius, float y)
{
    StrokePoint point;
    point.pressure = 0x10000;
    point.wheel = 0x10000;
    StrokeCursor previous{}, cursor{};
    StrokePoint previous_point = point;
    const float step = 0.25f * float(radius);
    brush.BeginStroke(g_canvas, g_canvas, nullptr);
    bool first = true;
    for (float x = 0.0f; x <= kStrokeLength; x += step) {
        point.x = int32_t(x * 65536.0f);
        point.y = int32_t(y * 65536.0f);
        cursor.point = &point;
        brush.RenderSegment(first ? nullptr : &previous, &cursor, first ? 1 : 0, 0, 0);
        previous_point = point;
        previous = cursor;
        previous.point = &previous_point;
        first = false;
    }
    IntRect end;
    brush.EndStroke(&end);
}

void stroke_benchmark(benchmark::State& state, CBrush* brush)
{
    const int radius = int(state.range(0));
    set_spray_variant(radius);
    const BenchUndoStep step;
    if (brush == nullptr || !step.open()) {
        state.SkipWithError("no engine or no undo step");
        return;
    }
    // Four rows of strokes, so that the warm-up makes each tile's first save
    // for undo and the measured strokes only ask the undo store again.
    int row = 0;
    for (auto _ : state)
        run_stroke(
            *brush, radius,
            float(radius + 1 + (row++ % kStrokeRows) * (kCanvasHeight - 2 * radius - 2) / kStrokeRows));
    state.counters["stroke px/s"] =
        benchmark::Counter(double(state.iterations()) * kStrokeLength, benchmark::Counter::kIsRate);
}

void BM_AirbrushStroke(benchmark::State& state)
{
    stroke_benchmark(state, new_spatter_brush(2, &ensure_brush_engine_context()));
}

void BM_ProjectionStroke(benchmark::State& state)
{
    stroke_benchmark(state, new_pure_airbrush(4, &ensure_brush_engine_context()));
}

BENCHMARK(BM_SoftDrop)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleDropLoop)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectionEllipse)
    ->Arg(2)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AirbrushStroke)->Arg(8)->Arg(32)->Arg(128)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectionStroke)->Arg(8)->Arg(32)->Arg(128)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_brush_benchmarks(argc, argv, set_up_canvas);
}
