// Scrolling a whole 1280 x 1024 view of a 4000 x 3000 document with four
// full-size floaters (normal method, opacity 0.7, the backmost through a
// layer mask) by 64 pixels: scroll_view_by moves the window's pixels, then
// the uncovered strip is drawn as the window's update would draw it. Beside
// it, the view's row kernels alone over a whole view drawn tile by tile: the
// canvas copy (mode 0) and a floater blended with a layer mask (mode 3), at
// 100%, 33%, 300% and at 100% turned by 30 degrees. "fps" is scrolls or
// views per second. Run on one core (taskset -c 5).
#include <benchmark/benchmark.h>

#include "bench/view_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/mask_records.h"
#include "platform/okt_backend.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "raster/view_mapping.h"
#include "shell/grabber.h"
#include "shell/view_kernels.h"
#include "shell/view_render.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int32_t kViewWidth = 1280;
constexpr int32_t kViewHeight = 1024;
constexpr int32_t kTile = 240;
constexpr int32_t kTileKinds = 7;

struct KernelScene {
    std::vector<std::vector<uint32_t>> tiles;
    std::vector<uint8_t> layer_mask = std::vector<uint8_t>(960 * kTile);
    std::vector<uint32_t> band = std::vector<uint32_t>(kViewWidth * kViewHeight);
    std::vector<uint32_t> scratch = std::vector<uint32_t>(kViewWidth);

    KernelScene()
    {
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int k = 0; k < kTileKinds; ++k) {
            std::vector<uint32_t> tile(kTile * kTile);
            for (auto& p : tile)
                p = next();
            tiles.push_back(std::move(tile));
        }
        for (auto& m : layer_mask)
            m = uint8_t(next() >> 24);
    }
};

// The view of a 4000 x 3000 picture whose centre shows at the view's centre.
struct ViewCase {
    ViewSteps steps;
    FixedPoint zero; // picture position of window (0, 0)
};

ViewCase view_case(double zoom, double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians) / zoom, s = std::sin(radians) / zoom;
    ViewCase v;
    v.steps = {int32_t(std::lround(c * 65536)), int32_t(std::lround(s * 65536)),
               int32_t(std::lround(-s * 65536)), int32_t(std::lround(c * 65536))};
    const double cx = kViewWidth / 2.0, cy = kViewHeight / 2.0;
    v.zero = {int32_t(std::lround((2000.0 - (c * cx - s * cy)) * 65536)),
              int32_t(std::lround((1500.0 - (s * cx + c * cy)) * 65536))};
    return v;
}

// Draws every tile of the picture that meets the view, as the renderer does:
// each tile's window bounds, grown by a pixel, cut to the band.
void draw_view(KernelScene& scene, const ViewCase& view, ViewDrawMode mode)
{
    const ViewSteps& s = view.steps;
    // The picture area the view covers: the bounds of its four mapped corners.
    double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
    for (int corner = 0; corner < 4; ++corner) {
        const double x = corner & 1 ? kViewWidth : 0, y = corner & 2 ? kViewHeight : 0;
        const double u = (view.zero.x + x * s.du_dx + y * s.du_dy) / 65536.0;
        const double v = (view.zero.y + x * s.dv_dx + y * s.dv_dy) / 65536.0;
        umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v),
        vmax = std::max(vmax, v);
    }
    const double det = (double(s.du_dx) * s.dv_dy - double(s.du_dy) * s.dv_dx) / 65536.0 / 65536.0;
    ViewRows rows;
    rows.mode = mode;
    rows.steps = s;
    rows.band = scene.band.data();
    rows.band_rect = {0, 0, int16_t(kViewHeight), int16_t(kViewWidth)};
    rows.scratch = scene.scratch.data();
    rows.source_stride = kTile;
    rows.source_rect = {0, 0, int16_t(kTile), int16_t(kTile)};
    if (mode == ViewDrawMode::kFloater)
        rows.mask_rows = scene.layer_mask.data();
    const int32_t first_row = std::max(0, int32_t(vmin) / kTile),
                  last_row = std::min(12, int32_t(vmax) / kTile);
    const int32_t first_col = std::max(0, int32_t(umin) / kTile),
                  last_col = std::min(16, int32_t(umax) / kTile);
    for (int32_t tr = first_row; tr <= last_row; ++tr) {
        for (int32_t tc = first_col; tc <= last_col; ++tc) {
            // The tile's window bounds through the inverse steps.
            double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
            for (int corner = 0; corner < 4; ++corner) {
                const double du = (tc + (corner & 1)) * kTile - view.zero.x / 65536.0;
                const double dv = (tr + (corner >> 1)) * kTile - view.zero.y / 65536.0;
                const double x = (du * s.dv_dy - dv * s.du_dy) / 65536.0 / det;
                const double y = (dv * s.du_dx - du * s.dv_dx) / 65536.0 / det;
                xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y),
                ymax = std::max(ymax, y);
            }
            const OktRect window{int16_t(std::clamp(int32_t(ymin) - 1, 0, kViewHeight)),
                                 int16_t(std::clamp(int32_t(xmin) - 1, 0, kViewWidth)),
                                 int16_t(std::clamp(int32_t(ymax) + 2, 0, kViewHeight)),
                                 int16_t(std::clamp(int32_t(xmax) + 2, 0, kViewWidth))};
            if (window.top >= window.bottom || window.left >= window.right)
                continue;
            rows.window = window;
            rows.source = scene.tiles[size_t(tr * 17 + tc) % kTileKinds].data();
            rows.source_origin = {int16_t(tr * kTile), int16_t(tc * kTile)};
            rows.start = {view.zero.x + window.left * s.du_dx + window.top * s.du_dy,
                          view.zero.y + window.left * s.dv_dx + window.top * s.dv_dy};
            draw_view_rows(rows);
        }
    }
}

void BM_ViewKernel(benchmark::State& state)
{
    static KernelScene scene;
    const auto mode = ViewDrawMode(state.range(0));
    const ViewCase view = view_case(double(state.range(1)) / 100.0, double(state.range(2)));
    g_row_blender_opacity = 0xB333;
    g_row_blender = &blend_row_normal;
    for (auto _ : state) {
        draw_view(scene, view, mode);
        benchmark::DoNotOptimize(scene.band.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- scrolling a document view

constexpr int32_t kScrollStep = 64;

// The view scene at unit zoom with room to scroll both ways on each axis.
struct ScrollScene : view_scene::Scene {
    ScrollScene()
    {
        set_view(1.0, 0.0);
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t content_size = axis == 0 ? view_scene::kViewHeight : view_scene::kViewWidth;
            document->view_scroll_origin[axis] = 1000;
            document->view_scroll_end[axis] = 1000 + content_size;
            document->view_scroll_extent[axis] = 2000 + content_size;
        }
    }

    // Draws what the window's update region asks for, then empties it.
    void draw_pending() const
    {
        OktSetPort(window);
        const OktRect pending = window->updateRgn->bounds;
        if (pending.top < pending.bottom && pending.left < pending.right) {
            const OktRect picture = view_window_rect_to_picture_rect(document->transforms, pending);
            render_document_view(document, &picture, nullptr);
        }
        OktValidRect(&window->portRect);
    }
};

ScrollScene* g_scroll_scene = nullptr;

// range(0): 0 scrolls across, 1 scrolls down; each frame goes the other way.
void BM_ScrollView(benchmark::State& state)
{
    ScrollScene& scene = *g_scroll_scene;
    render_document_view(scene.document, nullptr, nullptr); // tiles resident, buffers made
    scene.draw_pending();
    int32_t step = kScrollStep;
    for (auto _ : state) {
        if (state.range(0) == 0)
            scroll_view_by(scene.window, scene.document, step, 0);
        else
            scroll_view_by(scene.window, scene.document, 0, step);
        scene.draw_pending();
        step = -step;
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ScrollView)->ArgNames({"down"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ViewKernel)
    ->ArgNames({"mode", "zoom", "degrees"})
    ->Args({0, 100, 0})
    ->Args({0, 33, 0})
    ->Args({0, 300, 0})
    ->Args({0, 100, 30})
    ->Args({3, 100, 0})
    ->Args({3, 33, 0})
    ->Args({3, 300, 0})
    ->Args({3, 100, 30})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return view_scene::run_benchmarks_with_scene(argc, argv, g_scroll_scene);
}
