// The seed fill engine's applies over a whole 4000 x 3000 canvas whose every
// pixel is marked: the hard fill, and the soft fill without and with the
// anti-aliased edge (which dilates the mask first), beside a memcpy of the
// same plane's bytes. No undo pool is started, so the applies' undo steps
// keep nothing and the figures are the fills' own. Items are pixels; run it
// on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "raster/picture.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

DocumentRecord* marked_canvas()
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    fill_state = FillState{};
    fill_state.fill_document = document;
    fill_state.fill_target = document;
    fill_state.fill_limit = OktRect{0, 0, kHeight, kWidth};
    fill_state.tolerance = 32;
    fill_state.feather = 16;
    fill_state.fill_threshold = 48;
    fill_state.seed_color = 0x808080;
    fill_state.fill_color = 0x00C86432;
    fill_source = kFillSourceColor;
    if (!fill_mask_alloc())
        std::abort();
    std::memset(fill_state.fill_mask, 0xFF, size_t(fill_state.fill_mask_row_bytes) * kHeight);
    return document;
}

void BM_ApplyFillHard(benchmark::State& state)
{
    DocumentRecord* document = marked_canvas();
    for (auto _ : state) {
        fill_state.fill_bounds = OktRect{0, 0, kHeight, kWidth};
        if (!apply_fill_hard())
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    fill_mask_free();
    picture_release(document);
}

void BM_ApplyFillSoft(benchmark::State& state)
{
    DocumentRecord* document = marked_canvas();
    fill_state.anti_alias = int16_t(state.range(0));
    for (auto _ : state) {
        fill_state.fill_bounds = OktRect{0, 0, kHeight, kWidth};
        if (!apply_fill_soft())
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    fill_mask_free();
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFillHard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFillSoft)->ArgName("anti_alias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 1);
}
