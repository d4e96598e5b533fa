// Dabs laid on one core through the whole chain: deposit_dab (expressions,
// mask pick), the standard dab procedure, the tile driver with undo saves,
// the plain span procedure and the opacity row routine, into a tiled
// 4000 x 3000 canvas. A round dab (type 0, the Trapezoid profile: full
// coverage up to a one-pixel ramp at the rim) at radius 2, 8, 32 and 128,
// opacity 1.0, no grain, colour 0x003380CC, dabs every 0.25 r along
// horizontal rows from x = r + 1 to 3999 - r, rows spread evenly over the
// canvas, eight dabs per refresh group (no window is open, so a refresh has
// nothing to draw). Beside it, per radius: a memcpy of
// each dab's bytes and the simplest correct per-pixel loop over the same
// dabs, into a flat 4000 x 3000 buffer; and the anchor, the open-source brush
// library laying the same dabs in the same run (BM_DepositOverBrushLibrary,
// when it is installed). The counters give dabs per second and
// Mpixels per second of dab area (dabs/s x pi r^2 / 10^6); the log line gives
// the built dab's coverage area beside pi r^2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "bench/brush_bench_canvas.h"
#include "bench/brush_library_anchor.h"
#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_methods.h"
#include "brush/row_deposit.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_resources.h"
#include "plugins/host/brush_services.h"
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
constexpr int kRefreshGroup = 8;
constexpr double kPi = 3.141592653589793;

struct DabSite {
    int32_t x, y; // 16.16 canvas pixels
};

// The dab centres of one pass over the canvas.
std::vector<DabSite> dab_sites(int radius)
{
    std::vector<DabSite> sites;
    const double step = 0.25 * radius;
    const double first_y = radius + 1, last_y = kCanvasHeight - 1 - radius;
    for (int row = 0; row < kRows; ++row) {
        const double y = first_y + (last_y - first_y) * row / (kRows - 1);
        for (double x = radius + 1; x <= kCanvasWidth - 1 - radius; x += step)
            sites.push_back({int32_t(std::lround(x * 65536.0)), int32_t(std::lround(y * 65536.0))});
    }
    return sites;
}

void set_round_variant(int radius)
{
    BrushVariant& variant = current_variant;
    variant = BrushVariant{};
    variant.dab_type = 0;
    variant.stroke_type = 0;
    variant.pen_type = 2; // the cover method
    variant.profile = 6;  // Trapezoid
    variant.radius = float(radius);
    variant.min_radius_fraction = 1.0f;
    variant.radius_log = 1.1f;
    variant.thinness = 1.0f;
    variant.opacity = 1.0f;
    variant.grain = 0.0f;
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::jitter_animator,
          &BrushVariant::opacity_animator, &BrushVariant::grain_animator, &BrushVariant::graduation_animator,
          &BrushVariant::depth_animator})
        variant.*animator = uint8_t(kExpressionNone);
}

// The built dab's coverage summed over its phase-0 mask, in pixels.
double dab_coverage_area()
{
    const DabMask* mask = current_dab_table.set(0, 0)->mask(0);
    double sum = 0;
    for (int32_t i = 0; i < int32_t(mask->height) * mask->width; ++i)
        sum += mask->coverage()[i];
    return sum / 255.0;
}

DocumentRecord* g_canvas = nullptr;

// Makes the canvas and prints each radius's dab: its coverage area beside
// pi r^2, its mask size and phases.
bool set_up_canvas()
{
    g_canvas = set_up_brush_canvas(kCanvasHeight, kCanvasWidth);
    if (g_canvas == nullptr)
        return false;
    for (int radius : {2, 8, 32, 128}) {
        set_round_variant(radius);
        if (build_current_dab(false) == kDabBuildDone) {
            const DabMask* mask = current_dab_table.set(0, 0)->mask(0);
            std::printf(
                "radius %d: Trapezoid coverage area %.1f px, pi r^2 %.1f px, mask %d x %d, %d phases\n",
                radius, dab_coverage_area(), kPi * radius * radius, mask->width, mask->height,
                current_dab_table.set(0, 0)->phases);
        }
    }
    return true;
}

// The variant of `radius` built and the cover method's procedures installed
// onto the canvas with one undo step for the run (each tile is saved before
// its first write); false, with the reason, when that failed.
bool prepare_deposit(benchmark::State& state, int radius)
{
    set_round_variant(radius);
    if (build_current_dab(false) != kDabBuildDone) {
        state.SkipWithError("the dab could not be built");
        return false;
    }
    set_paint_color(kColor);
    dab_paint_record.mask_mode = 1;
    dab_paint_record.layer_transparency = 0;
    dab_paint_record.separate_mask = 0;
    paint_procs = PaintProcedureSlots{};
    paint_procs.dab = dab_proc_standard;
    paint_procs.span = span_proc_plain;
    paint_procs.row = deposit_opacity;
    select_color_variability_proc();
    if (!undo_begin_canvas(g_canvas, 0, 7, nullptr)) {
        state.SkipWithError("no undo step");
        return false;
    }
    stroke_undo_snapshot = 1;
    return true;
}

void finish_deposit()
{
    undo_close_step();
    stroke_undo_snapshot = 0;
}

// One deposit_dab at every site, in refresh groups.
void deposit_sites(const std::vector<DabSite>& sites)
{
    StrokePoint point;
    point.pressure = 0x10000;
    DabContext context;
    context.point = &point;
    context.velocity = 0x10000;
    context.direction_x = 0x10000;
    for (size_t i = 0; i < sites.size(); i += kRefreshGroup) {
        const size_t end = std::min(sites.size(), i + kRefreshGroup);
        for (size_t j = i; j < end; ++j) {
            point.x = sites[j].x;
            point.y = sites[j].y;
            deposit_dab(&context);
        }
    }
}

void BM_DepositDab(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (!prepare_deposit(state, radius))
        return;
    const std::vector<DabSite> sites = dab_sites(radius);
    for (auto _ : state)
        deposit_sites(sites);
    finish_deposit();
    report_marks(state, radius, sites.size(), "dabs/s");
}

brush_anchor::Canvas* g_library_canvas = nullptr;

// Ours beside the brush library on the same dab centres, in turn within each
// iteration so that load on the machine hits both alike: our pass as
// BM_DepositDab, then the library laying the same number of dabs of the same
// radius and colour (opaque, hard) in groups of the same size onto its own
// 4000 x 3000 canvas, each timed in processor time. The counter "times" is our rate over the library's.
void BM_DepositOverBrushLibrary(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (anchor_missing(state, g_library_canvas))
        return;
    if (!prepare_deposit(state, radius))
        return;
    const std::vector<DabSite> sites = dab_sites(radius);
    std::vector<brush_anchor::PenPoint> centres;
    for (const DabSite& site : sites)
        centres.push_back({float(site.x / 65536.0), float(site.y / 65536.0)});
    run_beside_anchor(
        state,
        [&] {
            deposit_sites(sites);
            return sites.size();
        },
        [&] {
            return brush_anchor::lay_dabs(g_library_canvas, centres, float(radius), kColor, kRefreshGroup);
        });
    finish_deposit();
}

// The references' flat canvas: static storage, as the program's pooled
// allocator is not meant for blocks this large.
uint32_t g_flat_canvas[size_t(kCanvasWidth) * kCanvasHeight];

// The dab rectangles of one pass, for the two references.
// A dab's top-left corner and the mask rows and columns that fall on the
// canvas (the mask may reach a pixel beyond r).
struct FlatDab {
    int32_t left, top;
    int32_t first_row, end_row, first_column, end_column;
};

std::vector<FlatDab> flat_dabs(int radius, const DabMask& mask)
{
    std::vector<FlatDab> dabs;
    for (const DabSite& site : dab_sites(radius)) {
        FlatDab dab;
        dab.left = (site.x >> 16) - mask.center_col;
        dab.top = (site.y >> 16) - mask.center_row;
        dab.first_row = std::max(0, -dab.top);
        dab.end_row = std::min<int32_t>(mask.height, kCanvasHeight - dab.top);
        dab.first_column = std::max(0, -dab.left);
        dab.end_column = std::min<int32_t>(mask.width, kCanvasWidth - dab.left);
        dabs.push_back(dab);
    }
    return dabs;
}

void BM_MemcpyDabBytes(benchmark::State& state)
{
    const int radius = int(state.range(0));
    set_round_variant(radius);
    if (build_current_dab(false) != kDabBuildDone) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    const DabMask& mask = *current_dab_table.set(0, 0)->mask(0);
    const std::vector<FlatDab> dabs = flat_dabs(radius, mask);
    uint32_t* canvas = g_flat_canvas;
    std::fill_n(canvas, std::size(g_flat_canvas), 0x00FFFFFFu);
    std::vector<uint32_t> source(size_t(mask.width) * mask.height, kColor);
    for (auto _ : state) {
        for (const FlatDab& dab : dabs)
            for (int32_t y = dab.first_row; y < dab.end_row; ++y)
                std::memcpy(&canvas[size_t(dab.top + y) * kCanvasWidth + size_t(dab.left + dab.first_column)],
                            &source[size_t(y) * mask.width], size_t(dab.end_column - dab.first_column) * 4);
        benchmark::DoNotOptimize(canvas);
    }
    report_marks(state, radius, dabs.size(), "dabs/s");
}

// Each channel moved toward the colour by coverage / 255, rounded.
void BM_SimplePixelLoop(benchmark::State& state)
{
    const int radius = int(state.range(0));
    set_round_variant(radius);
    if (build_current_dab(false) != kDabBuildDone) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    const DabMask& mask = *current_dab_table.set(0, 0)->mask(0);
    const std::vector<FlatDab> dabs = flat_dabs(radius, mask);
    uint32_t* canvas = g_flat_canvas;
    std::fill_n(canvas, std::size(g_flat_canvas), 0x00FFFFFFu);
    for (auto _ : state) {
        for (const FlatDab& dab : dabs) {
            for (int32_t y = dab.first_row; y < dab.end_row; ++y) {
                uint32_t* row = &canvas[size_t(dab.top + y) * kCanvasWidth + size_t(dab.left)];
                const uint8_t* coverage = mask.row(y);
                for (int32_t x = dab.first_column; x < dab.end_column; ++x) {
                    const uint32_t c = coverage[x];
                    uint32_t out = row[x] & 0xFF000000u;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const int32_t d = int32_t((row[x] >> shift) & 0xFF);
                        const int32_t p = int32_t((kColor >> shift) & 0xFF);
                        out |= uint32_t(d + ((p - d) * int32_t(c) + 127) / 255) << shift;
                    }
                    row[x] = out;
                }
            }
        }
        benchmark::DoNotOptimize(canvas);
    }
    report_marks(state, radius, dabs.size(), "dabs/s");
}

// The warm-up passes make each tile's first save for undo (a copy of the
// tile); the measured passes still ask the undo store for every tile a dab
// touches.
BENCHMARK(BM_DepositDab)->Apply(brush_radii)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepositOverBrushLibrary)->Apply(brush_radii)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDabBytes)->Apply(brush_radii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplePixelLoop)->Apply(brush_radii)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    g_library_canvas = brush_anchor::open_canvas(kCanvasWidth, kCanvasHeight);
    const int result = run_brush_benchmarks(argc, argv, set_up_canvas);
    brush_anchor::close_canvas(g_library_canvas);
    return result;
}
