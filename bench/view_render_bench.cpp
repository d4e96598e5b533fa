// Redrawing a whole 1280 x 1024 document view of a 4000 x 3000 picture with
// 1, 4 or 8 full-size floaters shown (normal method, opacity 0.7,
// transparency from each pixel's top byte; the backmost through a layer
// mask) at 25% to 300% and at 100% turned, into a window of the headless
// screen. Each iteration is one frame: "fps" is frames per second. Run it on
// one core (taskset -c 3), interleaved and repeated:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// The goals: 120 fps at 100%, 300%, 33% and 25%, 60 fps turned at any angle.
//
// The anchor, BM_ReadViewLines, reads one word of each 64-byte line of every
// plane row the view reads (the canvas, the shown floaters and the layer
// mask), asking for rows ahead as the view does: what a frame costs in
// memory traffic alone. A reduced view reads every line of every third (33%)
// or fourth (25%) plane row, so that traffic, not the pixels drawn, sets its
// floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/view_scene.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shell/view_render.h"

namespace {

using view_scene::kHeight;
using view_scene::kViewHeight;
using view_scene::kViewWidth;
using view_scene::kWidth;
using view_scene::Scene;

Scene* g_scene = nullptr;

// range(0): zoom in percent; range(1): rotation in degrees; range(2): floaters shown.
void BM_RedrawView(benchmark::State& state)
{
    g_scene->set_layers(int32_t(state.range(2)));
    g_scene->set_view(double(state.range(0)) / 100.0, double(state.range(1)));
    render_document_view(g_scene->document, nullptr, nullptr); // tiles resident, buffers made
    for (auto _ : state) {
        render_document_view(g_scene->document, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- the anchor

constexpr int32_t kLineBytes = 64;
constexpr int32_t kTileBytes = kTileSide * 4;
constexpr int32_t kRowsAhead = 4;

// Calls visit(bytes, count) for the pieces, one per tile, of bytes first ..
// end - 1 of plane row `row`.
template <class Visit>
void visit_row_bytes(TileGrid* plane, int32_t row, int32_t first, int32_t end, Visit&& visit)
{
    for (int32_t at = first; at < end;) {
        const int32_t column = at / kTileBytes;
        const int32_t stop = std::min(end, (column + 1) * kTileBytes);
        TileSlotHandle handle = tile_grid_get_tile(plane, int16_t(column), int16_t(row / kTileSide), 0, 0);
        if (handle == nullptr)
            std::abort();
        visit(reinterpret_cast<const uint8_t*>(tile_slot_of(handle)->data) + (row % kTileSide) * kTileBytes +
                  at % kTileBytes,
              stop - at);
        at = stop;
    }
}

// One word of every line of the bytes.
uint32_t read_lines(const uint8_t* bytes, int32_t count)
{
    uint32_t sum = 0;
    for (int32_t at = 0; at < count; at += kLineBytes)
        sum += *reinterpret_cast<const uint32_t*>(reinterpret_cast<uintptr_t>(bytes + at) & ~uintptr_t(3));
    return sum;
}

void ask_lines(const uint8_t* bytes, int32_t count)
{
    for (int32_t at = 0; at < count; at += kLineBytes)
        __builtin_prefetch(bytes + at);
}

// The plane rows an unturned view reads, top to bottom, and the picture columns it spans.
struct ViewLines {
    std::vector<int32_t> rows;
    int32_t left = 0, right = 0;
};

ViewLines view_lines(const DocumentRecord& document)
{
    ViewLines lines;
    int32_t last = -1;
    for (int32_t y = 0; y < kViewHeight; ++y) {
        const FixedPoint p = view_window_to_picture_fixed(document.transforms, FixedPoint{0, y << 16});
        const int32_t row = p.y >> 16;
        if (row >= 0 && row < kHeight && row != last)
            lines.rows.push_back(row);
        last = row;
    }
    const FixedPoint left = view_window_to_picture_fixed(document.transforms, FixedPoint{0, 0});
    const FixedPoint right =
        view_window_to_picture_fixed(document.transforms, FixedPoint{(kViewWidth - 1) << 16, 0});
    lines.left = std::clamp(left.x >> 16, 0, kWidth - 1);
    lines.right = std::clamp((right.x >> 16) + 1, 0, int32_t(kWidth));
    return lines;
}

// range(0): zoom in percent; range(1): floaters shown.
void BM_ReadViewLines(benchmark::State& state)
{
    const auto shown = int32_t(state.range(1));
    g_scene->set_view(double(state.range(0)) / 100.0, 0.0);
    const ViewLines lines = view_lines(*g_scene->document);
    // The planes with their bytes per picture column: the canvas, the floaters, the mask.
    std::vector<std::pair<TileGrid*, int32_t>> planes{{&g_scene->document->color_plane, 4}};
    auto* node = g_scene->document->floaters.next;
    for (int32_t i = 0; i < shown; ++i, node = node->next)
        planes.emplace_back(&static_cast<FloaterRecord*>(node)->color_plane, 4);
    planes.emplace_back(&g_scene->mask.mask_pixels, 1);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const auto& [plane, column_bytes] : planes) {
            const int32_t first = lines.left * column_bytes, end = lines.right * column_bytes;
            for (size_t i = 0; i < lines.rows.size(); ++i) {
                if (i + kRowsAhead < lines.rows.size())
                    visit_row_bytes(plane, lines.rows[i + kRowsAhead], first, end, ask_lines);
                visit_row_bytes(
                    plane, lines.rows[i], first, end,
                    [&sum](const uint8_t* bytes, int32_t count) { sum += read_lines(bytes, count); });
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Every view case at 1, 4 and 8 floaters, each beside its anchor when not turned.
void view_cases(benchmark::internal::Benchmark* bench)
{
    for (const int64_t layers : {1, 4, 8}) {
        for (const int64_t zoom : {100, 33, 25, 300})
            bench->Args({zoom, 0, layers});
        for (const int64_t degrees : {30, 45, 90, 180})
            bench->Args({100, degrees, layers});
    }
}

void anchor_cases(benchmark::internal::Benchmark* bench)
{
    for (const int64_t layers : {1, 4, 8})
        for (const int64_t zoom : {100, 33, 25, 300})
            bench->Args({zoom, layers});
}

BENCHMARK(BM_RedrawView)
    ->ArgNames({"zoom", "degrees", "layers"})
    ->Apply(view_cases)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadViewLines)->ArgNames({"zoom", "layers"})->Apply(anchor_cases)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return view_scene::run_benchmarks_with_scene(argc, argv, g_scene);
}
