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
// mask), asking for rows ahead: what a frame costs in memory traffic alone.
// A reduced view reads every line of every third (33%) or fourth (25%) plane
// row, so that traffic, not the pixels drawn, sets its floor. The anchor
// reads a plane row across its tiles; BM_ReadViewTiles reads the same lines
// tile by tile, as the view walks them, asking for them ahead as the view
// does; BM_StreamRead reads 64 MB in order, what one core streams at best:
// its bytes per second over a frame's bytes (the anchors' "frame_bytes") is
// the fastest a frame could be read.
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

// The planes a view of `shown` floaters reads, with their bytes per picture
// column: the canvas, the floaters, the mask.
std::vector<std::pair<TileGrid*, int32_t>> view_planes(int32_t shown)
{
    std::vector<std::pair<TileGrid*, int32_t>> planes{{&g_scene->document->color_plane, 4}};
    auto* node = g_scene->document->floaters.next;
    for (int32_t i = 0; i < shown; ++i, node = node->next)
        planes.emplace_back(&static_cast<FloaterRecord*>(node)->color_plane, 4);
    planes.emplace_back(&g_scene->mask.mask_pixels, 1);
    return planes;
}

// Runs an anchor of a frame of the view: read(plane, column_bytes, lines)
// reads the view's lines of one plane; every iteration reads each plane once.
template <class ReadPlane> void run_line_anchor(benchmark::State& state, ReadPlane&& read)
{
    g_scene->set_view(double(state.range(0)) / 100.0, 0.0);
    const ViewLines lines = view_lines(*g_scene->document);
    const auto planes = view_planes(int32_t(state.range(1)));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const auto& [plane, column_bytes] : planes)
            sum += read(plane, column_bytes, lines);
        benchmark::DoNotOptimize(sum);
    }
    // The lines of plane bytes a frame reads, and their rate.
    int64_t bytes = 0;
    for (const auto& plane : planes)
        bytes += int64_t(lines.rows.size()) * (lines.right - lines.left) * plane.second;
    state.counters["frame_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A plane's lines row by row across its tiles, asking for rows kRowsAhead on.
uint32_t read_plane_rows(TileGrid* plane, int32_t column_bytes, const ViewLines& lines)
{
    uint32_t sum = 0;
    const int32_t first = lines.left * column_bytes, end = lines.right * column_bytes;
    for (size_t i = 0; i < lines.rows.size(); ++i) {
        if (i + kRowsAhead < lines.rows.size())
            visit_row_bytes(plane, lines.rows[i + kRowsAhead], first, end, ask_lines);
        visit_row_bytes(plane, lines.rows[i], first, end,
                        [&sum](const uint8_t* bytes, int32_t count) { sum += read_lines(bytes, count); });
    }
    return sum;
}

// The lines of the view's rows in tile `column` of tile row `tile_row`, the
// rows first .. end - 1 of `lines`, read in order, each asked for into the
// second-level cache kTileRowsAhead rows ahead, as the view's walk does.
constexpr int32_t kTileRowsAhead = 8;
uint32_t read_tile_lines(TileGrid* plane, int16_t column, int16_t tile_row, const ViewLines& lines,
                         size_t first, size_t end, int32_t column_bytes)
{
    TileSlotHandle handle = tile_grid_get_tile(plane, column, tile_row, 0, 0);
    if (handle == nullptr)
        std::abort();
    const auto* tile = reinterpret_cast<const uint8_t*>(tile_slot_of(handle)->data);
    // The tile's part of the view's columns, in bytes of a tile row.
    const int32_t tile_first = std::max(lines.left * column_bytes - column * kTileBytes, 0);
    const int32_t tile_end = std::min(lines.right * column_bytes - column * kTileBytes, kTileBytes);
    const auto row_bytes = [&](size_t i) {
        return tile + (lines.rows[i] % kTileSide) * kTileBytes + tile_first;
    };
    uint32_t sum = 0;
    for (size_t i = first; i < end; ++i) {
        if (i + kTileRowsAhead < end)
            for (int32_t at = 0; at < tile_end - tile_first; at += kLineBytes)
                __builtin_prefetch(row_bytes(i + kTileRowsAhead) + at, 0, 2);
        sum += read_lines(row_bytes(i), tile_end - tile_first);
    }
    return sum;
}

// A plane's lines tile by tile: the view's rows of one tile row, one tile
// after the other, then the next tile row.
uint32_t read_plane_tiles(TileGrid* plane, int32_t column_bytes, const ViewLines& lines)
{
    uint32_t sum = 0;
    const int32_t first_column = lines.left * column_bytes / kTileBytes;
    const int32_t end_column = (lines.right * column_bytes + kTileBytes - 1) / kTileBytes;
    for (size_t first = 0; first < lines.rows.size();) {
        const int32_t tile_row = lines.rows[first] / kTileSide;
        size_t end = first;
        while (end < lines.rows.size() && lines.rows[end] / kTileSide == tile_row)
            ++end;
        for (int32_t column = first_column; column < end_column; ++column)
            sum +=
                read_tile_lines(plane, int16_t(column), int16_t(tile_row), lines, first, end, column_bytes);
        first = end;
    }
    return sum;
}

// range(0): zoom in percent; range(1): floaters shown.
void BM_ReadViewLines(benchmark::State& state)
{
    run_line_anchor(state, read_plane_rows);
}

void BM_ReadViewTiles(benchmark::State& state)
{
    run_line_anchor(state, read_plane_tiles);
}

// 64 MB read in order, one word of each line.
void BM_StreamRead(benchmark::State& state)
{
    constexpr size_t kBytes = size_t(64) << 20;
    std::vector<uint8_t> bytes(kBytes, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_lines(bytes.data(), int32_t(kBytes)));
    state.SetBytesProcessed(state.iterations() * int64_t(kBytes));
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
BENCHMARK(BM_ReadViewTiles)->ArgNames({"zoom", "layers"})->Apply(anchor_cases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return view_scene::run_benchmarks_with_scene(argc, argv, g_scene);
}
