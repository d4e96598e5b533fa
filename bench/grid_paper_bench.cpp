// Grid Paper over a whole 4000 x 3000 canvas as a played command runs it
// (its undo step, rows read, rendered, combined and written back), beside a
// memcpy of the same plane's bytes; and the row renderer alone. Items are
// pixels, so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "shell/grid.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

GridSettings paper()
{
    GridSettings s;
    s.spacing_x = 12.0f;
    s.spacing_y = 12.0f;
    s.thickness = 1.0f;
    return s;
}

// The whole command; its step is let go between passes, outside the timing.
void BM_GridPaperCanvas(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 3);
    list_init(&document->undo_list);
    list_init(&document->redo_list);
    list_init(&document->channels);
    g_front_document = document;
    if (!undo_pool_init())
        std::abort();
    for (auto _ : state) {
        grid_paper_settings = paper();
        apply_grid_paper(true);
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!undo_perform(1))
            std::abort();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    g_front_document = nullptr;
    picture_release(document);
    undo_pool_close();
}

// Rows of the renderer alone, into one reused row.
void BM_GridPaperRows(benchmark::State& state)
{
    grid_paper_settings = paper();
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            render_grid_paper_row(y, 0, kWidth, row.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaperCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaperRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 3);
}
