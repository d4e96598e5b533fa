// One drag on a shape of 10,000 points (an open path zigzagging through a
// 100 x 100 grid at 10-pixel pitch), from the press to the release: the
// anchor drag of the shape selection tool on its last point, the
// convert-point tool pulling handles out of it, and a pen press added to the
// path. Each press walks every anchor, each step draws its segments by
// exclusive-or, each release re-bounds the whole shape; every gesture keeps
// its undo step. Beside them, the same shape's bounds alone (the floor of any
// edit that re-bounds it) and a memcpy of its points. Limit: 16 ms a drag.
// Run on one core: taskset -c 14 build/bench/point_drags_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/point_drags.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int kSide = 100, kPoints = kSide * kSide;
constexpr int32_t kPitch = 10;
constexpr int32_t kOne = kFixedOne;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
constexpr OktRect kContent{20, 0, 1044, 1280};

struct DragScene {
    DocumentRecord document;
    ShapeRecord* shape = nullptr;
    bool ok = false;

    DragScene()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{1080, 1280}));
        if (!init_bezier_buffer() || !undo_pool_init())
            return;
        list_init(&document.floaters);
        list_init(&document.undo_list);
        document.zoom = kOne;
        view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        static const uint8_t kTitle[] = "\x05Shape";
        document.window =
            OktNewCWindow(nullptr, &kContent, kTitle, true, kOktDocumentProc, kOktInFront, true, 0);
        document.window_rect = {0, 0, 1024, 1280};
        g_front_document = &document;
        shape = alloc_shape_record();
        if (shape == nullptr || alloc_shape_points(shape, kPoints) != 0)
            return;
        ShapePoint* points = shape_points(shape);
        for (int i = 0; i < kPoints; ++i) {
            const int row = i / kSide, column = row % 2 == 0 ? i % kSide : kSide - 1 - i % kSide;
            points[i].anchor =
                points[i].first_control = {(20 + column * kPitch) * kOne, (20 + row * kPitch) * kOne};
            points[i].flags = i + 1 < kPoints ? kShapePointCubic : 0;
        }
        for (int i = 0; i + 1 < kPoints; ++i)
            points[i].second_control = points[i + 1].anchor;
        points[kPoints] = points[0];
        shape->point_count = kPoints;
        shape->flags = kShapeOpenPath | kFloaterStrokeOn;
        compute_shape_bounds(shape);
        list_insert_after(document.floaters.previous, shape);
        ok = document.window != nullptr;
    }
    ~DragScene()
    {
        g_front_document = nullptr;
        OktDisposeWindow(document.window);
        OktSetBackend(nullptr);
    }
    OktPoint last_anchor() const
    {
        const ShapePoint& p = shape_points(shape)[kPoints - 1];
        return {int16_t(p.anchor.y / kOne), int16_t(p.anchor.x / kOne)};
    }
    // The button pressed at `at` (local), moved by (dx, dy) in two steps and released there.
    static OktEventRecord post_drag(OktPoint at, int16_t dx, int16_t dy)
    {
        const int16_t h = int16_t(at.h + kContent.left), v = int16_t(at.v + kContent.top);
        (void)OktHeadlessPostMouse(h, v, 1, true);
        OktEventRecord taken{};
        (void)OktGetNextEvent(kOktMouseDownMask, &taken);
        (void)OktHeadlessPostMove(int16_t(h + dx / 2), int16_t(v + dy / 2));
        (void)OktHeadlessPostMove(int16_t(h + dx), int16_t(v + dy));
        (void)OktHeadlessPostMouse(int16_t(h + dx), int16_t(v + dy), 1, false);
        OktEventRecord event{};
        event.what = kOktMouseDown;
        event.where = at;
        return event;
    }
};

DragScene& scene()
{
    static DragScene instance;
    return instance;
}

DragScene* scene_for(benchmark::State& state)
{
    if (scene().ok)
        return &scene();
    state.SkipWithError("the scene could not be made");
    return nullptr;
}

// The last anchor dragged 8 pixels, back and forth.
void BM_AnchorDrag10k(benchmark::State& state)
{
    DragScene* s = scene_for(state);
    if (s == nullptr)
        return;
    int16_t dx = 8;
    for (auto _ : state) {
        state.PauseTiming();
        deselect_all_shape_points(&s->document); // a selected anchor is the selection tool's
        OktEventRecord event = DragScene::post_drag(s->last_anchor(), dx, 0);
        state.ResumeTiming();
        if (!drag_shape_point_or_handle(&event))
            state.SkipWithError("the press was not taken");
        dx = int16_t(-dx);
    }
}
BENCHMARK(BM_AnchorDrag10k)->Unit(benchmark::kMillisecond);

void BM_ConvertPull10k(benchmark::State& state)
{
    DragScene* s = scene_for(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        OktEventRecord event = DragScene::post_drag(s->last_anchor(), 12, 12);
        if (!convert_point_click(&event, FixedPoint{}, FixedPoint{}))
            state.SkipWithError("the press hit nothing");
    }
}
BENCHMARK(BM_ConvertPull10k)->Unit(benchmark::kMillisecond);

// A pen press adding point 10,001 with a drag, then the path cut back to
// 10,000 points with its last one selected (outside the timing).
void BM_PenPress10k(benchmark::State& state)
{
    DragScene* s = scene_for(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        s->shape->point_count = kPoints;
        s->shape->flags |= kShapeOpenPath;
        ShapePoint* points = shape_points(s->shape);
        deselect_all_shape_points(&s->document);
        points[kPoints - 1].flags = kShapePointSelected;
        points[kPoints] = points[0];
        OktEventRecord event = DragScene::post_drag({1000, 1200}, 10, 10);
        state.ResumeTiming();
        if (!pen_tool_click(&event, FixedPoint{}, FixedPoint{}) || s->shape->point_count != kPoints + 1)
            state.SkipWithError("the press added no point to the path");
    }
}
BENCHMARK(BM_PenPress10k)->Unit(benchmark::kMillisecond);

void BM_BoundsOnly10k(benchmark::State& state)
{
    DragScene* s = scene_for(state);
    if (s == nullptr)
        return;
    for (auto _ : state)
        compute_shape_bounds(s->shape);
}
BENCHMARK(BM_BoundsOnly10k)->Unit(benchmark::kMillisecond);

void BM_MemcpyPoints10k(benchmark::State& state)
{
    DragScene* s = scene_for(state);
    if (s == nullptr)
        return;
    std::vector<ShapePoint> copy(kPoints + 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), shape_points(s->shape), copy.size() * sizeof(ShapePoint));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size() * sizeof(ShapePoint)));
}
BENCHMARK(BM_MemcpyPoints10k)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
