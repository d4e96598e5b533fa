// The palettes as the program builds and draws them, on the headless screen:
// every compiled palette of the shipped Lumarti8.rsr loaded and prepared
// (load_all_palettes, then every palette freed again), and a full
// draw_palette_objects of the Controls bar (762 x 36, its first state) and of
// the Tools palette, each beside a memcpy of the same number of 32-bit
// pixels in the same run. Pixel rates are "items_per_second".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "palettes/palette_states.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"

namespace {

int16_t interface_file()
{
    static const int16_t file = [] {
        window_object_list_init();
        const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8.rsr";
        const int16_t ref = OktOpenResFile(path.c_str(), kOktResReadOnly);
        interface_res_file = ref;
        // The background the palettes draw on, as the start-up makes it.
        write_use_system_background();
        return ref;
    }();
    return file;
}

void free_all_palettes()
{
    while (!g_palette_list.list_empty())
        free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
    g_palette_window_table.clear();
}

void BM_LoadAllPalettes(benchmark::State& state)
{
    const int16_t file = interface_file();
    if (file < 0) {
        state.SkipWithError("Lumarti8.rsr cannot be opened");
        return;
    }
    for (auto _ : state) {
        if (!load_all_palettes(file)) {
            state.SkipWithError("Lumarti8.rsr holds no palette");
            return;
        }
        state.PauseTiming();
        free_all_palettes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllPalettes)->Unit(benchmark::kMicrosecond);

// The palette `number` loaded, shown, in its first state when it has one.
PaletteRecord* shown_palette(int16_t number)
{
    if (g_palette_list.list_empty() && (interface_file() < 0 || !load_all_palettes(interface_file())))
        return nullptr;
    PaletteRecord* palette = palette_by_number(number);
    if (palette == nullptr)
        return nullptr;
    if (palette->current_state_record == nullptr && !palette->states.list_empty())
        set_palette_state(palette, static_cast<PaletteStateRecord*>(palette->states.last())->number, false);
    OktShowWindow(palette->window);
    return palette;
}

int64_t pixels_of(const PaletteRecord* palette)
{
    const OktRect& r = palette->window->portRect;
    return int64_t(r.right - r.left) * (r.bottom - r.top);
}

void draw_palette(benchmark::State& state, int16_t number)
{
    PaletteRecord* palette = shown_palette(number);
    if (palette == nullptr) {
        state.SkipWithError("the palette is not there");
        return;
    }
    for (auto _ : state) {
        draw_palette_objects(palette, nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(palette));
    state.SetLabel(std::to_string(palette->window->portRect.right - palette->window->portRect.left) + " x " +
                   std::to_string(palette->window->portRect.bottom - palette->window->portRect.top));
}

void copy_pixels(benchmark::State& state, int16_t number)
{
    PaletteRecord* palette = shown_palette(number);
    if (palette == nullptr) {
        state.SkipWithError("the palette is not there");
        return;
    }
    const auto count = static_cast<size_t>(pixels_of(palette));
    std::vector<uint32_t> source(count, 0x00C0C0C0), dest(count);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), count * sizeof(uint32_t));
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void BM_DrawControls(benchmark::State& state)
{
    draw_palette(state, kControlsPaletteNumber);
}
void BM_MemcpyControls(benchmark::State& state)
{
    copy_pixels(state, kControlsPaletteNumber);
}
void BM_DrawTools(benchmark::State& state)
{
    draw_palette(state, 1);
}
void BM_MemcpyTools(benchmark::State& state)
{
    copy_pixels(state, 1);
}
BENCHMARK(BM_DrawControls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyControls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTools)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyTools)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
