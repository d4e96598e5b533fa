// The segment renderer's kernels inside one 240 x 240 tile, one core, each
// beside the simplest correct loop for the same work in the same run:
// - the anti-aliased line rasterizers on 256 segments of 8 to 120 px in every
//   direction, white at opacity 0.7 into the colour plane; the simple loop
//   visits every pixel of each segment's box and weighs it by its distance
//   to the line (the same coverage blend per touched pixel);
// - the textured triangle fill on 64 triangles of about 1,500 to 6,000 px
//   each, every pixel fetching its nearest source texel; the simple loop
//   tests every pixel of the triangle's box against the three edges (the
//   same top-left rule) and computes its source point by barycentrics.
// Rates are touched pixels per second ("items_per_second"): the cells the
// line kernels deposit into, the pixels the triangle fill writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/engine_helpers.h"
#include "brush/segment_renderer.h"
#include "raster/pixel_map_view.h"

namespace {

constexpr int kTile = 240;
constexpr uint32_t kWhite = 0x00FFFFFF;

PixelMapView tile_view(std::vector<uint32_t>& pixels)
{
    pixels.assign(size_t(kTile) * kTile, 0x00406080u);
    PixelMapView view;
    view.rowBytes = kTile * 4;
    view.width = kTile;
    view.height = kTile;
    view.depth = 32;
    view.stepDepth = 32;
    view.bytesPerPixel = 4;
    view.topDown = 1;
    view.valid = 1;
    view.Recompute();
    view.base = pixels.data();
    return view;
}

uint32_t next_random(uint32_t* seed)
{
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 8;
}

float random_in(uint32_t* seed, float lo, float hi)
{
    return lo + (hi - lo) * float(next_random(seed) & 0xFFFF) / 65536.0f;
}

// ---- Lines

struct Segment {
    float x0, y0, x1, y1;
};

std::vector<Segment> segments()
{
    std::vector<Segment> result;
    uint32_t seed = 99;
    for (int i = 0; i < 256; ++i) {
        const float length = random_in(&seed, 8, 120);
        const float angle = random_in(&seed, 0, 6.2831853f);
        const float x0 = random_in(&seed, 2, kTile - 2), y0 = random_in(&seed, 2, kTile - 2);
        const float x1 = std::clamp(x0 + length * std::cos(angle), 2.0f, kTile - 2.0f);
        const float y1 = std::clamp(y0 + length * std::sin(angle), 2.0f, kTile - 2.0f);
        result.push_back({x0, y0, x1, y1});
    }
    return result;
}

// Orders the ends as the renderer does and runs the matching rasterizer.
void draw_segment(SegmentRenderer& renderer, Segment s)
{
    IntRect touched;
    if (std::fabs(s.x1 - s.x0) > std::fabs(s.y1 - s.y0)) {
        if (s.x1 < s.x0)
            s = {s.x1, s.y1, s.x0, s.y0};
        renderer.RasterizeShallow(s.x0, s.y0 + 0.5f, 0.7f, 0.0f, kWhite, s.x1, s.y1 + 0.5f, 0.7f, 1.0f,
                                  kWhite, &touched, false, 0, 0, nullptr);
    } else {
        if (s.y1 < s.y0)
            s = {s.x1, s.y1, s.x0, s.y0};
        renderer.RasterizeSteep(s.x0 + 0.5f, s.y0, 0.7f, 0.0f, kWhite, s.x1 + 0.5f, s.y1, 0.7f, 1.0f, kWhite,
                                &touched, false, 0, 0, nullptr);
    }
}

// The cells the rasterizers paint for the segments, each segment counted
// alone on a black tile.
int64_t line_cells(const std::vector<Segment>& list)
{
    std::vector<uint32_t> pixels;
    PixelMapView view = tile_view(pixels);
    SegmentRenderer renderer;
    renderer.color_view = &view;
    renderer.tile_clip_right = kTile;
    renderer.tile_clip_bottom = kTile;
    int64_t cells = 0;
    for (const Segment& s : list) {
        std::fill(pixels.begin(), pixels.end(), 0u);
        draw_segment(renderer, s);
        cells += std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    }
    return cells;
}

void BM_LineRasterizer(benchmark::State& state)
{
    const std::vector<Segment> list = segments();
    std::vector<uint32_t> pixels;
    PixelMapView view = tile_view(pixels);
    SegmentRenderer renderer;
    renderer.color_view = &view;
    renderer.tile_clip_right = kTile;
    renderer.tile_clip_bottom = kTile;
    for (auto _ : state) {
        for (const Segment& s : list)
            draw_segment(renderer, s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * line_cells(list));
}
BENCHMARK(BM_LineRasterizer);

// The simplest correct loop: every pixel of the segment's box, its coverage
// one minus its centre's distance to the line (a one-pixel-wide line), the
// same coverage blend.
void BM_LineSimpleLoop(benchmark::State& state)
{
    const std::vector<Segment> list = segments();
    std::vector<uint32_t> pixels;
    tile_view(pixels);
    for (auto _ : state) {
        for (const Segment& s : list) {
            const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
            const float length = std::sqrt(dx * dx + dy * dy);
            const int left = std::max(0, int(std::floor(std::min(s.x0, s.x1) - 1)));
            const int right = std::min(kTile, int(std::ceil(std::max(s.x0, s.x1) + 1)));
            const int top = std::max(0, int(std::floor(std::min(s.y0, s.y1) - 1)));
            const int bottom = std::min(kTile, int(std::ceil(std::max(s.y0, s.y1) + 1)));
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const float px = float(x) + 0.5f - s.x0, py = float(y) + 0.5f - s.y0;
                    const float along = (px * dx + py * dy) / length;
                    if (along < 0 || along > length)
                        continue;
                    const float d = std::fabs(px * dy - py * dx) / length;
                    if (d >= 1.0f)
                        continue;
                    uint32_t& pixel = pixels[size_t(y) * kTile + size_t(x)];
                    pixel = blend_coverage_pixel(kWhite, pixel, uint32_t((1.0f - d) * 0.7f * 65535.0f));
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * line_cells(list));
}
BENCHMARK(BM_LineSimpleLoop);

// ---- Triangles

constexpr int kSource = 64;

struct Texture {
    std::vector<uint32_t> texels;
};

void fetch_texel(void* data, uint32_t* pixel, float u, float v, int32_t, int32_t, int32_t, int32_t,
                 FloaterRecord*)
{
    const auto* texture = static_cast<const Texture*>(data);
    const int tu = std::clamp(int(u), 0, kSource - 1), tv = std::clamp(int(v), 0, kSource - 1);
    *pixel = texture->texels[size_t(tv) * kSource + size_t(tu)];
}

std::vector<TexturedTriangle> triangles()
{
    std::vector<TexturedTriangle> result;
    uint32_t seed = 7;
    for (int i = 0; i < 64; ++i) {
        TexturedTriangle t;
        const float cx = random_in(&seed, 40, 200), cy = random_in(&seed, 40, 200);
        const float r = random_in(&seed, 40, 80);
        const float a = random_in(&seed, 0, 6.2831853f);
        t.x0 = cx + r * std::cos(a);
        t.y0 = cy + r * std::sin(a);
        t.x1 = cx + r * std::cos(a + 2.1f);
        t.y1 = cy + r * std::sin(a + 2.1f);
        t.x2 = cx + r * std::cos(a + 4.2f);
        t.y2 = cy + r * std::sin(a + 4.2f);
        t.u0 = 0;
        t.v0 = 0;
        t.u1 = kSource - 1;
        t.v1 = 0;
        t.u2 = 0;
        t.v2 = kSource - 1;
        result.push_back(t);
    }
    return result;
}

Texture texture()
{
    Texture t;
    uint32_t seed = 5;
    for (int i = 0; i < kSource * kSource; ++i)
        t.texels.push_back(next_random(&seed));
    return t;
}

// Counts the pixels the scan fills.
void count_pixel(void* data, uint32_t*, float, float, int32_t, int32_t, int32_t, int32_t, FloaterRecord*)
{
    ++*static_cast<int64_t*>(data);
}

int64_t triangle_pixels(const std::vector<TexturedTriangle>& list, PixelMapView* view)
{
    QuadRenderer renderer;
    int64_t count = 0;
    renderer.color_view = view;
    renderer.tile_clip_right = kTile;
    renderer.tile_clip_bottom = kTile;
    renderer.pixel_proc = count_pixel;
    renderer.proc_data = &count;
    for (const TexturedTriangle& t : list)
        renderer.ScanTriangle(t, 0, 0, nullptr);
    return count;
}

void BM_TriangleScan(benchmark::State& state)
{
    const std::vector<TexturedTriangle> list = triangles();
    Texture source = texture();
    std::vector<uint32_t> pixels;
    PixelMapView view = tile_view(pixels);
    QuadRenderer renderer;
    renderer.color_view = &view;
    renderer.tile_clip_right = kTile;
    renderer.tile_clip_bottom = kTile;
    renderer.pixel_proc = fetch_texel;
    renderer.proc_data = &source;
    for (auto _ : state) {
        for (const TexturedTriangle& t : list)
            renderer.ScanTriangle(t, 0, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * triangle_pixels(list, &view));
}
BENCHMARK(BM_TriangleScan);

// The simplest correct loop: every pixel point of the box tested against
// the three edge functions (left and top edges inside), the source point
// from barycentric weights, the same texel fetch.
void BM_TriangleSimpleLoop(benchmark::State& state)
{
    const std::vector<TexturedTriangle> list = triangles();
    Texture source = texture();
    std::vector<uint32_t> pixels;
    PixelMapView view = tile_view(pixels);
    for (auto _ : state) {
        for (TexturedTriangle t : list) {
            // Counter-clockwise in a y-down frame: swap two vertices if needed.
            float area = (t.x1 - t.x0) * (t.y2 - t.y0) - (t.x2 - t.x0) * (t.y1 - t.y0);
            if (area < 0) {
                std::swap(t.x1, t.x2);
                std::swap(t.y1, t.y2);
                std::swap(t.u1, t.u2);
                std::swap(t.v1, t.v2);
                area = -area;
            }
            const int left = std::max(0, int(std::floor(std::min({t.x0, t.x1, t.x2}))));
            const int right = std::min(kTile, int(std::ceil(std::max({t.x0, t.x1, t.x2}))) + 1);
            const int top = std::max(0, int(std::floor(std::min({t.y0, t.y1, t.y2}))));
            const int bottom = std::min(kTile, int(std::ceil(std::max({t.y0, t.y1, t.y2}))) + 1);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const float px = float(x), py = float(y);
                    const float w0 = (t.x2 - t.x1) * (py - t.y1) - (t.y2 - t.y1) * (px - t.x1);
                    const float w1 = (t.x0 - t.x2) * (py - t.y2) - (t.y0 - t.y2) * (px - t.x2);
                    const float w2 = (t.x1 - t.x0) * (py - t.y0) - (t.y1 - t.y0) * (px - t.x0);
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    const float u = (w0 * t.u0 + w1 * t.u1 + w2 * t.u2) / area;
                    const float v = (w0 * t.v0 + w1 * t.v1 + w2 * t.v2) / area;
                    fetch_texel(&source, &pixels[size_t(y) * kTile + size_t(x)], u, v, x, y, 0, 0, nullptr);
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * triangle_pixels(list, &view));
}
BENCHMARK(BM_TriangleSimpleLoop);

} // namespace

BENCHMARK_MAIN();
