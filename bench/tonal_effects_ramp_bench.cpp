// Express In Image and Dye Concentration (uniform, and by the image's
// luminance) over a 4000 x 3000 canvas, each
// through the effect frame with its undo step and progress, beside a memcpy
// of the same pixels and the simplest correct loop of its formula over them;
// Express In Image also beside ImageMagick's convert mapping the same picture
// through a 4,097-entry ramp with -clut (MAGICK_THREAD_LIMIT=1, net of
// start-up, reading and writing: the command without -clut is taken away);
// and the preview of each over a 256 x 256 pane, which must stay under 5 ms.
// Items are pixels, so items_per_second reads as pixels a second; run it on
// one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_paint_scene.h"
#include "bench/bench_planes.h"
#include "bench/bench_preview_host.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/dye_concentration.h"
#include "effects/effect_frame.h"
#include "effects/express.h"
#include "materials/gradation.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/strength_source.h"
#include "shell/effect_preview.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr int32_t kRampEntries = 4097;
constexpr double kBias = 0.25;
constexpr double kConcentration = 1.5;
constexpr int16_t kPaneSide = 256;
constexpr int64_t kPanePixels = int64_t(kPaneSide) * kPaneSide;
constexpr OktRect kPane{20, 20, 20 + kPaneSide, 20 + kPaneSide};

OktDialogRecord* g_dialog = nullptr;

std::vector<uint32_t> flat_pixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bench_planes::pixel(5, int32_t(i / kWidth), int32_t(i % kWidth));
    return pixels;
}

// The current gradation's ramp, made as Express In Image makes it.
const uint32_t* express_ramp()
{
    if (current_gradation_head() == nullptr)
        make_two_color_gradation();
    if (!build_gradation_ramp() || gradation_ramp() == nullptr)
        std::abort();
    return gradation_ramp();
}

DocumentRecord* front_canvas()
{
    return bench_selected_canvas::front_canvas(kWidth, kHeight, false);
}

using bench_selected_canvas::release_front_canvas;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// The simplest correct Express In Image: each pixel's ramp colour at its
// luminance shifted by the bias.
void BM_PlainExpressLoop(benchmark::State& state)
{
    const uint32_t* ramp = express_ramp();
    const uint32_t offset = uint32_t(65536.0 * kBias + 0.5);
    std::vector<uint32_t> pixels = flat_pixels();
    for (auto _ : state) {
        for (uint32_t& p : pixels)
            p = (p & 0xFF000000u) | (ramp[express_ramp_index(p, offset)] & 0x00FFFFFFu);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Passes of an effect from a script over the canvas. Each pass is one undo
// step; the pool holds one, so each frees the one before.
void with_undo(benchmark::State& state, void (*pass)())
{
    DocumentRecord* document = front_canvas();
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    if (list_count(&document->undo_list) != 1)
        state.SkipWithError("the effect left no step");
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_front_canvas(document);
}

void BM_ExpressInImageWithUndo(benchmark::State& state)
{
    express_in_image_bias = kBias;
    with_undo(state, [] { express_in_image(1); });
}

// convert's -clut of the same picture through a 4,097-entry ramp, net of
// its start-up, read and write.
void BM_ConvertClut(benchmark::State& state)
{
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string picture = folder + "/tonal_effects_ramp_bench_picture.rgb";
    const std::string ramp = folder + "/tonal_effects_ramp_bench_ramp.rgb";
    const auto write_rgb = [](const std::string& path, const uint32_t* pixels, size_t count) {
        std::vector<uint8_t> rgb(count * 3);
        for (size_t i = 0; i < count; ++i) {
            rgb[3 * i] = uint8_t(pixels[i] >> 16);
            rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
            rgb[3 * i + 2] = uint8_t(pixels[i]);
        }
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(rgb.data(), 1, rgb.size(), f);
            std::fclose(f);
        }
    };
    const std::vector<uint32_t> pixels = flat_pixels();
    write_rgb(picture, pixels.data(), pixels.size());
    write_rgb(ramp, express_ramp(), kRampEntries);
    const std::string read = "MAGICK_THREAD_LIMIT=1 convert -depth 8 -size " + std::to_string(kWidth) + "x" +
                             std::to_string(kHeight) + " rgb:'" + picture + "' -size " +
                             std::to_string(kRampEntries) + "x1 rgb:'" + ramp + "' ";
    const double base = least_seconds(read + "-delete 1 null:");
    double net = 0.0;
    for (auto _ : state) {
        const double t = least_seconds(read + "-clut null:");
        if (t < 0 || base < 0) {
            state.SkipWithError("missing: ImageMagick's convert is not installed (not a failure)");
            break;
        }
        net = t - base;
        state.SetIterationTime(net > 0 ? net : 1e-9);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    std::remove(picture.c_str());
    std::remove(ramp.c_str());
}

// The simplest correct uniform Dye Concentration: each pixel's colour mixed
// from white by the concentration's weight.
void BM_PlainDyeLoop(benchmark::State& state)
{
    const uint32_t k = dye_weight(kConcentration);
    std::vector<uint32_t> pixels = flat_pixels();
    for (auto _ : state) {
        for (uint32_t& p : pixels)
            p = (p & 0xFF000000u) | (mix_colors_linear_x8(0xFFFFFF, p, k) & 0x00FFFFFFu);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The same with the concentration between 0.5 and 1.5 by each pixel's luminance.
void BM_PlainDyeByLuminanceLoop(benchmark::State& state)
{
    const uint32_t kmax = dye_weight(kConcentration), kmin = dye_weight(0.5);
    std::vector<uint32_t> pixels = flat_pixels();
    for (auto _ : state) {
        for (uint32_t& p : pixels) {
            const uint32_t s = (((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 30 + (p & 0xFF) * 11) / 100;
            const uint32_t k = dye_modulated_weight(s, kmax, kmin);
            p = (p & 0xFF000000u) | (mix_colors_linear_x8(0xFFFFFF, p, k) & 0x00FFFFFFu);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_DyeConcentrationWithUndo(benchmark::State& state)
{
    dye_settings() = DyeSettings{kConcentration, 0.5, kStrengthUniform};
    with_undo(state, [] { adjust_dye_concentration_dialog(1); });
}

void BM_DyeByLuminanceWithUndo(benchmark::State& state)
{
    dye_settings() = DyeSettings{kConcentration, 0.5, kStrengthImageLuminance};
    with_undo(state, [] { adjust_dye_concentration_dialog(1); });
}

// One preview of the pane over the middle of the canvas: its rows read,
// changed, composed and drawn into the dialog on the headless screen.
void preview(benchmark::State& state, void (*draw)(const EffectFrame&))
{
    DocumentRecord* document = front_canvas();
    EffectFrame frame;
    if (!effect_frame_scope(document, EffectFrameCommit::kSilent, &frame) ||
        !effect_preview_open(g_dialog, document, frame.rect, kPane, 0, 0)) {
        state.SkipWithError("the preview did not open");
        release_front_canvas(document);
        return;
    }
    for (auto _ : state) {
        draw(frame);
        benchmark::ClobberMemory();
    }
    effect_preview_close();
    state.SetItemsProcessed(state.iterations() * kPanePixels);
    release_front_canvas(document);
}

void BM_ExpressInImagePreview(benchmark::State& state)
{
    express_in_image_bias = kBias;
    (void)express_ramp();
    preview(state, express_in_image_preview);
}

void BM_DyeConcentrationPreview(benchmark::State& state)
{
    dye_settings() = DyeSettings{kConcentration, 0.5, 1};
    preview(state, dye_concentration_preview);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainExpressLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressInImageWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertClut)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDyeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DyeConcentrationWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDyeByLuminanceLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DyeByLuminanceWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressInImagePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DyeConcentrationPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        if (!bench_selected_canvas::start_effect_benchmarks())
            return false;
        g_dialog = bench_preview_host::open_host_dialog();
        return g_dialog != nullptr;
    });
}
