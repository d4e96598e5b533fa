// The layer adjuster's drag: each frame the four shown floaters of a
// 4000 x 3000 document, all selected, are displaced one step further and
// the 1280 x 1024 view is redrawn over what they covered and now cover (the
// whole view: they are picture-sized), as the drag loop does on every
// pointer move. Each iteration is one frame: "fps" is frames per second.
// The goal: 60 fps at 100% and at 33%. Run it on one core (taskset -c 14).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/view_scene.h"
#include "layers/layer_adjuster_internal.h"
#include "raster/picture.h"
#include "shell/view_render.h"

namespace {

using view_scene::kHeight;
using view_scene::kWidth;
using view_scene::Scene;

Scene* g_scene = nullptr;

// range(0): zoom in percent.
void BM_DragFrame(benchmark::State& state)
{
    g_scene->set_layers(view_scene::kShownFloaters);
    g_scene->set_view(double(state.range(0)) / 100.0, 0.0);
    DocumentRecord* document = g_scene->document;
    for (auto* node = document->floaters.next; node != &document->floaters; node = node->next)
        static_cast<FloaterRecord*>(node)->selected = 1;
    const OktRect old_area{0, 0, kHeight, kWidth};
    redraw_drag_area(document, old_area); // tiles resident, buffers made
    int16_t step = 0;
    for (auto _ : state) {
        step = int16_t((step + 3) % 60);
        g_floater_drag_offset = OktPoint{int16_t(step / 2), step};
        OktRect area = old_area;
        area.right = int16_t(area.right + step);
        area.bottom = int16_t(area.bottom + step / 2);
        redraw_drag_area(document, area);
        benchmark::ClobberMemory();
    }
    g_floater_drag_offset = OktPoint{};
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DragFrame)->ArgNames({"zoom"})->Arg(100)->Arg(33)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return view_scene::run_benchmarks_with_scene(argc, argv, g_scene);
}
