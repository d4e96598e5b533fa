// Full rows of a 4000 x 3000 canvas through raster/tile_rows.h, with a cache
// that holds the whole plane and with one that holds only a band of tiles
// (so that every pass pages each tile through the swap file), against a plain
// memcpy of the same bytes. Rates are of wall time: paging reads run on the
// swap file's worker thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPlaneBytes = int64_t(kWidth) * kHeight * 4;
constexpr int16_t kWholePlaneSlots = 256; // 17 x 13 = 221 tiles
constexpr int16_t kBandSlots = 24;        // one band of 17 tiles and a few more

uint32_t pixel(int32_t y, int32_t x)
{
    return uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu;
}

void use_cache_of(int16_t slots)
{
    set_tile_slot_limit(slots);
    (void)tile_cache_release(INT32_MAX);
}

// A plane whose tiles all hold content (none is uniform).
struct Canvas {
    TileGrid grid;
    std::vector<uint32_t> row = std::vector<uint32_t>(kWidth);

    Canvas()
    {
        if (!tile_grid_init(&grid, nullptr, kWidth, kHeight, 0, kElementPacked, 1, 0.0, 0.0))
            std::abort();
        for (int16_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x)
                row[size_t(x)] = pixel(y, x);
            if (!tile_grid_put_row(&grid, y, 0, kWidth, row.data()))
                std::abort();
        }
    }
    ~Canvas() { tile_grid_free(&grid); }
};

void BM_ReadRows(benchmark::State& state)
{
    use_cache_of(int16_t(state.range(0)));
    Canvas canvas;
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            if (!tile_grid_get_row(&canvas.grid, y, 0, kWidth, canvas.row.data()))
                state.SkipWithError("a tile could not be had");
            benchmark::DoNotOptimize(canvas.row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}

void BM_WriteRows(benchmark::State& state)
{
    use_cache_of(int16_t(state.range(0)));
    Canvas canvas;
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            canvas.row[0] = uint32_t(y);
            if (!tile_grid_put_row(&canvas.grid, y, 0, kWidth, canvas.row.data()))
                state.SkipWithError("a tile could not be had");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}

// The limit: the same bytes copied row by row between two plain buffers.
void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint32_t> plane(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = pixel(int32_t(i / kWidth), int32_t(i % kWidth));
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(row.data(), plane.data() + size_t(y) * kWidth, size_t(kWidth) * 4);
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPlaneBytes);
}

// Writes beside their limit within each iteration, so that load on the
// machine hits both alike: a memcpy pass of the plane's rows, then a pass of
// the same rows written through the tile store (whole plane cached). The
// counter of_memcpy is the memcpy time over the write time.
void BM_WriteRowsOverMemcpy(benchmark::State& state)
{
    use_cache_of(kWholePlaneSlots);
    Canvas canvas;
    std::vector<uint32_t> plane(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = pixel(int32_t(i / kWidth), int32_t(i % kWidth));
    std::chrono::duration<double> copying{}, writing{};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(canvas.row.data(), plane.data() + size_t(y) * kWidth, size_t(kWidth) * 4);
            benchmark::DoNotOptimize(canvas.row.data());
        }
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        for (int16_t y = 0; y < kHeight; ++y) {
            canvas.row[0] = uint32_t(y);
            if (!tile_grid_put_row(&canvas.grid, y, 0, kWidth, canvas.row.data()))
                state.SkipWithError("a tile could not be had");
        }
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        copying += t1 - t0;
        writing += t2 - t1;
    }
    if (copying.count() > 0 && writing.count() > 0)
        state.counters["of_memcpy"] = copying.count() / writing.count();
    state.SetBytesProcessed(state.iterations() * kPlaneBytes * 2);
}

BENCHMARK(BM_ReadRows)->Arg(kWholePlaneSlots)->Arg(kBandSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRows)->Arg(kWholePlaneSlots)->Arg(kBandSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRowsOverMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv);
}
