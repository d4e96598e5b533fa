// The menu update pass that follows every command, with the program's 151
// enable rules and its binding table: 65 dynamic menus of 11 items naming
// every command in turn (715 items), and 100 palette buttons bound to the
// commands after them. No document is open; the state texts alternate per
// pass so that every text item is set again. Beside it, the first step of
// the pass alone: enabling every bound item.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"

namespace {

constexpr int kMenus = 65;
constexpr int kItemsPerMenu = 11;
constexpr int kButtons = 100;

int g_bench_pass = 0;

void bench_state_text(int16_t index, uint8_t* text)
{
    text[0] = 4;
    std::memcpy(text + 1, (index + g_bench_pass) % 2 ? "Show" : "Hide", 4);
}

class BenchButton : public palette_obj {
  public:
    BenchButton() : palette_obj(0, kRectRbIconObject, 0, nullptr, nullptr, nullptr, nullptr) {}
    void SetEnabled(bool enable, bool) override { enabled = enable; }
    bool enabled = false;
};

struct BenchMenus {
    std::vector<OktMenuHandle> menus;
    std::vector<BenchButton> buttons = std::vector<BenchButton>(kButtons);

    BenchMenus()
    {
        menu_command_links().state_text = bench_state_text;
        int id = 2;
        const auto next_name = [&id](uint8_t* text) {
            while (command_names_of_id(id).empty())
                id = id >= 694 ? 2 : id + 1;
            const std::string_view name = command_names_of_id(id).front().name;
            text[0] = uint8_t(name.size());
            std::memcpy(text + 1, name.data(), name.size());
            id = id >= 694 ? 2 : id + 1;
        };
        const uint8_t title[] = {1, 'M'};
        const uint8_t placeholder[] = {1, 'x'};
        for (int m = 0; m < kMenus; ++m) {
            OktMenuHandle menu = OktNewMenu(int16_t(1000 + m), title);
            for (int i = 0; i < kItemsPerMenu; ++i)
                OktAppendMenu(menu, placeholder);
            uint8_t text[256];
            for (int16_t item = 1; item <= kItemsPerMenu; ++item) {
                next_name(text);
                OktSetMenuItemText(menu, item, text);
            }
            refresh_dynamic_menu(menu);
            menus.push_back(menu);
        }
        for (BenchButton& button : buttons) {
            uint8_t text[256];
            next_name(text);
            command_binding_by_name(kBindCommand, nullptr, 0, &button, text, nullptr);
        }
    }
};

BenchMenus& bench_menus()
{
    static BenchMenus menus;
    return menus;
}

void BM_UpdateAllCommandStates(benchmark::State& state)
{
    bench_menus();
    for (auto _ : state) {
        ++g_bench_pass;
        update_all_command_states();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateAllCommandStates);

void BM_EnableBoundItemsOnly(benchmark::State& state)
{
    bench_menus();
    for (auto _ : state) {
        enable_palette_buttons(true);
        enable_dynamic_menus(true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnableBoundItemsOnly);

} // namespace

BENCHMARK_MAIN();
