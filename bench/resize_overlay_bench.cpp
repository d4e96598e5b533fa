// Resize by 0.5 and 2.0 of a 1600 x 1200 canvas as the command does it (an
// undo step, new planes, the exchange) beside resample_rows over the same
// planes through plain row callbacks; and Colour Overlay over the whole
// canvas beside the simplest correct mixing loop (read a row, mix each
// pixel toward the colour, write it back). Items are source pixels; run it
// on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "brush/brush_state.h"
#include "raster/blend_tables.h"
#include "raster/color_overlay.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/resample_rows.h"
#include "raster/resize_image.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 1600;
constexpr int16_t kHeight = 1200;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

struct PlainRows {
    TileGrid* grid;
    int16_t width;
    int16_t row = 0;
};
void plain_read(void* context, uint32_t* row)
{
    auto& c = *static_cast<PlainRows*>(context);
    (void)tile_grid_get_row(c.grid, c.row++, 0, c.width, row);
}
int16_t plain_write(void* context, const uint32_t* row)
{
    auto& c = *static_cast<PlainRows*>(context);
    (void)tile_grid_put_row(c.grid, c.row++, 0, c.width, row);
    return 0;
}

// The same work on the same plane: a grid of the new size made, the plane
// resampled cubically into it, the grid freed.
void BM_ResampleRowsOnThePlane(benchmark::State& state)
{
    const double factor = double(state.range(0)) / 10.0;
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    const int16_t nw = int16_t(resize_scaled_side(factor, kWidth));
    const int16_t nh = int16_t(resize_scaled_side(factor, kHeight));
    for (auto _ : state) {
        TileGrid fresh;
        if (!tile_grid_init_like(&fresh, document, nw, nh, &document->color_plane))
            std::abort();
        PlainRows source{&document->color_plane, kWidth}, sink{&fresh, nw};
        ResampleRequest request;
        request.cubic = 1;
        request.source_height = kHeight;
        request.source_width = kWidth;
        request.destination_height = nh;
        request.destination_width = nw;
        request.source = plain_read;
        request.source_context = &source;
        request.sink = plain_write;
        request.sink_context = &sink;
        request.cancel = 1;
        if (resample_rows(request) != kResampleDone)
            std::abort();
        benchmark::ClobberMemory();
        tile_grid_free(&fresh);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

// The command; each step is taken back between passes (untimed), so every
// pass starts from the same canvas.
void BM_ResizeDocumentCommand(benchmark::State& state)
{
    const double factor = double(state.range(0)) / 10.0;
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    g_front_document = document;
    for (auto _ : state) {
        if (!resize_document_command(factor))
            std::abort();
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!undo_perform(1) || document->width != kWidth)
            std::abort();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    g_front_document = nullptr;
    picture_release(document);
}

// The simplest correct overlay: uniform strength, the table mix, top bytes kept.
void BM_SimplestOverlayLoop(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 6);
    std::vector<uint32_t> row(kWidth);
    const uint32_t strength = 0x8000;
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            (void)tile_grid_get_row(&document->color_plane, y, 0, kWidth, row.data());
            for (uint32_t& p : row)
                p = (mix_colors_linear(p, 0x00FF0000, strength) & 0x00FFFFFF) | (p & 0xFF000000);
            (void)tile_grid_put_row(&document->color_plane, y, 0, kWidth, row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

// The render itself with each source (1 uniform, 3 image luminance), model 0.
void BM_ColorOverlayRender(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 6);
    g_front_document = document;
    ColorOverlaySettings& settings = color_overlay_settings();
    settings.opacity = 0.5;
    settings.model = kOverlayTableBlend;
    primary_color = 0x00FF0000;
    const OktRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!color_overlay_render(document, whole, int16_t(state.range(0)), 0, 0))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    g_front_document = nullptr;
    picture_release(document);
}

BENCHMARK(BM_ResampleRowsOnThePlane)->ArgName("factor_x10")->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeDocumentCommand)->ArgName("factor_x10")->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplestOverlayLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorOverlayRender)->ArgName("using")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        set_tile_slot_limit(int16_t(6 * 17 * 13 + 64));
        return load_blend_tables() && dither_tables_init() && undo_pool_init();
    });
}
