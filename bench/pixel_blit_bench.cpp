// The pixel blits on full 4000-pixel rows of 32-bit views (4000 x 300), one core, each beside
// the plain memcpy or memset of the same bytes measured in the same run. Rates are pixels per
// second ("items_per_second").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/pixel_map_view.h"
#include "toolkit/pixel_blend.h"
#include "toolkit/pixel_blit.h"

namespace {

// Each case runs one operation over a whole 4000 x 300 map, and the memcpy and memset cases give
// the floor for the same bytes. A Map owns its pixels and a view onto them; the blits take the
// view, while the baselines and the row blend take the pixels directly. After each pass keep makes
// the result count as used, and report turns iterations into pixels. Destinations are not reset
// between iterations, so blends and inversions work on their own earlier output.
constexpr int32_t kWidth = 4000, kHeight = 300;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr PixRect kAll{0, 0, kWidth, kHeight};

// The view points into the vector's own buffer. A copied Map would still view the first one's
// pixels, so maps are built in place and passed by reference.
struct Map {
    std::vector<uint32_t> pixels;
    PixelMapView view;

    explicit Map(uint32_t seed) : pixels(size_t(kPixels))
    {
        for (uint32_t& p : pixels) {
            seed = seed * 1664525u + 1013904223u;
            // Low bits of this generator repeat quickly, so higher bits are folded into them.
            // Different seeds give source and destination different contents.
            p = seed ^ (seed >> 13);
        }
        view.base = pixels.data();
        view.width = kWidth;
        view.height = kHeight;
        view.depth = view.stepDepth = 32;
        view.bytesPerPixel = 4;
        // Rows are packed without padding: 4000 * 4 = 16,000 bytes from one to the next.
        view.rowBytes = view.rowStep = view.rowUsed = kWidth * 4;
        view.topDown = 1;
        view.valid = 1;
    }
};

// Lets the buffer's address escape and treats memory as read, so the compiler cannot drop writes
// that nothing else looks at.
void keep(const Map& m)
{
    benchmark::DoNotOptimize(m.pixels.data());
    benchmark::ClobberMemory();
}

void report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Memcpy(benchmark::State& state)
{
    const Map source(1);
    Map dest(2);
    for (auto _ : state) {
        std::memcpy(dest.pixels.data(), source.pixels.data(), size_t(kPixels) * 4);
        keep(dest);
    }
    report(state);
}

void BM_Memset(benchmark::State& state)
{
    Map dest(2);
    for (auto _ : state) {
        std::memset(dest.pixels.data(), 0x5A, size_t(kPixels) * 4);
        keep(dest);
    }
    report(state);
}

void BM_CopyRect(benchmark::State& state)
{
    const Map source(1);
    Map dest(2);
    const TQZPixelFX fx;
    for (auto _ : state) {
        fx.CopyRect(source.view, kAll, dest.view, kAll);
        keep(dest);
    }
    report(state);
}

void BM_FillRect11(benchmark::State& state)
{
    Map dest(2);
    const TQZPixelFX fx;
    for (auto _ : state) {
        // The same byte in all four places makes this fill write what the memset case writes.
        fx.FillRect11(dest.view, kAll, 0x5A5A5A5A);
        keep(dest);
    }
    report(state);
}

// A half-transparent fill: every byte mixed with the value.
void BM_FillRect11Transparent(benchmark::State& state)
{
    Map dest(2);
    TQZPixelFX fx;
    fx.transparency = 0.5f;
    for (auto _ : state) {
        fx.FillRect11(dest.view, kAll, 0x5A5A5A5A);
        keep(dest);
    }
    report(state);
}

void BM_BlendCopy(benchmark::State& state)
{
    const Map source(1);
    Map dest(2);
    TQZPixelFX fx;
    fx.transparency = 0.5f;
    for (auto _ : state) {
        fx.BlendCopy(source.view, kAll, dest.view, kAll);
        keep(dest);
    }
    report(state);
}

// The function takes one row, so a pass includes the cost of 300 calls. The source bytes are
// pseudo-random, so its alpha values vary from pixel to pixel.
void BM_BlendRowByAlpha(benchmark::State& state)
{
    const Map source(1);
    Map dest(2);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            BlendRowByAlpha(dest.pixels.data() + size_t(y) * kWidth,
                            source.pixels.data() + size_t(y) * kWidth, kWidth);
        keep(dest);
    }
    report(state);
}

void BM_InvertRect(benchmark::State& state)
{
    Map dest(2);
    const TQZPixelFX fx;
    for (auto _ : state) {
        fx.InvertRect(dest.view, kAll, true, true);
        keep(dest);
    }
    report(state);
}

} // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Memset);
BENCHMARK(BM_CopyRect);
BENCHMARK(BM_FillRect11);
BENCHMARK(BM_FillRect11Transparent);
BENCHMARK(BM_BlendCopy);
BENCHMARK(BM_BlendRowByAlpha);
BENCHMARK(BM_InvertRect);
BENCHMARK_MAIN();
