// The capture dialog's preview rows: capture_preview_row over 4000 pixels of
// a 48 x 24 thumbnail in each layout (tile, rows shifted, columns shifted),
// beside a memcpy of 4000 pixels in the same run. Items are pixels, so
// items_per_second reads as pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "materials/pattern_capture.h"

namespace {

constexpr int32_t kCount = 4000;
constexpr int16_t kRows = 24;
constexpr int16_t kColumns = 48;

const std::vector<uint32_t>& thumbnail()
{
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> v(size_t(kRows) * kColumns);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint32_t(i * 2654435761u);
        return v;
    }();
    return pixels;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> from(kCount, 0x12345678u), to(kCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(uint32_t) * kCount);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// range(0): the pattern kind; the rows and the first column step on each
// call so that runs start anywhere in the thumbnail.
void BM_CapturePreviewRow(benchmark::State& state)
{
    CapturePreviewSource source;
    source.pixels = thumbnail().data();
    source.rows = kRows;
    source.columns = kColumns;
    source.kind = int16_t(state.range(0));
    source.shift = source.kind == kPatternVerticalShift ? 7 : 19;
    std::vector<uint32_t> out(kCount);
    int32_t y = -5;
    for (auto _ : state) {
        capture_preview_row(source, y, -13 + (y & 31), kCount, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        y = (y + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_CapturePreviewRow)
    ->ArgName("kind")
    ->Arg(kPatternTile)
    ->Arg(kPatternHorizontalShift)
    ->Arg(kPatternVerticalShift);

} // namespace

BENCHMARK_MAIN();
