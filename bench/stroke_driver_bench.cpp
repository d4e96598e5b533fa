// Whole strokes on one core through the stroke driver: stroke_start, a
// stroke_add_point every 8.137 x 0.25 r pixels, stroke_end, with the
// automatic recording open (each point recorded as it comes), each stroke its
// own undo step. A round dab (type 0, the Trapezoid profile) at radius 2, 8,
// 32 and 128, opacity 1.0, no grain, colour 0x003380CC, spaced 0.25 r
// (advance 0.25), one stroke along each of the dab-deposit benchmark's 16 rows
// of a tiled 4000 x 3000 canvas; no window is open, so a refresh has nothing
// to draw. Beside it, per radius and in the same run, the bare deposit_dab
// over the very dab centres the strokes lay: with an undo step per row, as
// the strokes have (the baseline of the driver's and the recording's cost),
// and with one undo step for the run, as in the dab-deposit benchmark. The
// summary at the end sets the rates beside the goals. BM_DriverCostOverBare
// lays the same dabs bare and through whole strokes in turn within each
// iteration, which is the fair measure of what the driver and the recording
// add (separate benchmarks meet the tile cache in different states).
// BM_StrokeOverBrushLibrary sets the whole strokes beside the open-source
// brush library's engine stroking the same points in the same run (when it
// is installed).
//
// BM_CloneOverOpacity: the same strokes painted with method 11 (clone
// opacity, clone type 1, resat 1.0) from a patterned 4000 x 3000 clone
// source at an offset, and with method 2, in turn within each iteration,
// each timed in processor time; the summary sets the clone rate beside its
// limit, two thirds of method 2's.
//
// BM_SegmentOfEightDabs: one stroke_add_point eight dabs long at radius 32
// and the refresh that follows (stroke_update_display), into a 1280 x 1024
// window of the headless screen showing the canvas at 100%; in ms per segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/brush_bench_canvas.h"
#include "bench/brush_library_anchor.h"
#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_methods.h"
#include "brush/method_categories.h"
#include "brush/paint_procs.h"
#include "brush/row_deposit.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "plugins/host/brush_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording_auto.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/view_render.h"

namespace {

constexpr int16_t kCanvasWidth = 4000;
constexpr int16_t kCanvasHeight = 3000;
constexpr int16_t kViewWidth = 1280;
constexpr int16_t kViewHeight = 1024;
constexpr uint32_t kColor = 0x003380CC;
constexpr int kRows = 16;
constexpr double kDabsPerPoint = 8.137;
constexpr uint8_t kUntitled[] = {0};

// The goals (twice the reference library's rates) by radius.
const std::map<int, double> kGoalDabsPerSecond = {{2, 1.59e6}, {8, 654e3}, {32, 49.2e3}, {128, 3990}};

DocumentRecord* g_canvas = nullptr;
OktWindowRecord* g_window = nullptr;
std::string g_session_folder;
// The dabs laid since the counter was cleared: the bench's colour procedure
// counts them (it is asked once per dab and is never active).
int64_t g_dabs = 0;
std::map<int, double> g_bare_rates;     // an undo step per row
std::map<int, double> g_bare_run_rates; // one undo step for the run
std::map<int, double> g_driver_rates;
// Method 11 and method 2 strokes timed in turn, by radius.
std::map<int, std::pair<double, double>> g_clone_rates;
constexpr double kCloneShareLimit = 2.0 / 3.0;
DocumentRecord* g_clone_source_picture = nullptr;

int32_t counting_color_procedure(int16_t operation, uint32_t*, const DabContext* context)
{
    if (operation == kColorProcIsActive && context != nullptr)
        ++g_dabs;
    return 0;
}

double row_y(int row, int radius)
{
    const double first_y = radius + 1, last_y = kCanvasHeight - 1 - radius;
    return first_y + (last_y - first_y) * row / (kRows - 1);
}

StrokePoint pen_at(double x, double y)
{
    StrokePoint point;
    point.x = int32_t(std::lround(x * 65536.0));
    point.y = int32_t(std::lround(y * 65536.0));
    point.time = -1;
    point.pressure = 0x10000;
    point.wheel = 0x10000;
    return point;
}

// The pen samples of one row: from x = r + 1 to 3999 - r every 8.137 x 0.25 r.
std::vector<StrokePoint> row_points(int row, int radius)
{
    std::vector<StrokePoint> points;
    const double step = kDabsPerPoint * 0.25 * radius, y = row_y(row, radius);
    const double last_x = kCanvasWidth - 1 - radius;
    for (double x = radius + 1; x < last_x; x += step)
        points.push_back(pen_at(x, y));
    points.push_back(pen_at(last_x, y));
    return points;
}

// The pen samples of every row.
std::vector<std::vector<StrokePoint>> all_row_points(int radius)
{
    std::vector<std::vector<StrokePoint>> rows;
    for (int row = 0; row < kRows; ++row)
        rows.push_back(row_points(row, radius));
    return rows;
}

void set_round_variant(int radius)
{
    BrushVariant& variant = current_variant;
    variant = BrushVariant{};
    variant.dab_type = 0;
    variant.stroke_type = kStrokeSingle;
    variant.pen_type = kMethodOpacity;
    variant.profile = 6; // Trapezoid
    variant.radius = float(radius);
    variant.min_radius_fraction = 1.0f;
    variant.radius_log = 1.1f;
    variant.thinness = 1.0f;
    variant.opacity = 1.0f;
    variant.advance = 0.25f;
    variant.min_advance = 0.0f;
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::jitter_animator,
          &BrushVariant::opacity_animator, &BrushVariant::grain_animator, &BrushVariant::graduation_animator,
          &BrushVariant::depth_animator})
        variant.*animator = uint8_t(kExpressionNone);
}

// The variant of `radius` built and its paint procedures installed; false
// when the dab could not be built.
bool prepare_brush(int radius)
{
    set_round_variant(radius);
    if (build_current_dab(false) != kDabBuildDone)
        return false;
    set_paint_color(kColor);
    paint_procs = PaintProcedureSlots{};
    paint_procs.dab = dab_proc_standard;
    paint_procs.span = span_proc_plain;
    paint_procs.row = deposit_opacity;
    select_color_variability_proc();
    stroke_state.color_procedure = counting_color_procedure;
    return true;
}

// One stroke along each row.
void paint_rows(const std::vector<std::vector<StrokePoint>>& rows)
{
    for (const std::vector<StrokePoint>& points : rows) {
        if (!stroke_start(points.front()))
            std::abort();
        for (size_t i = 1; i < points.size(); ++i)
            stroke_add_point(points[i]);
        stroke_end();
    }
}

void report_goal(benchmark::State& state, int radius)
{
    state.counters["goal_dabs/s"] = kGoalDabsPerSecond.at(radius);
}

// Keeps the rate of the last run of a benchmark for the summary.
void note_rate(std::map<int, double>& rates, int radius, double dabs,
               std::chrono::steady_clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0)
        rates[radius] = dabs / seconds;
}

// The driver beside the bare deposit and the goal, per radius.
void print_summary()
{
    std::printf("\n%6s %15s %15s %15s %12s %9s %13s\n", "radius", "bare, step/row", "bare, one step",
                "whole stroke", "goal", "of goal", "cost over bare");
    for (const auto& [radius, goal] : kGoalDabsPerSecond) {
        const auto bare = g_bare_rates.find(radius), driver = g_driver_rates.find(radius);
        if (bare == g_bare_rates.end() || driver == g_driver_rates.end())
            continue;
        const auto run = g_bare_run_rates.find(radius);
        std::printf("%6d %13.0f/s %13.0f/s %13.0f/s %10.0f/s %8.2fx %12.1f%%\n", radius, bare->second,
                    run != g_bare_run_rates.end() ? run->second : 0.0, driver->second, goal,
                    driver->second / goal, (bare->second / driver->second - 1.0) * 100.0);
    }
}

void BM_StrokeDriver(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (!prepare_brush(radius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    const std::vector<std::vector<StrokePoint>> rows = all_row_points(radius);
    g_dabs = 0;
    paint_rows(rows); // the dabs of one pass
    const int64_t per_pass = g_dabs;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        paint_rows(rows);
    note_rate(g_driver_rates, radius, double(per_pass) * double(state.iterations()), start);
    report_marks(state, radius, size_t(per_pass), "dabs/s");
    report_goal(state, radius);
}

// The dab centres the driver lays along one row, collected from a pass.
std::vector<StrokePoint> g_sites;

int32_t site_collecting_procedure(int16_t operation, uint32_t*, const DabContext* context)
{
    if (operation == kColorProcIsActive && context != nullptr)
        g_sites.push_back(*context->point);
    return 0;
}

// The dab centres the strokes lay along the rows, row by row.
std::vector<std::vector<StrokePoint>> collect_sites(int radius, size_t* dabs)
{
    std::vector<std::vector<StrokePoint>> sites;
    *dabs = 0;
    stroke_state.color_procedure = site_collecting_procedure;
    for (int row = 0; row < kRows; ++row) {
        g_sites.clear();
        paint_rows({row_points(row, radius)});
        sites.push_back(g_sites);
        *dabs += g_sites.size();
    }
    stroke_state.color_procedure = counting_color_procedure;
    return sites;
}

// The stroke state of a bare deposit straight onto the canvas.
void target_canvas_bare()
{
    stroke_document = g_canvas;
    stroke_target_layer = g_canvas;
    stroke_selection = nullptr;
    dab_paint_record.mask_mode = 1;
    dab_paint_record.layer_transparency = 0;
    dab_paint_record.separate_mask = 0;
    stroke_undo_snapshot = 1;
}

// One bare deposit_dab at every site, with an undo step per row when asked.
void deposit_sites(const std::vector<std::vector<StrokePoint>>& sites, bool step_per_row)
{
    StrokePoint point;
    DabContext context;
    context.point = &point;
    context.velocity = 0x10000;
    context.direction_x = 0x10000;
    for (const std::vector<StrokePoint>& row : sites) {
        if (step_per_row && !undo_begin_canvas(g_canvas, 0, 1, nullptr))
            std::abort();
        for (const StrokePoint& site : row) {
            point = site;
            deposit_dab(&context);
        }
    }
}

// range(1) 1: one undo step per row, as each stroke has (the baseline of the
// driver's cost); 0: one undo step for the whole run, as in the dab-deposit
// benchmark (every tile saved once, in the warm-up).
void BM_BareDepositDab(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const bool step_per_row = state.range(1) != 0;
    if (!prepare_brush(radius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    size_t dabs = 0;
    const std::vector<std::vector<StrokePoint>> sites = collect_sites(radius, &dabs);
    target_canvas_bare();
    if (!step_per_row && !undo_begin_canvas(g_canvas, 0, 7, nullptr)) {
        state.SkipWithError("no undo step");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        deposit_sites(sites, step_per_row);
    note_rate(step_per_row ? g_bare_rates : g_bare_run_rates, radius,
              double(dabs) * double(state.iterations()), start);
    undo_close_step();
    stroke_undo_snapshot = 0;
    report_marks(state, radius, dabs, "dabs/s");
}

// The driver's and the recording's cost measured fairly: each iteration lays
// the same dabs once bare (an undo step per row) and once through whole
// strokes, one after the other, so that both meet the tile cache and the
// undo store in the same state (fresh snapshot pages cost the same to both).
// The counter "cost" is the whole strokes' time over the bare time, less 1.
void BM_DriverCostOverBare(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (!prepare_brush(radius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    size_t dabs = 0;
    const std::vector<std::vector<StrokePoint>> sites = collect_sites(radius, &dabs);
    const std::vector<std::vector<StrokePoint>> rows = all_row_points(radius);
    std::chrono::duration<double> bare{}, whole{};
    for (auto _ : state) {
        target_canvas_bare();
        const auto t0 = std::chrono::steady_clock::now();
        deposit_sites(sites, true);
        undo_close_step();
        stroke_undo_snapshot = 0;
        const auto t1 = std::chrono::steady_clock::now();
        paint_rows(rows);
        const auto t2 = std::chrono::steady_clock::now();
        bare += t1 - t0;
        whole += t2 - t1;
    }
    if (bare.count() > 0 && whole.count() > 0) {
        const double passes = double(state.iterations());
        state.counters["bare_dabs/s"] = double(dabs) * passes / bare.count();
        state.counters["whole_dabs/s"] = double(dabs) * passes / whole.count();
        state.counters["cost_%"] = (whole.count() / bare.count() - 1.0) * 100.0;
    }
}

brush_anchor::Canvas* g_library_canvas = nullptr;

// Whole strokes beside the brush library's engine along the same pen points,
// in turn within each iteration so that load on the machine hits both
// alike, each timed in processor time: our strokes as BM_StrokeDriver, then
// the library's brush (radius, colour, opaque, hard, a dab every 0.25 radius)
// stroked along the same points onto its own 4000 x 3000 canvas, one atomic
// section a point. The counter "times" is our rate over the library's.
void BM_StrokeOverBrushLibrary(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (anchor_missing(state, g_library_canvas))
        return;
    if (!prepare_brush(radius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    std::vector<std::vector<StrokePoint>> rows;
    std::vector<std::vector<brush_anchor::PenPoint>> pen_rows;
    for (int row = 0; row < kRows; ++row) {
        rows.push_back(row_points(row, radius));
        std::vector<brush_anchor::PenPoint>& pen = pen_rows.emplace_back();
        for (const StrokePoint& point : rows.back())
            pen.push_back({float(point.x / 65536.0), float(point.y / 65536.0)});
    }
    run_beside_anchor(
        state,
        [&] {
            g_dabs = 0;
            paint_rows(rows);
            return g_dabs;
        },
        [&] { return brush_anchor::paint_strokes(g_library_canvas, pen_rows, float(radius), kColor); });
}

// One segment eight dabs long at radius 32 (spacing 8 pixels) and its
// refresh, drawn into the window; the stroke runs back and forth across
// the view's middle row.
void BM_SegmentOfEightDabs(benchmark::State& state)
{
    constexpr int kRadius = 32;
    if (!prepare_brush(kRadius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    g_canvas->window = g_window;
    const double y = kViewHeight / 2, segment = 8 * 0.25 * kRadius;
    double x = 200;
    bool forward = true;
    if (!stroke_start(pen_at(x, y)))
        std::abort();
    g_dabs = 0;
    for (auto _ : state) {
        x += forward ? segment : -segment;
        if (x > kViewWidth - 200 || x < 200)
            forward = !forward;
        stroke_add_point(pen_at(x, y));
        stroke_update_display();
    }
    stroke_end();
    g_canvas->window = nullptr;
    state.counters["dabs_per_segment"] =
        state.iterations() > 0 ? double(g_dabs) / double(state.iterations()) : 0.0;
}

BENCHMARK(BM_BareDepositDab)
    ->ArgNames({"radius", "step_per_row"})
    ->ArgsProduct({{2, 8, 32, 128}, {1, 0}})
    ->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeDriver)->Apply(brush_radii)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverCostOverBare)->Apply(brush_radii)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeOverBrushLibrary)->Apply(brush_radii)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentOfEightDabs)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 clone source whose every pixel differs from its neighbours,
// chosen as the source with the offset (-37, -23) pending for the next stroke.
bool set_up_clone_source()
{
    g_clone_source_picture = picture_new_default(kCanvasHeight, kCanvasWidth, nullptr, 0x00FFFFFF, 0);
    if (g_clone_source_picture == nullptr)
        return false;
    std::vector<uint32_t> row(kCanvasWidth);
    for (int16_t y = 0; y < kCanvasHeight; ++y) {
        for (int16_t x = 0; x < kCanvasWidth; ++x)
            row[size_t(x)] = 0xFF000000u | uint32_t(x * 7 + y * 13) * 0x010305u;
        if (!tile_grid_put_row(&g_clone_source_picture->color_plane, y, 0, kCanvasWidth, row.data()))
            return false;
    }
    set_clone_source_document(g_clone_source_picture);
    set_clone_type(1, 1);
    const std::vector<StrokePoint> first = row_points(0, 32);
    place_clone_point(int16_t((first.front().x >> 16) - 37), int16_t((first.front().y >> 16) - 23), true);
    return true;
}

// The paint method of the strokes that follow: 11 cloning (category 5), or 2.
void use_method(int16_t method)
{
    current_variant.pen_type = method;
    current_variant.resat = 1.0f;
    brush_method_category = method == kMethodCloneOpacity ? kMethodCategoryCloning : 0;
    select_paint_procs();
}

void BM_CloneOverOpacity(benchmark::State& state)
{
    const int radius = int(state.range(0));
    if (!prepare_brush(radius)) {
        state.SkipWithError("the dab could not be built");
        return;
    }
    const std::vector<std::vector<StrokePoint>> rows = all_row_points(radius);
    std::chrono::duration<double> clone_time{}, opacity_time{};
    double clone_dabs = 0, opacity_dabs = 0;
    for (auto _ : state) {
        use_method(kMethodCloneOpacity);
        g_dabs = 0;
        const auto t0 = process_cpu_time();
        paint_rows(rows);
        const auto t1 = process_cpu_time();
        clone_dabs += double(g_dabs);
        use_method(kMethodOpacity);
        g_dabs = 0;
        const auto t2 = process_cpu_time();
        paint_rows(rows);
        const auto t3 = process_cpu_time();
        opacity_dabs += double(g_dabs);
        clone_time += t1 - t0;
        opacity_time += t3 - t2;
    }
    if (clone_time.count() <= 0 || opacity_time.count() <= 0 || opacity_dabs <= 0)
        return;
    const double clone_rate = clone_dabs / clone_time.count(),
                 opacity_rate = opacity_dabs / opacity_time.count();
    state.counters["clone_dabs/s"] = clone_rate;
    state.counters["opacity_dabs/s"] = opacity_rate;
    state.counters["share"] = clone_rate / opacity_rate;
    state.counters["limit"] = kCloneShareLimit;
    g_clone_rates[radius] = {clone_rate, opacity_rate};
}

// Method 11 beside method 2 and the limit, per radius.
void print_clone_summary()
{
    if (g_clone_rates.empty())
        return;
    std::printf("\n%6s %15s %15s %9s %9s\n", "radius", "method 11", "method 2", "share", "limit");
    for (const auto& [radius, rates] : g_clone_rates)
        std::printf("%6d %13.0f/s %13.0f/s %8.3f %8.3f %s\n", radius, rates.first, rates.second,
                    rates.first / rates.second, kCloneShareLimit,
                    rates.first / rates.second >= kCloneShareLimit ? "met" : "MISSED");
}

BENCHMARK(BM_CloneOverOpacity)->Arg(32)->Arg(128)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

// The automatic recording in a session file of a fresh folder under $TMPDIR.
bool open_automatic_recording()
{
    const char* tmp = std::getenv("TMPDIR");
    g_session_folder =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/lumarti_stroke_bench_XXXXXX";
    if (mkdtemp(g_session_folder.data()) == nullptr)
        return false;
    uint8_t path[256];
    OktCToPascal(g_session_folder.c_str(), path);
    int16_t volume = 0;
    int32_t folder = 0;
    if (OktHSetVol(path, 0, 0) != kOktNoErr || OktHGetVol(nullptr, &volume, &folder) != kOktNoErr)
        return false;
    uint8_t name[16];
    OktCToPascal("Sessions", name);
    if (!session_file_create(name, volume, folder))
        return false;
    SessionFile* file = session_file_open(name, volume, folder, kOktPermReadWrite);
    if (file == nullptr)
        return false;
    session_list_reset();
    session_library_files() = {kSessionFileEntry, -1, -1, file};
    open_auto_record_session();
    return auto_record_session() != nullptr;
}

// The canvas, the window for the segment benchmark (shown only while it
// runs), the stroke buffer and the recording.
bool set_up()
{
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{1100, 1320}));
    g_canvas = set_up_brush_canvas(kCanvasHeight, kCanvasWidth);
    if (g_canvas == nullptr || !alloc_stroke_point_buffer() || !open_automatic_recording() ||
        !set_up_clone_source())
        return false;
    const OktRect content{20, 10, int16_t(20 + kViewHeight), int16_t(10 + kViewWidth)};
    g_window = OktNewCWindow(nullptr, &content, kUntitled, true, kOktDocumentProc, kOktInFront, false, 0);
    if (g_window == nullptr)
        return false;
    DocumentRecord& document = *g_canvas;
    document.window_rect = OktRect{0, 0, kViewHeight, kViewWidth};
    document.view_height = kViewHeight;
    document.view_width = kViewWidth;
    document.zoom = 0x10000;
    document.picture_origin = FixedPoint{(kViewWidth / 2) << 16, (kViewHeight / 2) << 16};
    document.window_origin = FixedPoint{(kViewWidth / 2) << 16, (kViewHeight / 2) << 16};
    view_transform_set(&document.transforms, document.picture_origin, document.window_origin, document.zoom,
                       document.rotation);
    document.visible_rect = picture_rect_to_window_clip(document, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_library_canvas = brush_anchor::open_canvas(kCanvasWidth, kCanvasHeight);
    const int result = run_brush_benchmarks(argc, argv, set_up);
    brush_anchor::close_canvas(g_library_canvas);
    print_summary();
    print_clone_summary();
    close_script_system();
    std::error_code ignored;
    if (!g_session_folder.empty())
        std::filesystem::remove_all(g_session_folder, ignored);
    return result;
}
