// A value broadcast to 200 palette sliders bound to one state, with draw-now
// off: each slider invalidates its area in the palette's window for the next
// update. The sliders are built from their stored form, as the loader builds
// them, in a 10 x 20 grid of a headless window. The first case repeats the
// broadcast while the areas still wait for their update (a drag sends many
// between two updates); the second takes the update before each one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "palettes/palette_records.h"
#include "palettes/slider_object.h"
#include "platform/okt_backend.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/state_binding.h"
#include "script/state_names.h"

namespace {

// A state id that nothing else in the benchmark binds.
constexpr StateId kBenchState = 8;
constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int16_t kWidth = 120;
constexpr int16_t kHeight = 24;

// Big-endian fields of one stored slider: its 76-byte header and 222-byte payload.
struct StoredSlider {
    std::vector<uint8_t> bytes;
    void put(uint32_t v, int size)
    {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(v >> shift));
    }
    void put_rect(int16_t top, int16_t left, int16_t bottom, int16_t right)
    {
        for (int16_t v : {top, left, bottom, right})
            put(uint16_t(v), 2);
    }
};

std::vector<uint8_t> stored_slider(int16_t column, int16_t row)
{
    const int16_t left = int16_t(column * kWidth);
    const int16_t top = int16_t(row * kHeight);
    StoredSlider s;
    s.put(uint16_t(row * kColumns + column), 2);
    s.put(kSliderObject, 2);
    s.put(kObjClickable, 4);
    s.put(0, 4); // state, link key
    s.put_rect(int16_t(top + 4), left, int16_t(top + 16), int16_t(left + 80));
    s.put_rect(top, left, int16_t(top + kHeight), int16_t(left + kWidth));
    s.put_rect(int16_t(top + 4), int16_t(left + 84), int16_t(top + 18), int16_t(left + 118));
    s.put_rect(0, 0, 0, 0);
    s.bytes.resize(76);                                      // an empty name
    s.put(0x8000, 4);                                        // value
    s.put(0xFFFF, 2);                                        // kept word
    s.put(0, 4);                                             // kept bytes, enabled, reserved
    s.put(0, 4), s.put(0x10000, 4), s.put(0x28F, 4);         // range and step
    s.put(0xFFFF, 2), s.put(9, 2), s.put(3, 2), s.put(0, 2); // font, size, kind 3, kept
    s.bytes.resize(76 + 222);                                // empty texts
    return s.bytes;
}

struct BoundSliders {
    OktWindowRecord* window = nullptr;
    PaletteRecord palette;
    std::vector<std::unique_ptr<slider_object>> sliders;

    BoundSliders()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{600, 1400}));
        const OktRect content{40, 20, int16_t(40 + kRows * kHeight), int16_t(20 + kColumns * kWidth)};
        static const uint8_t kTitle[] = "\010Controls";
        window = OktNewCWindow(nullptr, &content, kTitle, true, kOktDocumentProc, kOktInFront, false, 0);
        palette.window = window;
        for (int16_t row = 0; row < kRows; ++row) {
            for (int16_t column = 0; column < kColumns; ++column) {
                const std::vector<uint8_t> bytes = stored_slider(column, row);
                PaletteReadCursor cursor;
                cursor.data = bytes.data();
                cursor.size = bytes.size();
                cursor.owner = &palette;
                sliders.push_back(std::make_unique<slider_object>(cursor));
                bind_state_object(true, kBenchState, sliders.back().get());
            }
        }
    }
};

// One set for both cases: the backend is set once.
BoundSliders& bound_sliders()
{
    static BoundSliders bound;
    return bound;
}

void BM_SetStateFixedTo200Sliders(benchmark::State& state)
{
    BoundSliders& bound = bound_sliders();
    OktFixed value = 0x4000;
    for (auto _ : state) {
        set_state_fixed(kBenchState, value, false);
        value ^= 0x3000;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bound.sliders.size()));
}
BENCHMARK(BM_SetStateFixedTo200Sliders)->Unit(benchmark::kMicrosecond);

// The same with the window's update taken before each broadcast, so that
// every slider adds its area to an update region that does not hold it yet.
void BM_SetStateFixedTo200SlidersAfterAnUpdate(benchmark::State& state)
{
    BoundSliders& bound = bound_sliders();
    OktFixed value = 0x4000;
    for (auto _ : state) {
        state.PauseTiming();
        OktSetPort(bound.window);
        OktValidRect(&bound.window->portRect);
        OktSetPort(nullptr);
        state.ResumeTiming();
        set_state_fixed(kBenchState, value, false);
        value ^= 0x3000;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bound.sliders.size()));
}
BENCHMARK(BM_SetStateFixedTo200SlidersAfterAnUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
