// The effect preview pane of a 300 x 300 pane over a 4000 x 3000 document
// with 4 full-size floaters (normal method, opacity 0.7, transparency from
// each pixel's top byte), previewing the frontmost floater: one round loads
// the source under the pane, finishes its 300 rows, composes the document
// with them in the floater's place and draws the pane into a dialog on the
// headless screen. Beside it, the compositor alone over the same rectangle
// (composite_rect). The round must stay under 5 ms; rates are pane pixels
// per second ("items_per_second"); run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/bench_preview_host.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/compositor_variants.h"
#include "layers/row_compositor.h"
#include "platform/okt_dialog_mgr.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/tile_store.h"
#include "shell/effect_preview.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int16_t kFloaters = 4;
constexpr int16_t kPaneSide = 300;
constexpr int64_t kPanePixels = int64_t(kPaneSide) * kPaneSide;
constexpr uint16_t kOpacity = 0xB333; // 0.7
constexpr OktRect kPane{20, 20, 20 + kPaneSide, 20 + kPaneSide};

struct Scene : bench_planes::FrontDocumentWithFloaters {
    Scene() : FrontDocumentWithFloaters(kWidth, kHeight, kFloaters, kOpacity) {}
};

OktDialogRecord* g_dialog = nullptr;

void BM_PreviewLoadComposeDraw(benchmark::State& state)
{
    Scene scene;
    if (!effect_preview_open(g_dialog, scene.front, OktRect{0, 0, kHeight, kWidth}, kPane, 1, 0)) {
        state.SkipWithError("the preview did not open");
        return;
    }
    for (auto _ : state) {
        uint32_t* pixels = effect_preview_load_source();
        int32_t step = 0;
        for (int16_t r = 0; r < kPaneSide; ++r)
            step = effect_preview_finish_row(pixels + int64_t(r) * kPaneSide, kPaneSide);
        effect_preview_compose(pixels + int64_t(kPaneSide) * step, kPaneSide);
        effect_preview_draw();
        benchmark::ClobberMemory();
    }
    effect_preview_close();
    state.SetItemsProcessed(state.iterations() * kPanePixels);
}

// The same rectangle through the compositor alone.
void BM_CompositeRectAlone(benchmark::State& state)
{
    Scene scene;
    const OktRect rect{1350, 1850, 1350 + kPaneSide, 1850 + kPaneSide};
    std::vector<uint32_t> out(static_cast<size_t>(kPanePixels));
    for (auto _ : state) {
        composite_reset_row_cache();
        if (!composite_rect(scene.document, out.data(), kPaneSide, kPaneSide, rect))
            state.SkipWithError("composite_rect refused the rectangle");
        composite_end();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPanePixels);
}

BENCHMARK(BM_PreviewLoadComposeDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeRectAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        if (!start_compositing_for_benchmarks())
            return false;
        // Room for the canvas and the floaters whole.
        set_tile_slot_limit(int16_t((kFloaters + 1) * 17 * 13 + 64));
        g_dialog = bench_preview_host::open_host_dialog();
        return g_dialog != nullptr;
    });
}
