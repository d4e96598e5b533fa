// The variable blur's kernel over a whole picture, a row of centres at a
// time (the band of window rows read once per row through the wrapped row
// reader), at radius 5 and 20 in each of the kernel's reductions, beside
// its limits measured in the same run: the band reads alone and a memcpy of
// the picture. Rates are pixels of the picture per second on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/okt_resources.h"
#include "raster/blur_kernels.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kBlurWidth = 1600;
constexpr int16_t kBlurHeight = 1200;

struct BlurCanvas {
    FloaterRecord* picture = nullptr;

    BlurCanvas()
    {
        picture = layer_new_image(kBlurHeight, kBlurWidth, 0);
        if (picture == nullptr)
            std::abort();
        std::vector<uint32_t> row(kBlurWidth);
        uint32_t state = 1;
        for (int16_t y = 0; y < kBlurHeight; ++y) {
            for (uint32_t& word : row) {
                state = state * 1664525u + 1013904223u;
                word = state;
            }
            if (!tile_grid_put_row(&picture->color_plane, y, 0, kBlurWidth, row.data()))
                std::abort();
        }
    }
    ~BlurCanvas() { picture_release(picture); }
};

void BM_BlurKernel(benchmark::State& state)
{
    BlurCanvas canvas;
    BlurKernel kernel;
    kernel.Init(int32_t(state.range(0)) << 16);
    if (!kernel.Build())
        std::abort();
    const BlurMode mode{.transparency_aware = state.range(1) != 0};
    const int32_t stride = kBlurWidth + kernel.window_width() - 1;
    std::vector<uint32_t> band(size_t(stride * kernel.window_height()));
    std::vector<uint32_t> out(kBlurWidth);
    for (auto _ : state) {
        for (int16_t y = 0; y < kBlurHeight; ++y) {
            (void)kernel.FetchBand(canvas.picture, nullptr, y, 0, kBlurWidth, band.data());
            kernel.ApplyRow(band.data(), stride, kBlurWidth, mode, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    kernel.Free();
    state.SetItemsProcessed(state.iterations() * int64_t(kBlurWidth) * kBlurHeight);
    state.SetLabel(mode.transparency_aware ? "transparency-aware" : "plain");
}
BENCHMARK(BM_BlurKernel)->ArgsProduct({{5, 20}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit of the kernel as the blur uses it: reading the bands alone.
void BM_BlurBandsOnly(benchmark::State& state)
{
    BlurCanvas canvas;
    BlurKernel kernel;
    kernel.Init(int32_t(state.range(0)) << 16);
    const int32_t stride = kBlurWidth + kernel.window_width() - 1;
    std::vector<uint32_t> band(size_t(stride * kernel.window_height()));
    for (auto _ : state) {
        for (int16_t y = 0; y < kBlurHeight; ++y) {
            (void)kernel.FetchBand(canvas.picture, nullptr, y, 0, kBlurWidth, band.data());
            benchmark::DoNotOptimize(band.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBlurWidth) * kBlurHeight);
}
BENCHMARK(BM_BlurBandsOnly)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The simplest limit: a memcpy of the picture's bytes.
void BM_BlurPictureCopy(benchmark::State& state)
{
    const std::vector<uint32_t> from(size_t(kBlurWidth) * kBlurHeight, 0x01020304);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBlurWidth) * kBlurHeight);
}
BENCHMARK(BM_BlurPictureCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_tile_cache();
    return 0;
}
