// The separations colour model through the shipped Standard settings:
// rgb_to_cmyk_pixels and cmyk_to_rgb_pixels on 4000-pixel rows of varied
// colours, beside the simplest correct loop without tables (the TIFF
// writer's and reader's rule) and a memcpy of the row; and Printable Colors
// with undo over a 4000 x 3000 canvas beside a memcpy of the plane. Items are
// pixels, so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "fileio/printable_colors.h"
#include "fileio/separations.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

namespace {

constexpr int32_t kRow = 4000;
constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// Rows of colours that change at every pixel, so the one-pixel cache never
// answers.
std::vector<uint32_t> varied_row()
{
    std::vector<uint32_t> row(kRow);
    for (int32_t x = 0; x < kRow; ++x)
        row[size_t(x)] = bench_planes::pixel(7, x / 61, x) & 0x00FFFFFFu;
    return row;
}

std::vector<uint32_t> cmyk_row()
{
    std::vector<uint32_t> row = varied_row();
    if (!rgb_to_cmyk_pixels(row.data(), row.data(), kRow))
        std::abort();
    return row;
}

void BM_RowMemcpy(benchmark::State& state)
{
    const std::vector<uint32_t> from = varied_row();
    std::vector<uint32_t> to(kRow);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(uint32_t) * kRow);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

// C = 255 - R and so on, black the least of the three taken out of each.
void BM_SimpleRgbToCmykLoop(benchmark::State& state)
{
    const std::vector<uint32_t> from = varied_row();
    std::vector<uint32_t> to(kRow);
    for (auto _ : state) {
        for (int32_t i = 0; i < kRow; ++i) {
            const uint32_t p = from[size_t(i)];
            const uint32_t c = 255 - (p >> 16 & 0xFF), m = 255 - (p >> 8 & 0xFF), y = 255 - (p & 0xFF);
            const uint32_t k = std::min({c, m, y});
            to[size_t(i)] = (c - k) << 24 | (m - k) << 16 | (y - k) << 8 | k;
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

// Red = 255 - min(255, C + K) and so on.
void BM_SimpleCmykToRgbLoop(benchmark::State& state)
{
    const std::vector<uint32_t> from = cmyk_row();
    std::vector<uint32_t> to(kRow);
    for (auto _ : state) {
        for (int32_t i = 0; i < kRow; ++i) {
            const uint32_t w = from[size_t(i)], k = w & 0xFF;
            const uint32_t r = 255 - std::min(255u, (w >> 24) + k),
                           g = 255 - std::min(255u, (w >> 16 & 0xFF) + k),
                           b = 255 - std::min(255u, (w >> 8 & 0xFF) + k);
            to[size_t(i)] = r << 16 | g << 8 | b;
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

void BM_RgbToCmykPixels(benchmark::State& state)
{
    const std::vector<uint32_t> from = varied_row();
    std::vector<uint32_t> to(kRow);
    for (auto _ : state) {
        if (!rgb_to_cmyk_pixels(from.data(), to.data(), kRow))
            std::abort();
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

void BM_CmykToRgbPixels(benchmark::State& state)
{
    const std::vector<uint32_t> from = cmyk_row();
    std::vector<uint32_t> to(kRow);
    for (auto _ : state) {
        if (!cmyk_to_rgb_pixels(from.data(), to.data(), kRow))
            std::abort();
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// Each pass is one undo step, which keeps the plane it changes; the pool
// holds one step, so each pass frees the one before.
void BM_PrintableColorsWithUndo(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    g_front_document = document;
    for (auto _ : state) {
        printable_colors(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    while (!list_is_empty(&document->undo_list))
        undo_record_free(document->undo_list.next);
    g_front_document = nullptr;
    picture_release(document);
}

BENCHMARK(BM_RowMemcpy);
BENCHMARK(BM_SimpleRgbToCmykLoop);
BENCHMARK(BM_RgbToCmykPixels);
BENCHMARK(BM_SimpleCmykToRgbLoop);
BENCHMARK(BM_CmykToRgbPixels);
BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintableColorsWithUndo)->Unit(benchmark::kMillisecond);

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
        const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Separations.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
        return file > 0 &&
               load_separation_tables_from(file, reinterpret_cast<const uint8_t*>("\x08Standard"));
    });
}
