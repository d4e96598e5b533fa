// Paths: a 1000-vertex star rendered into the selection mask of a
// 4000 x 3000 document beside the simplest 4 x 4-sampled loop and a Cairo A8
// fill of the same star; widening and curve fitting of a 10,000-vertex
// outline; the 'QWKT' form of 100 paths of 1000 points written and read
// back beside a memcpy of the same bytes. Run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_resource.h"
#include "shapes/paths/path_widen.h"
#include "shapes/paths/stroke_outline.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/origin_affine.h"

#if LUMARTI_BENCH_HAVE_CAIRO
#include <cairo.h>
#endif

namespace {

// Path operations are timed here beside plain baselines, so that their rates can be compared
// within one run. star_points makes vertices in 16.16 fixed point and path_of turns them into a
// PathRecord that the caller must free. The fills and strokes cover one 4000 x 3000 plane, and the
// fills report its pixels as items. Widening and fitting work on the path they are given, so they
// get a fresh one per iteration with the clock stopped. Each resource case builds its own
// ResourceScene, which owns its paths. Where a result is checked, failure aborts the run, so a
// broken step cannot pass for a fast one.
constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
// 12,000,000 pixels, counted whole for each fill, including the part of the plane outside the
// star.
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// Points around (2000, 1500): a star of `n` vertices alternating between
// two radii, or (inner = outer) a round outline.
std::vector<FixedPoint> star_points(int n, double outer, double inner, double wobble = 0)
{
    std::vector<FixedPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        // Odd vertices take the inner radius, so a star needs an even n: with an odd one the last
        // and first vertices would both be outer. The wobble moves the radius in 37 waves round
        // the circle.
        const double r = (i % 2 ? inner : outer) + wobble * std::sin(37.0 * a);
        // Multiplying by 65536 gives 16.16 fixed point: vertex 0 of the star, at radius 1400, is
        // (3400, 1500), stored as 222822400 and 98304000. A coordinate must stay below 32768 to
        // fit.
        points.push_back(
            FixedPoint{int32_t((2000 + r * std::cos(a)) * 65536), int32_t((1500 + r * std::sin(a)) * 65536)});
    }
    return points;
}

// Copies the points into a handle with one extra slot that repeats the first point and closes the
// outline; point_count leaves that copy out. 1000 vertices take 1001 * 8 = 8008 bytes and count as
// 1000. The count is 16 bits wide, so n may not exceed 32,767. The caller frees the path with
// free_path, or with free_path_list once it is in a list.
PathRecord* path_of(const std::vector<FixedPoint>& points, uint16_t flags)
{
    PathRecord* path = new_path_record();
    const int n = int(points.size());
    path->points = OktNewHandle((n + 1) * 8);
    auto* p = reinterpret_cast<FixedPoint*>(*path->points);
    std::copy(points.begin(), points.end(), p);
    p[n] = p[0];
    path->point_count = int16_t(n);
    path->flags = flags;
    compute_path_bounds(path);
    return path;
}

// Built on first use and then kept, so the fills being compared work from identical vertices.
const std::vector<FixedPoint>& star()
{
    static const auto s = star_points(1000, 1400, 500);
    return s;
}

void BM_RasterizePathStar(benchmark::State& state)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0xFF808080, 0);
    if (!document)
        std::abort();
    PathRecord* path = path_of(star(), kPathActive | kPathWinding);
    for (auto _ : state) {
        OktRect changed{};
        rasterize_path(document, path, nullptr, &changed);
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    free_path(path);
    picture_release(document);
}

// The simplest correct 4 x 4-sampled fill, 16 point tests a pixel under the
// nonzero rule: each of a pixel row's four sample rows finds where the
// star's edges cross it (with their directions) and sorts the crossings;
// each of the pixel's 16 sample points is then inside when the crossings to
// its left wind round it. The 8-bit coverage rows go into a plain buffer.
void BM_SimpleSampledStar(benchmark::State& state)
{
    // Where an edge meets a sample line, in pixels; the winding is 1 for an edge running towards
    // larger y and -1 for the opposite direction.
    struct Crossing {
        double x;
        int winding;
    };
    const std::vector<FixedPoint>& p = star();
    std::vector<uint8_t> mask(static_cast<size_t>(kPixels));
    std::vector<Crossing> crossings;
    const size_t n = p.size();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = mask.data() + size_t(y) * kWidth;
            // The mask byte itself counts the hits of the four sample lines, so it has to start
            // from zero on each pass.
            std::fill(row, row + kWidth, uint8_t(0));
            for (int sub = 0; sub < 4; ++sub) {
                // The sample lines lie at the centres of quarter rows: y + 0.125, 0.375, 0.625 and
                // 0.875.
                const double sy = y + (sub + 0.5) / 4;
                crossings.clear();
                for (size_t i = 0; i < n; ++i) {
                    const double y0 = p[i].y / 65536.0, y1 = p[(i + 1) % n].y / 65536.0;
                    // An edge counts when exactly one end is at or above the line. A vertex lying
                    // on the line is thus not counted twice where the outline passes through it,
                    // and horizontal edges drop out, which keeps the division below from dividing
                    // by zero.
                    if ((y0 <= sy) == (y1 <= sy))
                        continue;
                    const double x0 = p[i].x / 65536.0, x1 = p[(i + 1) % n].x / 65536.0;
                    // Linear interpolation along the edge: from (10, 0) to (14, 4), the line at
                    // 1.125 is crossed at x = 11.125 with winding 1.
                    crossings.push_back({x0 + (sy - y0) / (y1 - y0) * (x1 - x0), y1 > y0 ? 1 : -1});
                }
                std::sort(crossings.begin(), crossings.end(),
                          [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                // Both carry over from pixel to pixel: the samples move rightwards through sorted
                // crossings, so each crossing is added once per line.
                size_t next = 0;
                int winding = 0;
                for (int x = 0; x < kWidth; ++x) {
                    int hits = 0;
                    for (int s = 0; s < 4; ++s) {
                        const double sx = x + (s + 0.5) / 4;
                        for (; next < crossings.size() && crossings[next].x < sx; ++next)
                            winding += crossings[next].winding;
                        hits += winding != 0 ? 1 : 0;
                    }
                    row[x] = uint8_t(row[x] + hits);
                }
            }
            // Four hits on each of four lines make at most 16, which scales to 255; 8 hits give
            // 127, as the division truncates.
            for (int x = 0; x < kWidth; ++x)
                row[x] = uint8_t(row[x] * 255 / 16);
        }
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

#if LUMARTI_BENCH_HAVE_CAIRO
void BM_CairoA8FillStar(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (auto _ : state) {
        // cairo_fill consumes the current path, so the star is traced anew, inside the timing, for
        // each fill.
        cairo_new_path(cr);
        const std::vector<FixedPoint>& p = star();
        cairo_move_to(cr, p[0].x / 65536.0, p[0].y / 65536.0);
        for (size_t i = 1; i < p.size(); ++i)
            cairo_line_to(cr, p[i].x / 65536.0, p[i].y / 65536.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Finishes pending drawing before the pixels are reached directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoA8FillStar)->Unit(benchmark::kMillisecond);
#endif

// A 1000-vertex open polyline waving across the picture.
std::vector<FixedPoint> polyline_points()
{
    std::vector<FixedPoint> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(
            FixedPoint{int32_t((20 + i * 3.9) * 65536), int32_t((1500 + 1200 * std::sin(i * 0.05)) * 65536)});
    return points;
}

// Makes the open stroke that Cairo's polyline case is compared with: same points, same caps and
// joins, width in pixels. The caller frees the shape with free_shape_floater.
ShapeRecord* polyline_shape(double width)
{
    const std::vector<FixedPoint> points = polyline_points();
    ShapeRecord* shape = alloc_shape_record();
    const auto n = int16_t(points.size());
    if (!shape || alloc_shape_points(shape, n) != 0)
        std::abort();
    ShapePoint* p = shape_points(shape);
    for (int16_t i = 0; i < n; ++i) {
        p[i].flags = kShapePointCubic | kShapePointCornerBit;
        // Each segment is a cubic whose controls sit on its two ends, so it runs straight while
        // still taking the curve form. The modulo keeps the last point's lookup in range.
        p[i].anchor = p[i].first_control = points[size_t(i)];
        p[i].second_control = points[size_t((i + 1) % n)];
    }
    // No segment leaves the end of an open path, so the last point loses its cubic flag; this must
    // follow the loop that set it.
    p[n - 1].flags = kShapePointCornerBit;
    p[n] = p[0];
    shape->flags = kFloaterStrokeOn | kShapeOpenPath;
    shape->stroke_width = int32_t(width * 65536);
    shape->stroke_ends = 0x00; // butt caps, mitre joins
    shape->miter_limit = 4 << 16;
    return shape;
}

struct CoverageTarget {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(kPixels));
};

// Receives one run of coverage, where 0x10000 is full, and stores it as bytes: 0x8000 becomes 127
// and 0x10000 becomes 255. Clamping keeps the product within 32 bits and the result within a byte.
// The position is not checked here, so runs must lie inside the kWidth x kHeight plane given to
// Begin.
void write_coverage(void* user, int32_t row, int32_t first, int32_t count, const int32_t* coverage)
{
    uint8_t* out = static_cast<CoverageTarget*>(user)->bytes.data() + size_t(row) * kWidth + first;
    for (int32_t i = 0; i < count; ++i)
        out[i] = uint8_t(std::clamp(coverage[i], 0, 0x10000) * 255 >> 16);
}

void BM_ScanShapeStroke(benchmark::State& state)
{
    // The Bezier buffer and the shared converter must exist before the loop uses g_scan_converter.
    if (!init_bezier_buffer() || !make_shared_scan_converter())
        std::abort();
    ShapeRecord* shape = polyline_shape(12);
    CoverageTarget target;
    OriginAffine identity;
    for (auto _ : state) {
        // One iteration is a full cycle: Begin opens the plane, the stroke's outline is scanned,
        // and Render passes the coverage to write_coverage.
        if (!g_scan_converter->Begin(kScanNonZero, kWidth, kHeight))
            std::abort();
        scan_shape_stroke(shape, identity, FixedPoint{});
        (void)g_scan_converter->Render(&target, write_coverage);
        benchmark::DoNotOptimize(target.bytes.data());
    }
    free_shape_floater(shape);
}

#if LUMARTI_BENCH_HAVE_CAIRO
void BM_CairoA8StrokePolyline(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The mitre limit stays at Cairo's default of 10 against the shape's 4. The polyline turns by
    // about 42 degrees at most, a mitre ratio near 1.07, so neither limit cuts a join.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const std::vector<FixedPoint> p = polyline_points();
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_move_to(cr, p[0].x / 65536.0, p[0].y / 65536.0);
        for (size_t i = 1; i < p.size(); ++i)
            cairo_line_to(cr, p[i].x / 65536.0, p[i].y / 65536.0);
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoA8StrokePolyline)->Unit(benchmark::kMillisecond);
#endif

// Equal radii with a wobble of 40 give a round outline whose radius runs between 960 and 1040.
const std::vector<FixedPoint>& outline()
{
    static const auto s = star_points(10000, 1000, 1000, 40);
    return s;
}

// Building and orienting the path stay outside the timing, and a new path each time keeps one
// widening from starting on the result of the last. The distance is 10 pixels in 16.16.
void BM_WidenFrisket10000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PathRecord* path = path_of(outline(), kPathActive);
        orient_path_tree(path, 0);
        state.ResumeTiming();
        if (widen_frisket(path, 10 << 16) != 0)
            std::abort();
        state.PauseTiming();
        free_path(path);
        state.ResumeTiming();
    }
}

void BM_FitPathCurves10000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PathRecord* path = path_of(outline(), kPathActive);
        state.ResumeTiming();
        fit_path_curves(path, nullptr);
        benchmark::DoNotOptimize(path->control_count);
        state.PauseTiming();
        free_path(path);
        state.ResumeTiming();
    }
}

// A list of 100 stars that the scene owns and frees, their outer radii running from 200 to 299.
struct ResourceScene {
    CircularList list;
    ResourceScene()
    {
        list_init(&list);
        // Inserting after the head's previous link appends at the tail, so the paths keep the
        // order of k.
        for (int k = 0; k < 100; ++k)
            list_insert_after(list.previous, path_of(star_points(1000, 200 + k, 100 + k), kPathActive));
    }
    ~ResourceScene() { free_path_list(&list); }
};

void BM_PathResourceWriteRead(benchmark::State& state)
{
    ResourceScene scene;
    int64_t bytes = 0;
    for (auto _ : state) {
        OktHandle block = write_path_list_resource(&scene.list, 0);
        CircularList back;
        list_init(&back);
        if (!block || !read_path_library_item(&back, block))
            std::abort();
        // The size must be read before the block is disposed of. It is counted once per iteration,
        // although the bytes are both written and read.
        bytes = OktGetHandleSize(block);
        free_path_list(&back);
        OktDisposeHandle(block);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The two halves apart: writing the block, and reading it into a list (the
// list's freeing untimed: the round trip above counts it).
void BM_PathResourceWrite(benchmark::State& state)
{
    ResourceScene scene;
    int64_t bytes = 0;
    for (auto _ : state) {
        OktHandle block = write_path_list_resource(&scene.list, 0);
        if (!block)
            std::abort();
        bytes = OktGetHandleSize(block);
        OktDisposeHandle(block);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// One block is written up front and read again in each iteration, so the case relies on reading
// leaving it intact.
void BM_PathResourceRead(benchmark::State& state)
{
    ResourceScene scene;
    OktHandle block = write_path_list_resource(&scene.list, 0);
    for (auto _ : state) {
        CircularList back;
        list_init(&back);
        if (!read_path_library_item(&back, block))
            std::abort();
        state.PauseTiming();
        free_path_list(&back);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(OktGetHandleSize(block)));
    OktDisposeHandle(block);
}

void BM_PathResourceMemcpy(benchmark::State& state)
{
    // 1001 points of 8 bytes are 1000 vertices and the closing copy; the total is 804,008 bytes.
    // It is worked out by hand, so a change in the stored form must be repeated here.
    const size_t bytes = 8 + 100 * (4 + 28 + 1001 * 8);
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

} // namespace

// The Cairo cases register beside their functions instead, so a build without Cairo simply lacks
// them.
BENCHMARK(BM_RasterizePathStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleSampledStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanShapeStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidenFrisket10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitPathCurves10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathResourceWriteRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathResourceWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathResourceRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathResourceMemcpy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
