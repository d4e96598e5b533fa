// bench/view_scene.h: the scene the view benchmarks draw: a 4000 x 3000
// document with eight full-size floaters (normal method, opacity 0.7, the
// backmost through a layer mask), four of them shown unless set_layers says
// otherwise, in a 1280 x 1024 window. The tile cache must be running before
// one is made.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_planes.h"
#include "layers/mask_records.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "raster/view_mapping.h"
#include "toolkit/circular_list.h"

namespace view_scene {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int16_t kViewWidth = 1280;
constexpr int16_t kViewHeight = 1024;
constexpr int32_t kFloaters = 8;      // made
constexpr int32_t kShownFloaters = 4; // shown at first
constexpr uint16_t kOpacity = 0xB333; // 0.7
constexpr uint8_t kUntitled[] = {0};

// Rows 0 .. kHeight - 1 of the plane, `width` elements each, from `seed`.
inline void fill_plane(TileGrid* plane, uint32_t seed, int16_t width)
{
    bench_planes::fill_plane(plane, seed, width, kHeight);
}

// The document, its floaters and its window.
struct Scene {
    DocumentRecord* document = nullptr;
    LayerMaskRecord mask;
    OktWindowRecord* window = nullptr;

    Scene()
    {
        document = bench_planes::filled_document(kWidth, kHeight, 0);
        for (int32_t i = 0; i < kFloaters; ++i)
            (void)bench_planes::add_floater(document, uint32_t(i + 1), kWidth, kHeight, kOpacity);
        set_layers(kShownFloaters);
        if (!tile_grid_init(&mask.mask_pixels, nullptr, kWidth / 4, kHeight, 0, kElementPacked, 1, 0.0, 0.0))
            std::abort();
        fill_plane(&mask.mask_pixels, 99, kWidth / 4);
        mask.layer_mask_rect = OktRect{0, 0, kHeight, kWidth};
        mask.layer_mask_enabled = 1;
        static_cast<FloaterRecord*>(document->floaters.next)->layer_mask = &mask;
        const OktRect content{20, 10, int16_t(20 + kViewHeight), int16_t(10 + kViewWidth)};
        window = OktNewCWindow(nullptr, &content, kUntitled, true, kOktDocumentProc, kOktInFront, false, 0);
        if (window == nullptr)
            std::abort();
        document->window = window;
    }
    ~Scene()
    {
        static_cast<FloaterRecord*>(document->floaters.next)->layer_mask = nullptr;
        tile_grid_free(&mask.mask_pixels);
        document->window = nullptr;
        OktDisposeWindow(window);
        picture_release(document);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Shows the backmost `shown` floaters and hides the others.
    void set_layers(int32_t shown) const
    {
        int32_t index = 0;
        for (auto* node = document->floaters.next; node != &document->floaters; node = node->next, ++index) {
            auto* floater = static_cast<FloaterRecord*>(node);
            if (index < shown)
                floater->flags &= ~kFloaterHidden;
            else
                floater->flags |= kFloaterHidden;
        }
    }

    // The picture centre at the window centre, at `zoom` turned by `degrees`.
    void set_view(double zoom, double degrees) const
    {
        document->window_rect = OktRect{0, 0, kViewHeight, kViewWidth};
        document->view_height = kViewHeight;
        document->view_width = kViewWidth;
        document->zoom = int32_t(std::lround(zoom * 65536.0));
        const double radians = degrees * M_PI / 180.0;
        document->rotation[0] = int32_t(std::lround(std::cos(radians) * 65536.0));
        document->rotation[1] = int32_t(std::lround(std::sin(radians) * 65536.0));
        document->rotation[2] = -document->rotation[1];
        document->rotation[3] = document->rotation[0];
        document->picture_origin = FixedPoint{(kWidth / 2) << 16, (kHeight / 2) << 16};
        document->window_origin = FixedPoint{(kViewWidth / 2) << 16, (kViewHeight / 2) << 16};
        view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                           document->zoom, document->rotation);
        document->visible_rect = picture_rect_to_window_clip(*document, nullptr);
    }
};

// The benchmarks' main: the tile cache started with room for the scene's
// planes, one scene of type S made and published in `current` while the
// benchmarks run.
template <typename S> int run_benchmarks_with_scene(int argc, char** argv, S*& current)
{
    // The swap file's name is a resource string; the noise as at start-up;
    // the vector paths as on any processor of the baseline.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{1100, 1320}));
    if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache() || !dither_tables_init())
        return 1;
    // The canvas and every floater (17 x 13 tiles each), the mask, and slack.
    set_tile_slot_limit(int16_t((kFloaters + 2) * 221 + 64));
    g_mmx_available = 1;
    {
        S scene;
        current = &scene;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        current = nullptr;
    }
    close_tile_cache();
    return 0;
}

} // namespace view_scene
