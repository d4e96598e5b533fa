// Gradation rows of 4000 pixels, linear and radial, one core, beside a memset of the same
// bytes. Rates are pixels per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "color/current_colors.h"
#include "materials/gradation.h"
#include "platform/okt_memory.h"

namespace {

constexpr int16_t kWidth = 4000;

// Leaves its result in shared gradation state rather than returning it, so it must run before any
// row is rendered.
void choose(int16_t type)
{
    init_color_slots();
    const std::vector<uint32_t> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // One block holds the head, then four bytes a colour: five colours add 20 bytes.
    OktHandle h = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * colors.size()));
    GradationHead head;
    head.type = type;
    head.count = int16_t(colors.size());
    std::memcpy(*h, &head, sizeof head);
    std::memcpy(*h + kGradationHeadSize, colors.data(), 4 * colors.size());
    // A length byte, then five letters. The literal is split because "\x05Bench" would take B and
    // e as further hex digits.
    const uint8_t name[] = "\x05"
                           "Bench";
    choose_gradation(h, name);
    set_current_gradation_angle(30000);
    // The point 1500, 2000 is the middle of the 3000 by 4000 area.
    gradation_fill_area() = GradationFillArea{{0, 0, 3000, kWidth}, {1500, 2000}, nullptr, 0};
    setup_gradation_geometry();
    build_gradation_ramp();
}

void run(benchmark::State& state, int16_t type)
{
    // Setup stays outside the timed loop.
    choose(type);
    std::vector<uint32_t> row(kWidth);
    int16_t y = 0;
    for (auto _ : state) {
        render_gradation_row(0, y, kWidth, row.data());
        // 7 and 3000 share no factor, so all 3000 rows come up before one repeats; 2996 wraps to
        // 3.
        y = int16_t((y + 7) % 3000);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_LinearRow(benchmark::State& state)
{
    run(state, kGradationLinear);
}
BENCHMARK(BM_LinearRow);

void BM_RadialRow(benchmark::State& state)
{
    run(state, kGradationRadial);
}
BENCHMARK(BM_RadialRow);

void BM_MemsetRow(benchmark::State& state)
{
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        // 4000 pixels of four bytes: 16000 bytes a pass.
        std::memset(row.data(), 0x5A, row.size() * 4);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_MemsetRow);

} // namespace

BENCHMARK_MAIN();
