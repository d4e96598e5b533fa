// Blobs over a 4000 x 3000 canvas, 40 blobs of 50 to 70 pixels at subsample
// 4: the render into an open undo step, and the whole command with its step,
// beside the bare loops that follow every pixel's centre through the same
// blobs (point by point, and a row at a time as the render does) and a
// memcpy of the plane. Items are pixels, so items_per_second
// reads as pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/blobs.h"
#include "effects/effect_frame.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr BlobSettings kSettings{40, 50.0f, 70.0f, 4, kBlobsFillColor, 12345};

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// Every pixel's centre followed through the blobs, nothing sampled or written.
void BM_BareBlobsFind(benchmark::State& state)
{
    std::vector<BlobRecord> table(size_t(kSettings.n));
    blobs_build(table.data(), kSettings.n, OktRect{0, 0, kHeight, kWidth}, kSettings.min_size,
                kSettings.max_size, kSettings.seed, 0);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const BlobHit hit = blobs_find(table.data(), kSettings.n, 0, 0, x, y);
                sum += hit.index + hit.sx;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The same, a row at a time through blobs_find_run, as the render follows them.
void BM_BareBlobsFindRun(benchmark::State& state)
{
    std::vector<BlobRecord> table(size_t(kSettings.n));
    blobs_build(table.data(), kSettings.n, OktRect{0, 0, kHeight, kWidth}, kSettings.min_size,
                kSettings.max_size, kSettings.seed, 0);
    std::vector<BlobHit> hits(static_cast<size_t>(kWidth));
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            blobs_find_run(table.data(), kSettings.n, 0, 0, 0.0, 1.0, 0, y, kWidth, hits.data());
            for (const BlobHit& hit : hits)
                sum += hit.index + hit.sx;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The render alone: the step opened and closed outside the timing.
void BM_BlobsRender(benchmark::State& state)
{
    DocumentRecord* document = bench_selected_canvas::front_canvas(kWidth, kHeight, false);
    EffectFrame frame;
    if (!effect_frame_scope(document, EffectFrameCommit::kSilent, &frame, EffectFrameClip::kLayer))
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        if (!effect_frame_begin_undo(frame, kBlobsToken))
            std::abort();
        BlobSettings settings = kSettings;
        state.ResumeTiming();
        if (blobs_render(frame, &settings) != BlobsResult::kDone)
            std::abort();
        state.PauseTiming();
        undo_close_step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    bench_selected_canvas::release_front_canvas(document);
}

// The command from a script: scope, step, render, finish and token. Each
// pass is one undo step; the pool holds one, so each frees the one before.
void BM_BlobsCommand(benchmark::State& state)
{
    DocumentRecord* document = bench_selected_canvas::front_canvas(kWidth, kHeight, false);
    for (auto _ : state) {
        blob_settings() = kSettings;
        blobs_run(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    bench_selected_canvas::release_front_canvas(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBlobsFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBlobsFindRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobsRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobsCommand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        // The canvas, its undo snapshot and the step being replaced.
        set_tile_slot_limit(int16_t(3 * 17 * 13 + 64));
        if (!start_compositing_for_benchmarks() || !undo_pool_init())
            return false;
        undo_set_levels(1);
        return true;
    });
}
