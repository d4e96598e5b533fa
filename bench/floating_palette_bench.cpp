// The soft shadow of a 40 x 40 thumb (items are the pixels it touches), and a
// whole redraw of a floating palette of six open cards on the headless
// screen (items are redraws).
#include <benchmark/benchmark.h>

#include <cstring>

#include "palettes/floating_palette.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/widget_shading.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "shell/window_object.h"

namespace {

// Times one shading call and one palette redraw, keeping the set-up of both out of the timed
// loops. The shading half works on a pixmap of its own and takes its pixel count from
// soft_rect_bounds. The redraw half first needs a backend, a window list and a registered source
// palette; six_open_cards sets these up and hands back the floating palette that is then drawn
// over and over.
void BM_ShadeSoftRectThumb(benchmark::State& state)
{
    const PixelMapHandle map = pixmap_new(60, 60);
    const OktRect all{0, 0, 60, 60};
    pixmap_fill_rect(map, &all, 0xC0C0C0);
    const OktRect thumb{6, 6, 46, 46};
    const OktRect touched =
        soft_rect_bounds(thumb, kWidgetShadeOffset, kWidgetShadeOffset, kWidgetShadeWidth);
    for (auto _ : state) {
        shade_soft_rect(thumb, kWidgetShadeOffset, kWidgetShadeOffset, kWidgetShadeWidth, 0x8000, map, all,
                        false);
        benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t(touched.bottom - touched.top) * (touched.right - touched.left);
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    OktDisposeHandle(map);
}
BENCHMARK(BM_ShadeSoftRectThumb);

// Palette 4 with six states of eight objects each, made into one floating
// palette of six open cards.
PaletteRecord* six_open_cards()
{
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{1000, 1400}));
    window_object_list_init();
    auto* panels = new PaletteRecord;
    panels->palette_number = kCardSourcePalette;
    const int16_t numbers[] = {1, 2, 3, 8, 9, 10};
    PaletteCardDescriptor cards[6];
    for (int i = 0; i < 6; ++i) {
        auto* state = new PaletteStateRecord;
        state->number = numbers[i];
        state->height = 80;
        state->owner = panels;
        for (int16_t k = 0; k < 8; ++k) {
            // Two columns of four: k / 2 picks the row, 18 pixels apart, and k % 2 the column, 96
            // apart. Object 5 gets top 40, left 102, bottom 56 and right 194; the last row ends at
            // 74, within the state's height of 80.
            const OktRect rect{int16_t(4 + (k / 2) * 18), int16_t(6 + (k % 2) * 96),
                               int16_t(20 + (k / 2) * 18), int16_t(98 + (k % 2) * 96)};
            state->objects.insert_first(
                new palette_obj(int16_t(k), kPushBtnObject, kObjClickable, panels, state, &rect, nullptr));
        }
        panels->states.insert_first(state);
        cards[i].palette_number = numbers[i];
        cards[i].open = 1;
        cards[i].shown = 1;
    }
    g_palette_window_table.resize(5, nullptr);
    g_palette_window_table[4] = panels;
    g_palette_list.insert_first(panels);
    return make_floating_palette(kFirstFloatingPaletteNumber, 6, cards);
}

void BM_RedrawSixOpenCards(benchmark::State& state)
{
    // Static, because the library may enter this function several times while settling on an
    // iteration count, and a second build would put another source palette into g_palette_list.
    static PaletteRecord* palette = six_open_cards();
    for (auto _ : state) {
        draw_palette_objects(palette, nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RedrawSixOpenCards)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
