// The variable blur's kernel over a whole 4000 x 3000 picture, 32 rows of
// centres at a time (the band of window rows under them read once through
// the wrapped row reader), at radius 5 and 20 in each of the kernel's reductions,
// beside its limits measured in the same run: the band reads alone, a memcpy
// of the picture and, where libvips is installed, its Gaussian blur of the
// same bytes as four 8-bit bands, single-threaded, with a mask as wide as the
// kernel's window; and Depth Of Field's whole run from radius 1 to 20.
// Rates are pixels of the picture per second on one thread;
// run it on one core (taskset -c) with VIPS_CONCURRENCY=1, interleaved:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/vips_anchor.h"
#include "effects/effect_frame.h"
#include "effects/variable_blur.h"
#include "platform/okt_resources.h"
#include "raster/blur_kernels.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kBlurWidth = 4000;
constexpr int16_t kBlurHeight = 3000;
// Rows of centres blurred from one band.
constexpr int32_t kBlurBlockRows = 32;

// The picture's words, row by row: every byte, the top one too, at random.
std::vector<uint32_t> blur_picture_words()
{
    std::vector<uint32_t> words(size_t(kBlurWidth) * kBlurHeight);
    uint32_t state = 1;
    for (uint32_t& word : words) {
        state = state * 1664525u + 1013904223u;
        word = state;
    }
    return words;
}

struct BlurCanvas {
    FloaterRecord* picture = nullptr;

    BlurCanvas()
    {
        picture = layer_new_image(kBlurHeight, kBlurWidth, 0);
        if (picture == nullptr)
            std::abort();
        const std::vector<uint32_t> words = blur_picture_words();
        for (int16_t y = 0; y < kBlurHeight; ++y)
            if (!tile_grid_put_row(&picture->color_plane, y, 0, kBlurWidth,
                                   words.data() + size_t(y) * kBlurWidth))
                std::abort();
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
    std::vector<uint32_t> band(size_t(stride) * (kernel.window_height() + kBlurBlockRows - 1));
    std::vector<uint32_t> out(size_t(kBlurWidth) * kBlurBlockRows);
    for (auto _ : state) {
        for (int32_t y = 0; y < kBlurHeight; y += kBlurBlockRows) {
            const int32_t rows = std::min(kBlurBlockRows, kBlurHeight - y);
            (void)kernel.FetchBand(canvas.picture, nullptr, y, 0, kBlurWidth, band.data(), rows);
            kernel.ApplyRows(band.data(), stride, kBlurWidth, rows, mode, out.data(), kBlurWidth);
            benchmark::DoNotOptimize(out.data());
        }
    }
    kernel.Free();
    state.SetItemsProcessed(state.iterations() * int64_t(kBlurWidth) * kBlurHeight);
    state.SetLabel(mode.transparency_aware ? "transparency-aware" : "plain");
}
BENCHMARK(BM_BlurKernel)->ArgsProduct({{5, 20}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Depth Of Field's run over the whole picture, radius 1 to 20 by the
// picture's own luminance (random words: every pixel its own level, the
// hardest case for the kernels' runs), the result written back; its limit is
// a third of the kernel at 20 above.
void BM_VariableBlur(benchmark::State& state)
{
    BlurCanvas canvas;
    EffectFrame frame;
    frame.layer = canvas.picture;
    frame.rect = OktRect{0, 0, kBlurHeight, kBlurWidth};
    VariableBlurSettings& s = variable_blur_settings();
    const VariableBlurSettings saved = s;
    s = VariableBlurSettings{20.0, 1.0, kVariableBlurUsingLuminance};
    const std::vector<uint32_t> words = blur_picture_words();
    for (auto _ : state) {
        // Every run blurs the random words, not the last run's result.
        state.PauseTiming();
        for (int16_t y = 0; y < kBlurHeight; ++y)
            (void)tile_grid_put_row(&canvas.picture->color_plane, y, 0, kBlurWidth,
                                    words.data() + size_t(y) * kBlurWidth);
        state.ResumeTiming();
        if (!variable_blur_apply(frame, frame.rect, frame.rect, false))
            state.SkipWithError("the blur could not run");
    }
    s = saved;
    state.SetItemsProcessed(state.iterations() * int64_t(kBlurWidth) * kBlurHeight);
}
BENCHMARK(BM_VariableBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit of the kernel as the blur uses it: reading the bands alone.
void BM_BlurBandsOnly(benchmark::State& state)
{
    BlurCanvas canvas;
    BlurKernel kernel;
    kernel.Init(int32_t(state.range(0)) << 16);
    const int32_t stride = kBlurWidth + kernel.window_width() - 1;
    std::vector<uint32_t> band(size_t(stride) * (kernel.window_height() + kBlurBlockRows - 1));
    for (auto _ : state) {
        for (int32_t y = 0; y < kBlurHeight; y += kBlurBlockRows) {
            (void)kernel.FetchBand(canvas.picture, nullptr, y, 0, kBlurWidth, band.data(),
                                   std::min(kBlurBlockRows, kBlurHeight - y));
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

#ifdef LUMARTI_BENCH_HAVE_VIPS
// The outside anchor: libvips' Gaussian blur of the same bytes (four 8-bit
// bands, integer precision) with the sigma whose mask is as wide as the
// kernel's window at the radius (3 for radius 5: an 11-tap mask), its pixels
// formed strip by strip through a region so that no output picture is
// allocated per pass.
void BM_VipsGaussBlur(benchmark::State& state)
{
    const std::vector<uint32_t> words = blur_picture_words();
    VipsImage* in = vips_image_new_from_memory(words.data(), words.size() * sizeof(uint32_t), kBlurWidth,
                                               kBlurHeight, 4, VIPS_FORMAT_UCHAR);
    BlurKernel kernel;
    kernel.Init(int32_t(state.range(0)) << 16);
    const double sigma = double(state.range(0)) * 0.6;
    VipsImage* mask = nullptr;
    VipsImage* out = nullptr;
    if (in == nullptr || vips_gaussmat(&mask, sigma, 0.2, "separable", TRUE, nullptr) != 0 ||
        vips_gaussblur(in, &out, sigma, nullptr) != 0) {
        state.SkipWithError(vips_error_buffer());
    } else if (mask->Xsize != kernel.window_width()) {
        state.SkipWithError("the Gaussian mask is not as wide as the kernel's window");
    } else {
        form_vips_strips(state, out);
    }
    for (VipsImage* image : {out, mask, in})
        if (image != nullptr)
            g_object_unref(image);
}
#else
void BM_VipsGaussBlur(benchmark::State& state)
{
    skip_vips_anchor(state);
}
#endif
BENCHMARK(BM_VipsGaussBlur)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return run_vips_anchored_benchmarks(argc, argv);
}
