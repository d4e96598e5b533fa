// The menu update pass that follows every command: 65 dynamic menus of 11
// items holding 715 command names, 100 bound palette buttons, and a binding
// table of 291 commands spread over the 151 indexes (one to three indexes
// each, every sense and check mode), with rules that vary per pass. Beside
// it, the first step of the pass alone: enabling every bound item.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/state_palette_objects.h"

namespace {

constexpr int kMenus = 65;
constexpr int kItemsPerMenu = 11;
constexpr int kButtons = 100;

std::vector<std::vector<CommandBindingPair>> g_bench_table(kCommandIdCount);
int g_bench_pass = 0;

CommandBinding bench_bindings(int id)
{
    const auto& pairs = g_bench_table[size_t(id)];
    if (pairs.empty())
        return {};
    return {pairs, pairs.front().index};
}

int16_t bench_rule(int index)
{
    return int16_t((index * 7 + g_bench_pass) % 3);
}

void bench_state_text(int16_t index, uint8_t* text)
{
    text[0] = 4;
    std::memcpy(text + 1, (index + g_bench_pass) % 2 ? "Show" : "Hide", 4);
}

// 291 commands with bindings, as the program's table has.
void build_bench_table()
{
    int bound = 0;
    for (int id = 2; id < 695 && bound < 291; ++id) {
        if (command_names_of_id(id).empty() || id % 7 > 2)
            continue;
        ++bound;
        const int count = 1 + id % 3;
        for (int k = 0; k < count; ++k) {
            const auto index = int16_t((id * 13 + k * 37) % kCommandIndexCount);
            const auto sense = int16_t((id + k) % 3);
            const auto check = int16_t(sense == 0 ? (id / 3 + k) % 3 : 0);
            g_bench_table[size_t(id)].push_back({index, check, sense});
        }
    }
}

class BenchButton : public palette_obj {
  public:
    BenchButton() : palette_obj(kPaletteObjIconButton) {}
    void SetEnabled(bool enable, bool) override { enabled = enable; }
    bool enabled = false;
};

struct BenchMenus {
    std::vector<OktMenuHandle> menus;
    std::vector<BenchButton> buttons = std::vector<BenchButton>(kButtons);

    BenchMenus()
    {
        build_bench_table();
        auto& links = menu_command_links();
        links.bindings_of = bench_bindings;
        links.enable_rule = bench_rule;
        links.state_text = bench_state_text;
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
