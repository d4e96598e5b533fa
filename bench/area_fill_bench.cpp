// The rectangle fill with the fill colour at opacity 0.5 over a whole
// 4000 x 3000 layer (the layer paint rule on every pixel) and over the
// canvas (the dithered mix), beside a memcpy of the same plane's bytes.
// The layer is either fully transparent (one pixel under one colour all
// along) or different at every pixel. Undo is off, so the figure is the
// fill's own. Items are pixels; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/area_fills.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr int16_t kLabel = 48;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// range(0): 1 a transparent layer, 0 a layer of noise. Each pass paints
// over what the pass before left.
void BM_FillRectHalfOnLayer(benchmark::State& state)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0, 0);
    if (document == nullptr)
        std::abort();
    document->undo_off = 1;
    FloaterRecord* layer = layer_new_image(kHeight, kWidth, 0xFF000000);
    if (layer == nullptr)
        std::abort();
    if (state.range(0) == 0)
        bench_planes::fill_plane(&layer->color_plane, 7, kWidth, kHeight);
    layer->bounds = OktRect{0, 0, kHeight, kWidth};
    list_insert_after(document->floaters.previous, layer);
    document->current_floater = layer;
    g_front_document = document;
    fill_source = kFillSourceColor;
    fill_state.fill_color = 0x00336699;
    const OktRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!fill_rect_with_source(layer, whole, 0.5, 0, kLabel))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    g_front_document = nullptr;
    picture_release(document);
}

void BM_FillRectHalfOnCanvas(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    document->undo_off = 1;
    g_front_document = document;
    fill_source = kFillSourceColor;
    fill_state.fill_color = 0x00336699;
    const OktRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!fill_rect_with_source(document, whole, 0.5, 0, kLabel))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    g_front_document = nullptr;
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectHalfOnLayer)->ArgName("transparent")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectHalfOnCanvas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!dither_tables_init())
        return 1;
    return run_whole_plane_benchmarks(argc, argv, 2);
}
