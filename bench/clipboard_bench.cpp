// The clipboard's export (the layer over the paper colour recorded band by
// band into a picture, put on the scrap) and import (the scrap's picture
// drawn band by band into a new layer) of a 4000 x 3000 layer, beside a
// memcpy of its plane. Items are pixels, so items_per_second reads as
// pixels a second; run it on one core (taskset -c). The scrap has no
// clipboard callback here: what the system clipboard does with the picture
// is not measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "fileio/clipboard.h"
#include "layers/floater_lifecycle.h"
#include "platform/okt_resources.h"
#include "platform/okt_scrap.h"
#include "raster/picture.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr uint32_t kPict = OktFourCC("PICT");

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// An opaque clipboard layer filled with varied colours.
void make_clipboard_layer()
{
    clear_clipboard();
    FloaterRecord* layer = layer_new_image(kHeight, kWidth, 0);
    if (layer == nullptr)
        std::abort();
    bench_planes::fill_plane(&layer->color_plane, 7, kWidth, kHeight);
    layer->opacity = 0xFFFF;
    layer->mask_in_use = 0;
    layer->bounds = OktRect{0, 0, kHeight, kWidth};
    clipboard_picture = layer;
}

void BM_ExportClipboard(benchmark::State& state)
{
    make_clipboard_layer();
    for (auto _ : state) {
        clipboard_is_newer = 1;
        (void)export_clipboard();
        int32_t offset = 0;
        if (OktGetScrap(nullptr, kPict, &offset) <= 0)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    clear_clipboard();
}

void BM_ImportClipboard(benchmark::State& state)
{
    make_clipboard_layer();
    clipboard_is_newer = 1;
    (void)export_clipboard();
    for (auto _ : state) {
        // Seen as another program's change each time.
        clipboard_is_newer = 0;
        import_clipboard();
        if (clipboard_picture == nullptr || clipboard_picture->width != kWidth)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    clear_clipboard();
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportClipboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportClipboard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The export's question about a large picture answers itself.
    set_alerts_silent(true);
    return run_whole_plane_benchmarks(argc, argv, 3);
}
