// The clone source's rows over a 64 x 64 pattern that tiles a 4000 x 3000
// picture (pattern wrap, tile mode), beside a memcpy of the same bytes: each
// output row reads one tile row of the pattern and copies it for the
// repeats. Items are pixels, so items_per_second reads as pixels a second;
// run it on one core (taskset -c), interleaved.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr int16_t kPattern = 64;

DocumentRecord* pattern_source()
{
    static DocumentRecord* pattern = [] {
        DocumentRecord* document = bench_planes::filled_document(kPattern, kPattern, 3);
        document->wrap_on = 1;
        document->wrap_kind = 1;
        return document;
    }();
    return pattern;
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// Every row of the picture read from the pattern, into a whole plane.
void BM_PatternCloneRows(benchmark::State& state)
{
    g_clone_source = pattern_source();
    clone_offsets[0] = {};
    set_clone_type(0, 1);
    update_clone_mapping();
    std::vector<uint32_t> plane(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y)
            read_clone_source_row(y, 0, kWidth, plane.data() + int64_t(y) * kWidth);
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternCloneRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 1);
}
