// The key g as the event loop hands it over: the grabber becomes the tool
// and the Controls bar (palette 3, from the shipped Lumarti8.rsr, on the
// headless screen) shows its panel 2. Between rounds, untimed, b brings the
// brush's panel back. Items are key presses.
#include <benchmark/benchmark.h>

#include <string>

#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "palettes/palette_states.h"
#include "platform/okt_events.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/key_commands.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kGrabberPanel = 2;

PaletteRecord* shown_controls_bar()
{
    window_object_list_init();
    const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8.rsr";
    interface_res_file = OktOpenResFile(path.c_str(), kOktResReadOnly);
    write_use_system_background();
    if (interface_res_file < 0 || !load_all_palettes(interface_res_file))
        return nullptr;
    PaletteRecord* bar = palette_by_number(kControlsPaletteNumber);
    if (bar != nullptr)
        OktShowWindow(bar->window);
    return bar;
}

void type(uint8_t character)
{
    OktEventRecord event{};
    event.what = kOktKeyDown;
    event.message = character;
    handle_key_down(&event);
}

void BM_KeyGShowsTheGrabberPanel(benchmark::State& state)
{
    static PaletteRecord* bar = shown_controls_bar();
    if (bar == nullptr) {
        state.SkipWithError("the Controls bar is not there");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        type('b');
        state.ResumeTiming();
        type('g');
        benchmark::ClobberMemory();
    }
    if (bar->current_state_record == nullptr || bar->current_state_record->number != kGrabberPanel)
        state.SkipWithError("g did not show the grabber's panel");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_KeyGShowsTheGrabberPanel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
