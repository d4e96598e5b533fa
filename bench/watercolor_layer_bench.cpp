// bench/watercolor_layer_bench.cpp: watercolor_render_rect over a 4000 x 3000
// water-colour layer whose pigment differs at every pixel, beside a memcpy of
// the colour plane's bytes in one flat buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "media/watercolor_layer.h"
#include "media/watercolor_layer_internal.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int64_t kBytes = int64_t(kWidth) * kHeight * 4;

// Pigment words of channels up to 511 each, so that every sum of two is an
// index the colour table is really read at.
void fill_pigment(TileGrid* plane, uint32_t seed)
{
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = bench_planes::pixel(seed, y, x) & 0x1FF7FDFFu;
        if (!tile_grid_put_row(plane, y, 0, kWidth, row.data()))
            std::abort();
    }
}

WaterColorLayer* pigment_layer()
{
    static WaterColorLayer* layer = [] {
        const OktRect rect{0, 0, kHeight, kWidth};
        WaterColorLayer* made = watercolor_layer_new_for_rect(nullptr, &rect);
        if (made == nullptr)
            std::abort();
        fill_pigment(&made->third_plane, 3);
        fill_pigment(&made->fourth_plane, 4);
        return made;
    }();
    return layer;
}

void BM_WaterColorRenderRect(benchmark::State& state)
{
    WaterColorLayer* layer = pigment_layer();
    const OktRect area{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!watercolor_render_rect(layer, &area, 0))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

// The row kernel alone over one tile row held in the cache, for where the
// time goes: 12 million pixels, as in the whole render.
void BM_WaterColorRenderRowsInCache(benchmark::State& state)
{
    (void)watercolor_tables_init();
    std::vector<uint32_t> dry(240), wet(240), out(240);
    for (int32_t x = 0; x < 240; ++x) {
        dry[size_t(x)] = bench_planes::pixel(3, 0, x) & 0x1FF7FDFFu;
        wet[size_t(x)] = bench_planes::pixel(4, 0, x) & 0x1FF7FDFFu;
    }
    for (auto _ : state) {
        for (int32_t rows = 0; rows < kWidth / 240 * kHeight; ++rows)
            watercolor_render_row(out.data(), dry.data(), wet.data(), 240);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void BM_MemcpyColourPlane(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kBytes), 1), to(size_t(kBytes), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(kBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WaterColorRenderRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterColorRenderRowsInCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyColourPlane)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 4);
}
