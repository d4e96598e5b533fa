// bench/brush_params_bench.cpp: a brush parameter changed as a slider drag
// changes it - the action callback after the control wrote the slider
// value, then the palette command's set and record - with one recording
// session open and one palette object bound to the parameter's state.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "brush/brush_params.h"
#include "brush/variant_record.h"
#include "palettes/palette_obj.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"

namespace {

// Counts what the recording hands on, as a collaboration stream would.
class CountingStream : public SessionStream {
  public:
    void send_session_data(const uint8_t*, int32_t count, int32_t, bool) override { bytes += count; }
    int64_t bytes = 0;
};

class BoundSlider : public palette_obj {
  public:
    BoundSlider() : palette_obj(0, kSliderObject, 0, nullptr, nullptr, nullptr, nullptr) {}
    void SetFixedValue(OktFixed value, bool) override { last = value; }
    OktFixed last = 0;
};

void run_drag(benchmark::State& state, int16_t id)
{
    session_list_reset();
    recording_state() = RecordingState{};
    CountingStream stream;
    Session* target = session_open(kSessionNetworkStream, 0, 0, nullptr);
    target->stream = &stream;
    target->flags |= kSessionWriting | kSessionRecordingTarget;
    list_insert_after(session_list()->previous, &target->links);
    current_variant = BrushVariant{};
    current_variant.radius = 10.0f;
    const BrushParamRow& row = *brush_param_row(id);
    BoundSlider slider;
    bind_state_object(true, row.state, &slider);
    int32_t value = row.range_minimum;
    const int32_t step = row.descriptor.step > 0 ? row.descriptor.step : 1;
    for (auto _ : state) {
        value = value + step > row.range_maximum ? row.range_minimum : value + step;
        *row.slider = value;
        brush_param_action(row);
        brush_param_set(row, value);
        brush_param_record(row);
    }
    benchmark::DoNotOptimize(slider.last);
    state.SetItemsProcessed(state.iterations());
    state.counters["recorded_bytes"] = double(stream.bytes);
    bind_state_object(false, row.state, &slider);
    list_unlink(&target->links);
    session_free(target);
}

// Spread: a float field; flow: a larger range; bristle number: a whole field.
void BM_DragSpread(benchmark::State& state)
{
    run_drag(state, 95);
}
void BM_DragFlow(benchmark::State& state)
{
    run_drag(state, 97);
}
void BM_DragBristleNumber(benchmark::State& state)
{
    run_drag(state, 11);
}

BENCHMARK(BM_DragSpread);
BENCHMARK(BM_DragFlow);
BENCHMARK(BM_DragBristleNumber);

} // namespace

BENCHMARK_MAIN();
