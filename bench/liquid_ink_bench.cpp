// The liquid-ink render of a 512 x 512 layer (the limit: 5 ms a render on one
// core), beside a copy of the same rows of its colour plane through the row
// routines in the same run. The layer holds a field of ink drops over empty
// volume, so rows cross the contour often. Items are pixels.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "media/impasto_settings.h"
#include "media/liquid_ink_layer.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kSide = 512;

LiquidInkLayer* inked_layer()
{
    static LiquidInkLayer* layer = [] {
        const OktRect rect{0, 0, kSide, kSide};
        LiquidInkLayer* made = liquid_ink_layer_new_for_rect(nullptr, &rect);
        if (made == nullptr)
            return made;
        std::vector<uint32_t> volume(kSide), ink(kSide);
        for (int16_t y = 0; y < kSide; ++y) {
            for (int16_t x = 0; x < kSide; ++x) {
                // Drops of radius about 20 on a 64-pixel grid, some touching.
                const float dx = float(x % 64) - 32.0f, dy = float(y % 64) - 32.0f;
                const float v = 1.5f - std::sqrt(dx * dx + dy * dy) / 16.0f;
                volume[size_t(x)] = std::bit_cast<uint32_t>(v);
                ink[size_t(x)] = uint32_t(x * 0x10203u + y * 0x30201u) & 0x00FFFFFFu;
            }
            (void)tile_grid_put_row(&made->third_plane, y, 0, kSide, volume.data());
            (void)tile_grid_put_row(&made->second_plane, y, 0, kSide, ink.data());
        }
        return made;
    }();
    return layer;
}

void BM_LiquidInkRender(benchmark::State& state)
{
    LiquidInkLayer* layer = inked_layer();
    if (layer == nullptr) {
        state.SkipWithError("no layer");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(liquid_ink_render(layer, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// The same, lit through the front picture's impasto lighting.
void BM_LiquidInkRenderShaded(benchmark::State& state)
{
    LiquidInkLayer* layer = inked_layer();
    DocumentRecord* picture = picture_new_default(kSide, kSide, nullptr, 0xFF000000u, 0);
    if (layer == nullptr || picture == nullptr || !impasto_ensure_lighting(picture)) {
        state.SkipWithError("no layer or no lighting");
        return;
    }
    g_front_document = picture;
    layer->liquid_ink_amount = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(liquid_ink_render(layer, nullptr));
        benchmark::ClobberMemory();
    }
    layer->liquid_ink_amount = 0.0f;
    g_front_document = nullptr;
    picture_release(picture);
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// The reference: every row of the colour plane read and written back.
void BM_ColorPlaneRowCopy(benchmark::State& state)
{
    LiquidInkLayer* layer = inked_layer();
    if (layer == nullptr) {
        state.SkipWithError("no layer");
        return;
    }
    std::vector<uint32_t> row(kSide);
    for (auto _ : state) {
        for (int16_t y = 0; y < kSide; ++y) {
            (void)tile_grid_get_row(&layer->color_plane, y, 0, kSide, row.data());
            (void)tile_grid_put_row(&layer->color_plane, y, 0, kSide, row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

BENCHMARK(BM_LiquidInkRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiquidInkRenderShaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorPlaneRowCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv);
}
