// Redrawing a whole 1280 x 1024 document view of a 4000 x 3000 picture with
// four full-size floaters (normal method, opacity 0.7, transparency from each
// pixel's top byte; the backmost through a layer mask) at 100%, 33% and 300%
// and at 100% turned by 30 degrees, into a window of the headless screen.
// Each iteration is one frame: "fps" is frames per second. Run it on one
// core (taskset -c 5); a painting program must redraw at 60 fps at 100%.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/view_scene.h"
#include "layers/layer_mask_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "raster/view_mapping.h"
#include "shell/view_render.h"
#include "toolkit/circular_list.h"

namespace {

using view_scene::kHeight;
using view_scene::kWidth;
using view_scene::Scene;

Scene* g_scene = nullptr;

// range(0): zoom in percent; range(1): rotation in degrees.
void BM_RedrawView(benchmark::State& state)
{
    g_scene->set_view(double(state.range(0)) / 100.0, double(state.range(1)));
    render_document_view(g_scene->document, nullptr, nullptr); // tiles resident, buffers made
    for (auto _ : state) {
        render_document_view(g_scene->document, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RedrawView)
    ->ArgNames({"zoom", "degrees"})
    ->Args({100, 0})
    ->Args({33, 0})
    ->Args({300, 0})
    ->Args({100, 30})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return view_scene::run_benchmarks_with_scene(argc, argv, g_scene);
}
