// One diffusion pass of the wet-paint object over a fully wet 4000 x 3000
// layer, beside a memcpy of the same plane's bytes: a layer of opaque noise,
// where every pixel gives paint (the worst case), and a layer painted in
// flat patches of 64 x 64 pixels, where paint moves only along the edges. Items are pixels, so
// items_per_second reads as pixels a second; run it on one core (taskset -c). The limit is 150 ms a pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "media/digital_wet.h"
#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// The painted layer's pixel: a flat colour a 64-pixel patch.
uint32_t patch_pixel(int32_t y, int32_t x)
{
    return bench_planes::pixel(11, y / 64, x / 64) & 0x00FFFFFF;
}

// An opaque layer of noise (or of patches) whose every cell is wet.
FloaterRecord* wet_layer(bool patches)
{
    FloaterRecord* layer = layer_new_image(kHeight, kWidth, 0);
    if (layer == nullptr || !ensure_digital_wet(layer))
        std::abort();
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            row[size_t(x)] = patches ? patch_pixel(y, x) : bench_planes::pixel(7, y, x) & 0x00FFFFFF;
            layer->wet_paint->MarkWet(x, y);
        }
        if (!tile_grid_put_row(&layer->color_plane, y, 0, kWidth, row.data()))
            std::abort();
    }
    return layer;
}

// Each pass diffuses what the pass before left; every cell stays wet.
void BM_DiffuseWetLayer(benchmark::State& state)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0x00FFFFFF, 0);
    if (document == nullptr)
        std::abort();
    FloaterRecord* layer = wet_layer(state.range(0) != 0);
    for (auto _ : state) {
        OktRect rect{0, 0, kHeight, kWidth};
        layer->wet_paint->Diffuse(layer, document, &rect, 1, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(layer);
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffuseWetLayer)->ArgName("patches")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    set_alerts_silent(true);
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        set_tile_slot_limit(int16_t(3 * 17 * 13 + 64));
        return load_blend_tables() && undo_pool_init();
    });
}
