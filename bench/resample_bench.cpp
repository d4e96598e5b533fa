// The row resampler on a 4000 x 3000 canvas of packed pixels, one core:
// halved and doubled cubically, and halved by area averaging. The source
// callback copies one of 16 prepared rows, as a tile-row read would; the sink
// only looks at the row. The limit beside them is the same rows copied
// through the same callbacks. Rates are input pixels per second
// ("items_per_second").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/cubic_tables.h"
#include "raster/resample_rows.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int kPreparedRows = 16;

struct Canvas {
    Canvas() : rows(std::size_t(kWidth) * kPreparedRows)
    {
        uint32_t seed = 1;
        for (uint32_t& p : rows) {
            seed = seed * 1664525u + 1013904223u;
            p = seed ^ (seed >> 13);
        }
    }
    std::vector<uint32_t> rows;
    int next = 0;

    static void source(void* context, uint32_t* row)
    {
        auto* c = static_cast<Canvas*>(context);
        std::memcpy(row, c->rows.data() + std::size_t(kWidth) * (c->next++ % kPreparedRows),
                    sizeof(uint32_t) * kWidth);
    }
    static int16_t sink(void*, const uint32_t* row)
    {
        benchmark::DoNotOptimize(row[0]);
        return 0;
    }
};

void run(benchmark::State& state, uint16_t (*member)(const ResampleRequest&), int16_t height, int16_t width)
{
    cubic_table16_init();
    Canvas canvas;
    ResampleRequest r;
    r.source_height = kHeight;
    r.source_width = kWidth;
    r.destination_height = height;
    r.destination_width = width;
    r.source = Canvas::source;
    r.source_context = &canvas;
    r.sink = Canvas::sink;
    for (auto _ : state) {
        if (member(r) != kResampleDone)
            state.SkipWithError("resampling failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_CubicHalf(benchmark::State& state)
{
    run(state, resample_cubic_pixels, kHeight / 2, kWidth / 2);
}
void BM_CubicDouble(benchmark::State& state)
{
    run(state, resample_cubic_pixels, kHeight * 2, kWidth * 2);
}
void BM_AreaHalf(benchmark::State& state)
{
    run(state, resample_shrink_pixels, kHeight / 2, kWidth / 2);
}
// The limit measured in the same run: the same rows through the same
// callbacks at the same size, which the resampler copies.
void BM_CopyLimit(benchmark::State& state)
{
    run(state, resample_rows, kHeight, kWidth);
}

} // namespace

BENCHMARK(BM_CubicHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
