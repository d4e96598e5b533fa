// The layer row blenders on full 4000-pixel rows, one core, beside memcpy of
// the same row in the same run. Each blender runs with the AVX2 kernels
// (argument 1, where the processor has them) and with the portable ones
// (argument 0); the vector switch is on, as at run time. Rates are pixels per
// second ("items_per_second").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/okt_resources.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/vector_switch.h"

namespace {

constexpr int16_t kRow = 4000;

// Pixels with every top byte (so every case of the weights is met), and
// colours that differ from pixel to pixel.
std::vector<uint32_t> row_of(uint32_t seed)
{
    std::vector<uint32_t> row(kRow);
    for (uint32_t& p : row) {
        seed = seed * 1664525u + 1013904223u;
        p = seed ^ (seed >> 13);
    }
    return row;
}

void report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kRow);
}

// The limit: the source row copied over the destination row.
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint32_t> source = row_of(1);
    std::vector<uint32_t> dest = row_of(2);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), sizeof(uint32_t) * kRow);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

void run_blender(benchmark::State& state, RowBlender blender, uint16_t opacity, bool avx2)
{
    if (avx2 && !cpu_has_avx2()) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }
    const bool saved = set_kernels_allow_avx2(avx2);
    g_mmx_available = 1;
    g_row_blender_opacity = opacity;
    const std::vector<uint32_t> source = row_of(1);
    std::vector<uint32_t> dest = row_of(2);
    for (auto _ : state) {
        blender(dest.data(), source.data(), kRow);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    report(state);
    set_kernels_allow_avx2(saved);
}

// A layer at full opacity, and at half: the normal method, most used of all.
void BM_NormalOpaque(benchmark::State& state)
{
    run_blender(state, &blend_row_normal_opaque, 0xFFFF, state.range(0) != 0);
}
void BM_NormalOpacity(benchmark::State& state)
{
    run_blender(state, &blend_row_normal, 0x8000, state.range(0) != 0);
}
void BM_Multiply(benchmark::State& state)
{
    run_blender(state, &blend_row_m4_11_masked, 0x8000, state.range(0) != 0);
}
void BM_Screen(benchmark::State& state)
{
    run_blender(state, &blend_row_m12_masked, 0x8000, state.range(0) != 0);
}
// Painting limited by the selection (the canvas top bytes).
void BM_NormalInsideSelection(benchmark::State& state)
{
    run_blender(state, &blend_row_normal_by_dst, 0x8000, state.range(0) != 0);
}
// The mask view, mixed and opaque.
void BM_ShowMask(benchmark::State& state)
{
    run_blender(state, &blend_row_show_mask, 0x8000, state.range(0) != 0);
}
void BM_ShowMaskOpaque(benchmark::State& state)
{
    run_blender(state, &blend_row_show_mask_opaque, 0xFFFF, state.range(0) != 0);
}

// Every method as a layer selects it (`masked` variant at half opacity), for
// the methods without a benchmark of their own above. Argument: the method
// number, then AVX2 on (1) or off (0).
void BM_Method(benchmark::State& state)
{
    FloaterRecord picture{};
    picture.composite_method = int16_t(state.range(0));
    picture.opacity = 0x8000;
    picture.mask_in_use = 1;
    select_row_blender(&picture);
    run_blender(state, g_row_blender, picture.opacity, state.range(1) != 0);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_NormalOpaque)->Arg(1)->Arg(0);
BENCHMARK(BM_NormalOpacity)->Arg(1)->Arg(0);
BENCHMARK(BM_Multiply)->Arg(1)->Arg(0);
BENCHMARK(BM_Screen)->Arg(1)->Arg(0);
BENCHMARK(BM_NormalInsideSelection)->Arg(1)->Arg(0);
BENCHMARK(BM_ShowMask)->Arg(1)->Arg(0);
BENCHMARK(BM_ShowMaskOpaque)->Arg(1)->Arg(0);
BENCHMARK(BM_Method)->ArgsProduct({{1, 2, 3, 5, 6, 9, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24, 25}, {1, 0}});

} // namespace

int main(int argc, char** argv)
{
    // The noise the dithered mixes take and the blend tables, as at start-up;
    // the tables are resources of the program.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    if (OktOpenStandardResources() != kOktNoErr || !dither_tables_init() || !load_blend_tables())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
