// Filling outlines into pixel maps through the scan converter, beside Cairo's
// fill of the same path into an ARGB32 surface and a memset of the bytes the
// outline's rows touch, in the same run: a 1000-vertex star and a circle of
// 64 cubic segments over 4000 x 3000 pixels, and 10,000 outlines of 16 x 16
// pixels. Items are pixels of the target (the small outlines: their 16 x 16
// boxes), so items_per_second reads as pixels a second. Also the integer
// flattener and shape rendering's flattener beside a recursive de Casteljau
// subdivision at the same flatness (items: points made).
// Run on one core: taskset -c 4 build/bench/outline_fill_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "raster/pixel_map_view.h"
#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/outline_fill.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_affine.h"

#if LUMARTI_BENCH_HAVE_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int32_t kOne = 0x10000;
constexpr uint32_t kColor = 0x00C04020;

struct Vertex {
    double x, y;
};

// The star's vertices: alternately on two radii round the canvas centre,
// clockwise on the screen.
std::vector<Vertex> star_vertices(int32_t n, double cx, double cy, double outer, double inner)
{
    // Even vertices lie on the outer radius and odd ones on the inner, so n must be even for the
    // alternation to hold across the closing edge.
    std::vector<Vertex> v;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = (i & 1) ? inner : outer;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

FixedPoint fixed(double x, double y)
{
    // Rounds to the nearest 1/65536 of a pixel. The result fits in 32 bits only for coordinates
    // within about 32767 pixels of zero.
    return {int32_t(std::lround(x * kOne)), int32_t(std::lround(y * kOne))};
}

// Builds the outline from cubics alone: LineTo gives the starting point, and each straight edge is
// a curve whose control points sit on its two ends. The loop adds no edge from the last vertex
// back to the first. The caller owns the shape.
std::unique_ptr<CShape> polygon_shape(const std::vector<Vertex>& v)
{
    auto shape = std::make_unique<CShape>();
    shape->Begin();
    for (size_t i = 0; i < v.size(); ++i) {
        const FixedPoint p = fixed(v[i].x, v[i].y);
        if (i == 0)
            shape->LineTo(p);
        else
            shape->CurveTo(fixed(v[i - 1].x, v[i - 1].y), p, p);
    }
    shape->Close();
    shape->fill_color = kColor;
    return shape;
}

// A circle of `segments` cubics (clockwise on the screen), with the cubic
// control points of each arc.
struct Arc {
    Vertex p0, p1, p2, p3;
};

std::vector<Arc> circle_arcs(int32_t segments, double cx, double cy, double r)
{
    std::vector<Arc> arcs;
    // k * r is the length of a control arm that makes a cubic follow an arc of this angle. For 64
    // segments k is about 0.03273, so at radius 1450 the arms are about 47.5 pixels long.
    const double step = 2 * std::numbers::pi / segments, k = 4.0 / 3.0 * std::tan(step / 4);
    for (int32_t i = 0; i < segments; ++i) {
        // Both angles come from the index, not from a running sum, so the end of one arc and the
        // start of the next are computed from the same value and meet exactly.
        const double a0 = step * i, a1 = step * (i + 1);
        const Vertex p0{cx + r * std::cos(a0), cy + r * std::sin(a0)};
        const Vertex p3{cx + r * std::cos(a1), cy + r * std::sin(a1)};
        // The inner points lie on the tangents at the two ends, forward from p0 and backward from
        // p3, so neighbouring arcs join without a corner.
        arcs.push_back({p0,
                        {p0.x - k * r * std::sin(a0), p0.y + k * r * std::cos(a0)},
                        {p3.x + k * r * std::sin(a1), p3.y - k * r * std::cos(a1)},
                        p3});
    }
    return arcs;
}

std::unique_ptr<CShape> circle_shape(const std::vector<Arc>& arcs)
{
    auto shape = std::make_unique<CShape>();
    shape->Begin();
    // Only the first arc's p0 is used, as each later curve starts where the one before it ended;
    // the list must therefore not be empty.
    shape->LineTo(fixed(arcs[0].p0.x, arcs[0].p0.y));
    for (const Arc& a : arcs)
        shape->CurveTo(fixed(a.p1.x, a.p1.y), fixed(a.p2.x, a.p2.y), fixed(a.p3.x, a.p3.y));
    shape->Close();
    shape->fill_color = kColor;
    return shape;
}

struct Canvas {
    PixelMapView view;
    Canvas(int32_t w, int32_t h)
    {
        view.Create32(IntRect{0, 0, w, h});
        // White, like the ground of the Cairo canvas. It is laid once, so later iterations draw
        // over the outline already there.
        view.Fill32(0xFFFFFFFF);
    }
    ~Canvas() { view.Release(); }
};

// Times only the fill: the canvas, the converter and the caller's shape are made once and serve
// all iterations. The shape stays the caller's.
void fill_benchmark(benchmark::State& state, CShape* shape)
{
    Canvas canvas(kWidth, kHeight);
    CScanConverter converter;
    FixedAffine identity;
    identity.SetIdentity();
    for (auto _ : state) {
        fill_glyph_outline(&converter, shape, 0, identity, canvas.view, IntRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(canvas.view.base);
        // Together with the escaped base pointer this makes the compiler treat the pixels as read,
        // so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Counts the whole canvas, 12,000,000 pixels, and not the covered area; the Cairo and memset
    // runs count the same, which makes their rates comparable.
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_FillStar(benchmark::State& state)
{
    const auto shape = polygon_shape(star_vertices(1000, 2000, 1500, 1450, 1100));
    fill_benchmark(state, shape.get());
}
BENCHMARK(BM_FillStar)->Unit(benchmark::kMillisecond);

void BM_FillCircle(benchmark::State& state)
{
    const auto shape = circle_shape(circle_arcs(64, 2000, 1500, 1450));
    fill_benchmark(state, shape.get());
}
BENCHMARK(BM_FillCircle)->Unit(benchmark::kMillisecond);

// The bytes of the rows the big outlines touch (1450 px either side of the
// centre): what a fill of them could not avoid writing.
void BM_MemsetTouchedRows(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // The centre row 1500 less 1450 gives first row 50, and twice the radius gives 2900 rows. The
    // offset counts pixels, as it is added to a uint32_t pointer, while the length counts bytes:
    // 46,400,000.
    const size_t first = size_t(50) * kWidth, bytes = size_t(2900) * kWidth * 4;
    for (auto _ : state) {
        std::memset(pixels.data() + first, 0x5A, bytes);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_MemsetTouchedRows)->Unit(benchmark::kMillisecond);

// 10,000 small star outlines (16 x 16 boxes) at places across the canvas.
void BM_FillSmallOutlines(benchmark::State& state)
{
    Canvas canvas(1600, 1600);
    CScanConverter converter;
    // Centre 8 and radius 7.5 keep the star between 0.5 and 15.5 inside its box; the transform
    // below moves it to its place.
    const auto shape = polygon_shape(star_vertices(10, 8, 8, 7.5, 3.5));
    for (auto _ : state) {
        for (int32_t i = 0; i < 10000; ++i) {
            FixedAffine t;
            // A grid of 100 by 100 boxes, shifted by 1/4 pixel across and 1/8 down so that edges
            // fall between pixels. The last outline starts at 99 * 16 + 0.25 = 1584.25 and ends by
            // 1599.75, still on the canvas.
            t.Set(kOne, 0, 0, kOne, (i % 100) * 16 * kOne + 0x4000, (i / 100) * 16 * kOne + 0x2000);
            fill_glyph_outline(&converter, shape.get(), 0, t, canvas.view, IntRect{0, 0, 1600, 1600});
        }
        benchmark::DoNotOptimize(canvas.view.base);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000 * 256);
}
BENCHMARK(BM_FillSmallOutlines)->Unit(benchmark::kMillisecond);

#if LUMARTI_BENCH_HAVE_CAIRO
struct CairoCanvas {
    // Must stay ahead of cr: members are initialised in the order of declaration, and cr is
    // created from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoCanvas(int32_t w, int32_t h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface))
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // Replaces the white used for the paint and stays the source for the fills that follow;
        // the bytes are those of kColor.
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0x40 / 255.0, 0x20 / 255.0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    ~CairoCanvas()
    {
        cairo_destroy(cr);
        // The context holds its own reference to the surface, so the one from the surface's
        // creation has to be dropped as well.
        cairo_surface_destroy(surface);
    }
};

void BM_CairoFillStar(benchmark::State& state)
{
    CairoCanvas canvas(kWidth, kHeight);
    const std::vector<Vertex> v = star_vertices(1000, 2000, 1500, 1450, 1100);
    for (auto _ : state) {
        // cairo_fill clears the path, so it is built again in each iteration and its cost is part
        // of the time, whereas the CShape runs build their outline once beforehand.
        cairo_move_to(canvas.cr, v[0].x, v[0].y);
        for (size_t i = 1; i < v.size(); ++i)
            cairo_line_to(canvas.cr, v[i].x, v[i].y);
        cairo_close_path(canvas.cr);
        cairo_fill(canvas.cr);
        // Completes any pending drawing to the image within the timed iteration.
        cairo_surface_flush(canvas.surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CairoFillStar)->Unit(benchmark::kMillisecond);

void BM_CairoFillCircle(benchmark::State& state)
{
    CairoCanvas canvas(kWidth, kHeight);
    const std::vector<Arc> arcs = circle_arcs(64, 2000, 1500, 1450);
    for (auto _ : state) {
        cairo_move_to(canvas.cr, arcs[0].p0.x, arcs[0].p0.y);
        // A curve starts at the current point, so p0 is needed only for the move to the first arc.
        for (const Arc& a : arcs)
            cairo_curve_to(canvas.cr, a.p1.x, a.p1.y, a.p2.x, a.p2.y, a.p3.x, a.p3.y);
        cairo_close_path(canvas.cr);
        cairo_fill(canvas.cr);
        cairo_surface_flush(canvas.surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CairoFillCircle)->Unit(benchmark::kMillisecond);

void BM_CairoFillSmallOutlines(benchmark::State& state)
{
    CairoCanvas canvas(1600, 1600);
    const std::vector<Vertex> v = star_vertices(10, 8, 8, 7.5, 3.5);
    for (auto _ : state) {
        for (int32_t i = 0; i < 10000; ++i) {
            // The same offsets as 0x4000 and 0x2000 in the transform of BM_FillSmallOutlines, here
            // added to each vertex in place of a matrix.
            const double dx = (i % 100) * 16 + 0.25, dy = (i / 100) * 16 + 0.125;
            cairo_move_to(canvas.cr, v[0].x + dx, v[0].y + dy);
            for (size_t k = 1; k < v.size(); ++k)
                cairo_line_to(canvas.cr, v[k].x + dx, v[k].y + dy);
            cairo_close_path(canvas.cr);
            // Filled one at a time, which also empties the path before the next outline starts.
            cairo_fill(canvas.cr);
        }
        cairo_surface_flush(canvas.surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000 * 256);
}
BENCHMARK(BM_CairoFillSmallOutlines)->Unit(benchmark::kMillisecond);
#endif

// ---- Flattening: the circle's 64 arcs at a quarter pixel.

// Recursive midpoint subdivision until the midpoint lies within the
// tolerance of the chord, at most 9 levels deep (as the integer flattener).
void de_casteljau(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, int32_t tolerance,
                  int32_t depth, std::vector<FixedPoint>* out)
{
    // The sum is taken in 32 bits before it is halved, so coordinates must stay below 16384
    // pixels; the arcs here reach 3450.
    auto mid = [](FixedPoint a, FixedPoint b) { return FixedPoint{(a.x + b.x) >> 1, (a.y + b.y) >> 1}; };
    const FixedPoint p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    // m is the curve's point at its middle parameter. p0, p01, p012, m and m, p123, p23, p3 are
    // the control points of the two halves.
    const FixedPoint p012 = mid(p01, p12), p123 = mid(p12, p23), m = mid(p012, p123);
    const double dx = p3.x - p0.x, dy = p3.y - p0.y, len = std::hypot(dx, dy);
    // The distance of m from the line through p0 and p3, in 1/65536 pixel like the tolerance. The
    // cross product is formed in doubles because it would overflow 32 bits. Coinciding ends have
    // no direction and count as flat.
    const double flat = len > 0 ? std::fabs((m.x - p0.x) * dy - (m.y - p0.y) * dx) / len : 0;
    // The first level always splits, since an S-shaped curve can have its midpoint on the chord.
    // For an arc here the distance is about 1.75 pixels, then 0.44 for a half and 0.11 for a
    // quarter; against 0.25 it stops at four pieces.
    if (depth < 8 && (depth == 0 || flat >= tolerance)) {
        // The first half goes first, which puts the points out in order along the curve.
        de_casteljau(p0, p01, p012, m, tolerance, depth + 1, out);
        de_casteljau(m, p123, p23, p3, tolerance, depth + 1, out);
        return;
    }
    // A piece gives its middle and its end but not its start, which the piece before it or the
    // caller has already added; no joint appears twice.
    out->push_back(m);
    out->push_back(p3);
}

void BM_FlattenBezierFlattener(benchmark::State& state)
{
    const std::vector<Arc> arcs = circle_arcs(64, 2000, 1500, 1450);
    BezierFlattener f;
    (void)f.Reserve(kFlattenerDepth);
    int64_t points = 0;
    for (auto _ : state) {
        for (const Arc& a : arcs) {
            // The conversion to fixed point is inside the timed loop in all three flattening
            // benchmarks, so it weighs on them alike. 0x4000 is the quarter pixel.
            f.Flatten(fixed(a.p0.x, a.p0.y), fixed(a.p1.x, a.p1.y), fixed(a.p2.x, a.p2.y),
                      fixed(a.p3.x, a.p3.y), 0x4000);
            // Summed over all iterations, so the total is passed on below without multiplying by
            // their number.
            points += f.count();
            benchmark::DoNotOptimize(f.points());
        }
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_FlattenBezierFlattener);

// Shape rendering's flattener (the points with their parameters).
void BM_FlattenShapeFlattener(benchmark::State& state)
{
    const std::vector<Arc> arcs = circle_arcs(64, 2000, 1500, 1450);
    // The flattener writes to a shared buffer that has to exist before the first call; without it
    // the benchmark is skipped before its loop begins.
    if (!init_bezier_buffer()) {
        state.SkipWithError("the flattening blocks could not be made");
        return;
    }
    int64_t points = 0;
    for (auto _ : state) {
        for (const Arc& a : arcs) {
            (void)flatten_bezier_with_t(fixed(a.p0.x, a.p0.y), fixed(a.p1.x, a.p1.y), fixed(a.p2.x, a.p2.y),
                                        fixed(a.p3.x, a.p3.y), 0x4000);
            // The count is read straight after each curve, before the next call reuses the buffer.
            points += bezier_buffer_count();
            benchmark::DoNotOptimize(bezier_buffer_points());
        }
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_FlattenShapeFlattener);

void BM_FlattenRecursiveDeCasteljau(benchmark::State& state)
{
    const std::vector<Arc> arcs = circle_arcs(64, 2000, 1500, 1450);
    std::vector<FixedPoint> out;
    // At nine levels a curve gives at most 256 pieces of two points and its start, 513 in all, so
    // the vector does not grow while timed.
    out.reserve(1024);
    int64_t points = 0;
    for (auto _ : state) {
        for (const Arc& a : arcs) {
            out.clear();
            // The recursion leaves out the curve's start, so it is added here; an arc then gives 1
            // + 4 * 2 = 9 points.
            out.push_back(fixed(a.p0.x, a.p0.y));
            de_casteljau(fixed(a.p0.x, a.p0.y), fixed(a.p1.x, a.p1.y), fixed(a.p2.x, a.p2.y),
                         fixed(a.p3.x, a.p3.y), 0x4000, 0, &out);
            points += int64_t(out.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_FlattenRecursiveDeCasteljau);

} // namespace

BENCHMARK_MAIN();
