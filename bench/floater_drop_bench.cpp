// Dropping floaters: the parent-drop mix on 4000-pixel rows beside a memcpy
// of the same bytes, and dropping a 2000 x 2000 floater into the canvas
// beside composite_row over the same rows with that floater in the tree.
// Items are pixels, so items_per_second reads as pixels a second; run it on
// one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/floater_drops.h"
#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/progress.h"
#include "toolkit/circular_list.h"

namespace {

using bench_planes::fill_plane;

constexpr int32_t kRow = 4000;
constexpr int16_t kSide = 2000;

// Source and destination rows: random pixels (kind 0), or an opaque source
// over an opaque destination (kind 1), or over a transparent one (kind 2).
struct MixRows {
    std::vector<uint32_t> source = std::vector<uint32_t>(kRow);
    std::vector<uint32_t> dest = std::vector<uint32_t>(kRow);

    explicit MixRows(int64_t kind)
    {
        std::mt19937 rng(7);
        for (int32_t i = 0; i < kRow; ++i) {
            source[size_t(i)] = kind == 0 ? rng() : rng() & 0x00FFFFFF;
            dest[size_t(i)] = kind == 0 ? rng() : kind == 1 ? rng() & 0x00FFFFFF : rng() | 0xFF000000;
        }
    }
};

void BM_Memcpy(benchmark::State& state)
{
    MixRows rows(0);
    for (auto _ : state) {
        std::memcpy(rows.dest.data(), rows.source.data(), sizeof(uint32_t) * kRow);
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

void BM_ParentDropMix(benchmark::State& state)
{
    MixRows rows(state.range(0));
    for (auto _ : state) {
        // Each pass mixes into the row the pass before left.
        mix_parent_drop_row(rows.source.data(), rows.dest.data(), kRow, uint16_t(state.range(1)),
                            state.range(2) != 0);
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

// A 2000 x 2000 canvas under one floater of its size at opacity 0.7.
struct Scene {
    DocumentRecord* document = nullptr;
    FloaterRecord* floater = nullptr;

    Scene()
    {
        document = picture_new_default(kSide, kSide, nullptr, 0, 0);
        floater = layer_new_image(kSide, kSide, 0);
        if (document == nullptr || floater == nullptr)
            std::abort();
        fill_plane(&document->color_plane, 0, kSide, kSide);
        fill_plane(&floater->color_plane, 1, kSide, kSide);
        floater->opacity = 0xB333;
        floater->mask_in_use = 1;
        floater->bounds = OktRect{0, 0, kSide, kSide};
        list_insert_after(&document->floaters, floater);
    }
    ~Scene() { picture_release(document); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

// The pixel work of the drop, again and again into the same canvas.
void BM_DropIntoCanvas(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        composite_floater_into_canvas(scene.document, scene.floater, 0, 0x10000);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_CompositeRows(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> row(static_cast<size_t>(kSide));
    for (auto _ : state) {
        composite_reset_row_cache();
        for (int16_t y = 0; y < kSide; ++y) {
            composite_row(scene.document, y, 0, kSide, row.data(), 0);
            benchmark::DoNotOptimize(row.data());
        }
        composite_end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

BENCHMARK(BM_Memcpy);
// Kind, opacity, method 1 (density mix).
BENCHMARK(BM_ParentDropMix)
    ->ArgNames({"kind", "opacity", "log"})
    ->Args({0, 0xB333, 0})
    ->Args({1, 0xFFFF, 0})
    ->Args({1, 0xB333, 0})
    ->Args({2, 0xB333, 0})
    ->Args({0, 0xB333, 1});
BENCHMARK(BM_DropIntoCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No progress window.
    return run_tile_cache_benchmarks(argc, argv, [] {
        if (!start_compositing_for_benchmarks())
            return false;
        app_starting = 1;
        set_tile_slot_limit(int16_t(3 * 81 + 64));
        return true;
    });
}
