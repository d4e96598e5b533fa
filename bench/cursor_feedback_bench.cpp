// The cursor feedback of a document window on the headless screen:
// - a mouse move over the image area for every tool (items are moves, the
//   overlay off), beside the window-to-image point conversion alone;
// - the brush outline overlay of a 100-pixel radius following the mouse
//   (bytes are the outline's pixels, one erase and one draw a move), beside
//   a memcpy of those pixels;
// - the outline of a 200 x 200 dab preview (items are pixels), beside the
//   simplest four-neighbour loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "brush/buildstate_services.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "raster/view_mapping.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/cursor_feedback_internal.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"
#include "shell/window_object.h"
#include "toolkit/circular_list.h"

namespace {

// 1.0 in 16.16 fixed point, used for the zoom and the matrix.
constexpr int32_t kOne = 0x10000;
constexpr int16_t kOverlayRadius = 100;
// 201: the centre pixel at index 100 with 100 pixels on either side.
constexpr int16_t kOverlaySide = 2 * kOverlayRadius + 1;
constexpr int32_t kPreviewSide = 200;

// One front document window of 800 x 600 on the headless screen, with the
// program's cursors loaded.
struct Scene {
    DocumentRecord document{};
    DocumentWindowObject record;

    Scene()
    {
        // The backend is installed before the window and resource calls that follow.
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{800, 1200}));
        window_object_list_init();
        // Both resource files are opened before load_app_cursors, so that their resources are
        // available to it.
        OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        load_app_cursors();
        // Top, left, bottom, right: 640 - 40 gives 600 rows and 840 - 40 gives 800 columns.
        const OktRect content{40, 40, 640, 840};
        // A counted string: the length byte 5, then the letters, with no terminating zero.
        const uint8_t title[] = {5, 'b', 'e', 'n', 'c', 'h'};
        OktWindowRecord* window =
            OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 0);
        window_object_init(&record, kWindowKindDocument);
        record.attach(&record, window);
        record.document = &document;
        // The document is a bare record filled in by hand, so each of its seven lists has to be
        // initialised here before anything walks it.
        for (CircularList* list :
             {&document.undo_list, &document.redo_list, &document.floaters, &document.paths,
              &document.annotations, &document.user_masks, &document.channels})
            list_init(list);
        document.window = window;
        document.zoom = kOne;
        // 15 less than the window's content in each direction.
        document.window_rect = OktRect{0, 0, 585, 785};
        const int32_t identity[4] = {kOne, 0, 0, kOne};
        view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, kOne, identity);
        // Both globals refer to things that outlast the benchmarks: the document sits inside the
        // static scene, and the window is not closed here.
        g_front_document = &document;
        g_front_document_window = window;
    }
};

// Built on the first call and then shared, so changes one benchmark makes to the scene or to the
// globals are still there for the next.
Scene& scene()
{
    static Scene s;
    return s;
}

// A repeatable path of mouse points: 0 gives (150, 150), 1 gives (157, 163) and 50 gives (200,
// 300). The first coordinate stays in 150 to 449 and the second in 150 to 649, so an outline of
// radius 100 around a point spans at most 50 to 549 by 50 to 749, within the 585 x 785 view.
// Neighbouring points differ, and the path repeats after 1500 steps.
OktPoint wander(int64_t i)
{
    return OktPoint{int16_t(150 + (i * 7) % 300), int16_t(150 + (i * 13) % 500)};
}

void BM_MouseMovedEveryTool(benchmark::State& state)
{
    Scene& s = scene();
    general_prefs().brush_outline = 0;
    int64_t i = 0;
    for (auto _ : state) {
        // The point index runs on across tools and iterations, so a tool meets different points
        // from one iteration to the next.
        for (int16_t tool = 1; tool <= 25; ++tool) {
            current_tool = tool;
            OktEventRecord event;
            event.what = kOktNullEvent;
            event.where = wander(i++);
            document_mouse_moved(&s.record, &event);
        }
    }
    // The loop leaves the global at 25; the brush is put back for whatever runs next.
    current_tool = kToolBrush;
    state.SetItemsProcessed(int64_t(state.iterations()) * 25);
}
BENCHMARK(BM_MouseMovedEveryTool);

void BM_PointConversionAlone(benchmark::State& state)
{
    Scene& s = scene();
    int64_t i = 0;
    for (auto _ : state) {
        // 25 conversions an iteration, matching the 25 tools, so the two item rates compare
        // directly.
        for (int k = 0; k < 25; ++k)
            benchmark::DoNotOptimize(picture_window_point_to_fixed(s.document, wander(i++)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 25);
}
BENCHMARK(BM_PointConversionAlone);

// A ring outline of a 100-pixel radius disc.
void make_ring_outline()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count; the map is allocated once and then refilled.
    if (brush_outline_image.map == nullptr)
        brush_outline_image.map = pixmap_new(kOverlaySide, kOverlaySide);
    PixelMapView view;
    pixmap_view(brush_outline_image.map, &view);
    for (int32_t y = 0; y < kOverlaySide; ++y)
        for (int32_t x = 0; x < kOverlaySide; ++x) {
            const int32_t dx = x - kOverlayRadius, dy = y - kOverlayRadius;
            const int32_t d2 = dx * dx + dy * dy;
            // A ring about one pixel wide, where 9801 < d2 <= 10000: offset (100, 0) gives 10000
            // and is on it, (99, 0) gives 9801 and is not, (71, 70) gives 9941 and is.
            const bool edge =
                d2 <= kOverlayRadius * kOverlayRadius && d2 > (kOverlayRadius - 1) * (kOverlayRadius - 1);
            // The stride comes from the view, in bytes, and is divided by 4 to index pixels; it
            // need not equal the width.
            static_cast<uint32_t*>(view.base)[y * view.rowBytes / 4 + x] = edge ? 0 : 0x00FFFFFF;
        }
    brush_outline_image.valid = 1;
}

void BM_OverlayFollowingTheMouse(benchmark::State& state)
{
    scene();
    make_ring_outline();
    // Tool and dab type are globals that other code changes, so both are set here rather than
    // taken from an earlier benchmark.
    current_tool = kToolBrush;
    current_variant.dab_type = kDabCircular;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_brush_cursor_overlay(wander(i++), false));
    // Outside the timed loop: takes the last outline off, so a repeated run starts with none on
    // the screen.
    erase_brush_cursor_overlay();
    // 201 x 201 x 4 = 161604 bytes a move, the same count as the memcpy below.
    state.SetBytesProcessed(int64_t(state.iterations()) * kOverlaySide * kOverlaySide * 4);
}
BENCHMARK(BM_OverlayFollowingTheMouse);

void BM_MemcpyOfTheOutlinePixels(benchmark::State& state)
{
    std::vector<uint32_t> from(size_t(kOverlaySide) * kOverlaySide, 0x00FFFFFF), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kOverlaySide * kOverlaySide * 4);
}
BENCHMARK(BM_MemcpyOfTheOutlinePixels);

// A 200 x 200 preview of a soft disc: the mask in the top byte.
std::vector<uint32_t> disc_preview()
{
    std::vector<uint32_t> pixels(size_t(kPreviewSide) * kPreviewSide);
    for (int32_t y = 0; y < kPreviewSide; ++y)
        for (int32_t x = 0; x < kPreviewSide; ++x) {
            const int32_t dx = x - 100, dy = y - 100;
            // Grows with the squared distance and is capped at 255, so 0 is the centre and 255 is
            // outside. Offset (-100, 0) gives 10000 / 40 = 250, still inside, so the disc touches
            // the left and top borders; the corner gives 500, capped to 255.
            const int32_t d = (dx * dx + dy * dy) / 40;
            const uint32_t mask = uint32_t(d > 255 ? 255 : d);
            pixels[size_t(y) * kPreviewSide + size_t(x)] = (mask << 24) | 0x00FFFFFF;
        }
    return pixels;
}

void BM_OutlineOf200(benchmark::State& state)
{
    const std::vector<uint32_t> source = disc_preview();
    std::vector<uint32_t> pixels(source.size());
    for (auto _ : state) {
        // The outline is made in place, so each iteration needs a fresh preview; the copy is part
        // of the measured time.
        std::memcpy(pixels.data(), source.data(), source.size() * 4);
        outline_dab_preview(pixels.data(), kPreviewSide, kPreviewSide, kPreviewSide);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPreviewSide * kPreviewSide);
}
BENCHMARK(BM_OutlineOf200);

bool inside_at(const std::vector<uint32_t>& p, int32_t x, int32_t y)
{
    // Beyond the border counts as outside, so an inside pixel on the border becomes an edge.
    if (x < 0 || y < 0 || x >= kPreviewSide || y >= kPreviewSide)
        return false;
    return (p[size_t(y) * kPreviewSide + size_t(x)] >> 24) != 255;
}

// The anchor: every pixel tests its four neighbours in the source, with
// the bounds checked at each read.
void BM_SimplestFourNeighbourLoop(benchmark::State& state)
{
    const std::vector<uint32_t> source = disc_preview();
    std::vector<uint32_t> copy(source.size()), out(source.size());
    for (auto _ : state) {
        // Not needed for correctness, since copy is only read; it gives this loop the same copying
        // cost as the outline benchmark.
        std::memcpy(copy.data(), source.data(), source.size() * 4);
        for (int32_t y = 0; y < kPreviewSide; ++y)
            for (int32_t x = 0; x < kPreviewSide; ++x) {
                const bool c = inside_at(copy, x, y);
                // The test is symmetric, so pixels on both sides of the boundary are marked.
                const bool edge = c != inside_at(copy, x - 1, y) || c != inside_at(copy, x + 1, y) ||
                                  c != inside_at(copy, x, y - 1) || c != inside_at(copy, x, y + 1);
                // Written to a second buffer because later pixels still test their neighbours'
                // masks: both output values have a top byte of 0, which inside_at would read as
                // inside.
                out[size_t(y) * kPreviewSide + size_t(x)] = edge ? 0 : 0x00FFFFFF;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPreviewSide * kPreviewSide);
}
BENCHMARK(BM_SimplestFourNeighbourLoop);

} // namespace

BENCHMARK_MAIN();
