// The surface effects over a 4000 x 3000 canvas, each through the effect
// frame with its undo step and progress: Apply Screen and Express Texture
// with the paper grain as their source, Pop Art Fill with the image's
// luminance through the program's screen pattern; each beside a memcpy of
// the same pixels and the simplest correct loop of its formula over them
// (the paper and the pattern read by index at every pixel). Items are
// pixels, so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/apply_screen.h"
#include "effects/express_texture.h"
#include "effects/pop_art.h"
#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/main_event_loop.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr uint16_t kPaperSize = 512;

std::vector<uint32_t> flat_pixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bench_planes::pixel(5, int32_t(i / kWidth), int32_t(i % kWidth)) & 0x00FFFFFFu;
    return pixels;
}

uint32_t rounded_luminance(uint32_t p)
{
    return (30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF) + 50) / 100;
}

// A stored 8-bit paper of varied grey values, installed as the current one.
void install_paper()
{
    const size_t bytes = kPaperHeaderSize + size_t(kPaperSize) * kPaperSize;
    OktHandle h = OktNewHandle(int32_t(bytes));
    PaperHeader header;
    header.width = header.rows = kPaperSize;
    write_paper_header(header, reinterpret_cast<uint8_t*>(*h), true);
    uint32_t seed = 11;
    for (size_t i = kPaperHeaderSize; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        (*h)[i] = char(seed >> 24);
    }
    if (!install_paper_resource(h, false))
        std::abort();
}

// The grain at (y, x) as the simplest loop reads it.
uint32_t grain_at(int32_t y, int32_t x)
{
    return grain_buffer()[size_t(y % kPaperSize) * current_paper().stride + size_t(x % kPaperSize)];
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

void BM_PlainScreenLoop(benchmark::State& state)
{
    std::vector<uint32_t> pixels = flat_pixels();
    const int32_t t1 = 281, t2 = 204;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t& p = pixels[size_t(y) * kWidth + size_t(x)];
                const int32_t l = int32_t(rounded_luminance(p) + grain_at(y, x));
                p = (p & 0xFF000000u) | (l > t1 ? 0xFFFFFFu : l > t2 ? 0x008000u : 0u);
            }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_PlainExpressTextureLoop(benchmark::State& state)
{
    std::vector<uint32_t> pixels = flat_pixels();
    const int32_t t1 = 281, k2 = 52429, k3 = 589824;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t& p = pixels[size_t(y) * kWidth + size_t(x)];
                const int32_t texture = int32_t(grain_at(y, x)) * k2 >> 16;
                int32_t v = ((texture - t1 + int32_t(rounded_luminance(p))) * k3 >> 16) + 128;
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                p = (p & 0xFF000000u) | uint32_t(v) * 0x010101u;
            }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_PlainPopArtLoop(benchmark::State& state)
{
    std::vector<uint32_t> pixels = flat_pixels();
    const ScreenPattern& pattern = screen_pattern();
    const int32_t c = 589824;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t& p = pixels[size_t(y) * kWidth + size_t(x)];
                const int32_t k =
                    pattern.bytes[size_t(y % pattern.rows) * pattern.stride + size_t(x % pattern.width)];
                const int32_t l =
                    int16_t(((((k * 68157) >> 16) + int32_t(rounded_luminance(p)) - 245) * c >> 16) + 128);
                const uint32_t color = l >= 255 ? 0xFFFFFFu
                                       : l <= 0 ? 0u
                                                : mix_colors_dithered(0, 0xFFFFFF, uint32_t(257 * l));
                p = (p & 0xFF000000u) | (color & 0x00FFFFFFu);
            }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Each pass is one undo step; the pool holds one, so each frees the one before.
template <class Run> void effect_passes(benchmark::State& state, Run run)
{
    DocumentRecord* document = bench_selected_canvas::front_canvas(kWidth, kHeight, false);
    for (auto _ : state) {
        run();
        if (list_is_empty(&document->undo_list))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    bench_selected_canvas::release_front_canvas(document);
}

void BM_ApplyScreenWithUndo(benchmark::State& state)
{
    apply_screen_settings() = ApplyScreenSettings{};
    effect_passes(state, [] { apply_screen(1); });
}

void BM_ExpressTextureWithUndo(benchmark::State& state)
{
    express_texture_settings() = ExpressTextureSettings{};
    effect_passes(state, [] { express_texture_dialog(1); });
}

void BM_PopArtWithUndo(benchmark::State& state)
{
    pop_art_settings() = PopArtSettings{};
    effect_passes(state, [] { pop_art_fill(1); });
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScreenLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyScreenWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainExpressTextureLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressTextureWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPopArtLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopArtWithUndo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        set_alerts_silent(true);
        // The canvas, its undo snapshot and the step being replaced.
        set_tile_slot_limit(int16_t(3 * 17 * 13 + 64));
        if (!start_compositing_for_benchmarks() || !undo_pool_init())
            return false;
        undo_set_levels(1);
        install_paper();
        app_res_file = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly);
        return app_res_file != -1 && pop_art_load_pattern();
    });
}
