// Dispatching commands as a click does: a slider's value command (setter and
// recorder), a plain menu command, and an unknown name, beside the name lookup
// alone. The routines bound here do nothing, so the figures are the
// dispatcher's own cost; the menu update pass is the shell's (not built yet).
#include <benchmark/benchmark.h>

#include "script/command_dispatch.h"
#include "toolkit/counted_string.h"

namespace {

int g_bench_calls = 0;

bool bench_routine(const CommandCall& /*call*/)
{
    ++g_bench_calls;
    return true;
}

class BenchSlider : public CommandSourceControl {
  public:
    bool HasFixedValue() override { return true; }
    OktFixed GetFixedValue() override { return 0x28000; }
};

void dispatch_bench(benchmark::State& state, const char* name, CommandSourceControl* source,
                    uint32_t menu_key)
{
    for (const char* routine : {"set_size_log", "record_brush_size", "add_image_to_library"}) {
        bind_command_routine(routine, bench_routine);
    }
    CountedString text;
    cstr_to_pstr(name, text);
    for (auto _ : state) {
        dispatch_named_command(text, source, menu_key, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    reset_command_routines();
}

void BM_DispatchSliderValue(benchmark::State& state)
{
    BenchSlider slider;
    dispatch_bench(state, "Set Brush Size", &slider, 0);
}
BENCHMARK(BM_DispatchSliderValue);

void BM_DispatchMenuCommand(benchmark::State& state)
{
    dispatch_bench(state, "Add Image To Library", nullptr, (12u << 16) | 3);
}
BENCHMARK(BM_DispatchMenuCommand);

void BM_DispatchUnknownName(benchmark::State& state)
{
    dispatch_bench(state, "Not A Command Name", nullptr, 0);
}
BENCHMARK(BM_DispatchUnknownName);

void BM_CommandNameLookup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(command_id_from_name("Set Brush Size"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandNameLookup);

} // namespace

BENCHMARK_MAIN();
