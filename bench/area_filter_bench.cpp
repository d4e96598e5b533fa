// The area filter over the selection bytes of a 4000 x 3000 canvas at radii
// 3, 10 and 50, each beside its anchor: the same passes (rows, then
// columns, twice from radius 3 on, each over the whole picture) written
// plainly over a byte array, a running sum and a division per byte. Items
// are pixels. Run on one core (taskset -c), interleaved and repeated:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/area_filter.h"
#include "raster/picture.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr OktRect kWhole{0, 0, kHeight, kWidth};

DocumentRecord* canvas()
{
    static DocumentRecord* document = [] {
        DocumentRecord* made = bench_planes::filled_document(kWidth, kHeight, 3);
        g_front_document = made;
        return made;
    }();
    return document;
}

void BM_AreaFilter(benchmark::State& state)
{
    DocumentRecord* document = canvas();
    const OktFixed radius = OktFixed(state.range(0) << 16);
    for (auto _ : state) {
        OktRect rect = kWhole;
        if (!area_filter_into_selection(&rect, radius, document, 0, 0))
            state.SkipWithError("filtering failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// One line of `n` bytes `step` apart: the edges repeated `a` beyond each end,
// each position the mean of its window of 2a + 1.
void plain_line(uint8_t* bytes, size_t n, size_t step, int32_t a, std::vector<uint8_t>& line)
{
    line.resize(n + 2 * size_t(a));
    for (size_t i = 0; i < n; ++i)
        line[size_t(a) + i] = bytes[i * step];
    std::fill(line.begin(), line.begin() + a, line[size_t(a)]);
    std::fill(line.end() - a, line.end(), line[size_t(a) + n - 1]);
    const int32_t width = 2 * a + 1;
    int32_t sum = 0;
    for (int32_t j = 0; j < width; ++j)
        sum += line[size_t(j)];
    for (size_t i = 0; i < n; ++i) {
        bytes[i * step] = uint8_t(sum / width);
        if (i + 1 < n)
            sum += line[i + size_t(width)] - line[i];
    }
}

void BM_AreaFilterAnchor(benchmark::State& state)
{
    const AreaFilterWidths w = area_filter_widths(OktFixed(state.range(0) << 16));
    std::vector<uint8_t> bytes(size_t(kPixels), 0x80), line;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 2654435761u >> 24);
    for (auto _ : state) {
        for (int32_t a : {w.e, w.f}) {
            if (a == 0)
                continue;
            for (size_t y = 0; y < size_t(kHeight); ++y)
                plain_line(&bytes[y * size_t(kWidth)], size_t(kWidth), 1, a, line);
            for (size_t x = 0; x < size_t(kWidth); ++x)
                plain_line(&bytes[x], size_t(kHeight), size_t(kWidth), a, line);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_AreaFilter)->Arg(3)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaFilterAnchor)->Arg(3)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
