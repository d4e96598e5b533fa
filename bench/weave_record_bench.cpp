// The weave's rows over 4000 x 3000 (rows of 4000 pixels), flat and shaded,
// beside a memcpy of the same rows out of a 4000 x 3000 picture, and the
// drawdown of 1,333 x 1,000 threads (allocation included). Items are
// pixels, so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "materials/weave_record.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void weave_rows(benchmark::State& state, int16_t fiber_type)
{
    set_current_weave(new_weave());
    current_weave()->fiber_type = fiber_type;
    std::vector<uint32_t> row(kWidth);
    const OktRect rect{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!begin_weave_rows(rect)) {
            state.SkipWithError("no drawdown");
            break;
        }
        for (int16_t y = 0; y < kHeight; ++y) {
            get_weave_row(y, 0, kWidth, row.data());
            benchmark::DoNotOptimize(row.data());
        }
        end_weave_rows();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    set_current_weave(nullptr);
}

void BM_GetWeaveRowFlat(benchmark::State& state)
{
    weave_rows(state, kWeaveFlat);
}
BENCHMARK(BM_GetWeaveRowFlat)->Unit(benchmark::kMillisecond);

void BM_GetWeaveRowShaded(benchmark::State& state)
{
    weave_rows(state, kWeaveShaded);
}
BENCHMARK(BM_GetWeaveRowShaded)->Unit(benchmark::kMillisecond);

// The limit: the same rows copied out of a picture's worth of pixels.
void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint32_t> picture(size_t(kPixels), 0x00808080);
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int64_t y = 0; y < kHeight; ++y) {
            std::memcpy(row.data(), picture.data() + y * kWidth, size_t(kWidth) * 4);
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond);

void BM_BuildDrawdown(benchmark::State& state)
{
    WeaveRecord* weave = new_weave();
    for (auto _ : state) {
        weave->drawdown.reset();
        weave->warp.count = 1333;
        weave->weft.count = 1000;
        if (!build_drawdown(*weave)) {
            state.SkipWithError("no drawdown");
            break;
        }
        benchmark::DoNotOptimize(weave->drawdown.get());
    }
    free_weave(weave);
}
BENCHMARK(BM_BuildDrawdown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
