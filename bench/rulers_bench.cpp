// Drawing both rulers (draw_rulers: the strips, their ticks and labels, the
// guide markers and the corner box) of a 1280 x 1024 document window on the
// headless screen, at the unit and zoom of each case, with a dozen guides
// each way marked on the rulers or not. The goal: under 0.5 ms
// a drawing. Beside it, BM_EraseStrips erases the same two strips and
// nothing else: what filling their pixels alone costs. Run it on one core:
//   taskset -c 10 build/bench/rulers_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shell/dialog_units.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/rulers.h"
#include "shell/view_navigation.h"

namespace {

constexpr int16_t kViewWidth = 1280;
constexpr int16_t kViewHeight = 1024;
constexpr uint8_t kUntitled[] = {0};

struct RulerScene {
    DocumentRecord* document = nullptr;
    OktWindowRecord* window = nullptr;

    RulerScene()
    {
        document = picture_new_default(3000, 4000, nullptr, 0xFFFFFF, 0);
        if (document == nullptr)
            std::abort();
        const OktRect content{20, 10, int16_t(20 + kViewHeight), int16_t(10 + kViewWidth)};
        window = OktNewCWindow(nullptr, &content, kUntitled, true, kOktDocumentProc, kOktInFront, false, 0);
        if (window == nullptr)
            std::abort();
        document->window = window;
        document->ruler_settings->shown = 1;
        document->guides->shown = 1;
        // A dozen guides each way, as a painter sets them out.
        for (int i = 1; i <= 12; ++i) {
            add_guide(document, (i * 300) << 16, true);
            add_guide(document, (i * 230) << 16, false);
        }
        g_front_document = document;
    }
    ~RulerScene()
    {
        g_front_document = nullptr;
        document->window = nullptr;
        OktDisposeWindow(window);
        picture_release(document);
    }
    RulerScene(const RulerScene&) = delete;
    RulerScene& operator=(const RulerScene&) = delete;

    void set_view(int16_t unit, double zoom) const
    {
        document->ruler_settings->unit = unit;
        document->window_rect = OktRect{kRulerBand, kRulerBand, kViewHeight, kViewWidth};
        document->zoom = int32_t(zoom * 65536.0);
        document->picture_origin = FixedPoint{(4000 / 2) << 16, (3000 / 2) << 16};
        document->window_origin = FixedPoint{(kViewWidth / 2) << 16, (kViewHeight / 2) << 16};
        recompute_view(document, 0);
    }
};

RulerScene* g_scene = nullptr;

// range(0): unit kind; range(1): zoom in percent; range(2): the guides' markers shown.
void BM_DrawRulers(benchmark::State& state)
{
    g_scene->set_view(int16_t(state.range(0)), double(state.range(1)) / 100.0);
    g_scene->document->guides->shown = uint8_t(state.range(2));
    draw_rulers(g_scene->document); // fonts and buffers made
    for (auto _ : state) {
        draw_rulers(g_scene->document);
        benchmark::ClobberMemory();
    }
}

void BM_EraseStrips(benchmark::State& state)
{
    OktSetPort(g_scene->window);
    const OktRect port = g_scene->window->portRect;
    const OktRect top = horizontal_ruler_strip(port);
    const OktRect left = vertical_ruler_strip(port);
    for (auto _ : state) {
        OktEraseRect(&top);
        OktEraseRect(&left);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DrawRulers)
    ->ArgNames({"unit", "zoom%", "guides"})
    ->Args({kUnitInches, 100, 1})
    ->Args({kUnitInches, 100, 0})
    ->Args({kUnitInches, 33, 1})
    ->Args({kUnitInches, 800, 1})
    ->Args({kUnitPixels, 100, 1})
    ->Args({kUnitCentimetres, 100, 1})
    ->Args({kUnitPoints, 300, 1})
    ->Args({kUnitPicas, 25, 1})
    ->Args({kUnitPicas, 25, 0});
BENCHMARK(BM_EraseStrips);

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{1100, 1320}));
    if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache())
        return 1;
    {
        RulerScene scene;
        g_scene = &scene;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_scene = nullptr;
    }
    close_tile_cache();
    return 0;
}
