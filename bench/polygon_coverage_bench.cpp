// The coverage lines drawing the outline of a 1000-vertex polygon into a 4000 x 3000 32-bit
// view, one core, beside a memset of as many bytes as the outline touches, measured in the same
// run, and beside the simplest loop that stores three pixels across each edge per step in the
// same order. Two polygons: a star (vertices alternating between two radii, edges of every slope) and
// a self-intersecting star polygon (each vertex joined to the one 333 places on). Rates are
// outline pixels per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/pixel_map_view.h"
#include "toolkit/coverage_raster.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000, kVertices = 1000;

struct Point {
    float x, y;
};

std::vector<Point> star(bool self_intersecting)
{
    std::vector<Point> points;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kVertices; ++i) {
        const int k = self_intersecting ? (i * 333) % kVertices : i;
        const double radius = self_intersecting ? 1450.0 : (i % 2 ? 1450.0 : 700.0);
        const double angle = 2.0 * pi * k / kVertices;
        points.push_back(
            {float(2000.0 + radius * std::cos(angle)), float(1500.0 + radius * std::sin(angle))});
    }
    return points;
}

struct Target {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF000000u);
    PixelMapView view;
    IntRect bounds{0, 0, kWidth, kHeight};
    CoverageRaster raster;

    Target()
    {
        view.base = pixels.data();
        view.width = kWidth;
        view.height = kHeight;
        view.depth = view.stepDepth = 32;
        view.bytesPerPixel = 4;
        view.rowBytes = view.rowStep = view.rowUsed = kWidth * 4;
        view.topDown = 1;
        view.valid = 1;
        raster.bounds = &bounds;
        raster.target = &view;
    }

    void draw(const std::vector<Point>& polygon)
    {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            raster.DrawEdge(a.x, a.y, b.x, b.y, 65536.0f, 0x00FFFFFF);
        }
    }
};

// The pixels one drawing of the outline changes.
int64_t touched_pixels(const std::vector<Point>& polygon)
{
    Target t;
    t.draw(polygon);
    int64_t n = 0;
    for (uint32_t p : t.pixels)
        n += p != 0xFF000000u;
    return n;
}

void BM_Outline(benchmark::State& state)
{
    const std::vector<Point> polygon = star(state.range(0) != 0);
    Target t;
    for (auto _ : state) {
        t.draw(polygon);
        benchmark::DoNotOptimize(t.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * touched_pixels(polygon));
}

// A limit in the same memory order: each edge walked along its major axis, three pixels across
// it stored with the colour, no coverage and no blending.
void BM_PlainStoresAlongTheOutline(benchmark::State& state)
{
    const std::vector<Point> polygon = star(state.range(0) != 0);
    Target t;
    int64_t stores = 0;
    for (auto _ : state) {
        stores = 0;
        for (size_t e = 0; e < polygon.size(); ++e) {
            const Point a = polygon[e], b = polygon[(e + 1) % polygon.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const bool steep = std::fabs(dy) >= std::fabs(dx);
            const int n = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
            for (int i = 0; i < n; ++i) {
                const int x = int(a.x + dx * float(i) / float(n));
                const int y = int(a.y + dy * float(i) / float(n));
                for (int k = -1; k <= 1; ++k) {
                    const size_t at =
                        steep ? size_t(y) * kWidth + size_t(x + k) : size_t(y + k) * kWidth + size_t(x);
                    t.pixels[at] = 0xFFFFFFFFu;
                }
            }
            stores += 3 * n;
        }
        benchmark::DoNotOptimize(t.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * stores);
}

// The limit: a memset of the bytes of as many pixels as the outline touches.
void BM_MemsetOfTouchedBytes(benchmark::State& state)
{
    const int64_t n = touched_pixels(star(state.range(0) != 0));
    std::vector<uint32_t> block(static_cast<size_t>(n));
    for (auto _ : state) {
        std::memset(block.data(), 0x5A, size_t(n) * 4);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_Outline)->Arg(0)->Arg(1)->ArgName("self_intersecting");
BENCHMARK(BM_PlainStoresAlongTheOutline)->Arg(0)->Arg(1)->ArgName("self_intersecting");
BENCHMARK(BM_MemsetOfTouchedBytes)->Arg(0)->Arg(1)->ArgName("self_intersecting");
BENCHMARK_MAIN();
