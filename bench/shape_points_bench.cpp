// The shape tools' pointer work over 1000 shapes of 20 points (circles of
// radius 14 with smooth handles, in a 40 x 25 grid): one pointer move's hit
// questions (the anchor-and-handle walk, then the segment hit) beside a
// plain loop testing the same flattened chords; a rubber band over half the
// shapes; and the window update's outlines of every shape, anchors and
// handles included. Limits: 0.5 ms a move, 5 ms a band, 8 ms the outlines.
// Run on one core: taskset -c 14 build/bench/shape_points_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_backend.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int kColumns = 40, kRows = 25, kPoints = 20;
constexpr int32_t kPitch = 40, kRadius = 14;
constexpr int32_t kOne = kFixedOne;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};

struct PointScene {
    DocumentRecord document;
    std::vector<FlattenedPoint> chords; // each shape's flattened outline, shapes one after another
    std::vector<int32_t> starts;        // where each shape's run begins in `chords`
    std::vector<FixedPoint> probes;     // pointer positions, none on a shape
    bool ok = false;

    PointScene()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{1024, 1280}));
        if (!init_bezier_buffer())
            return;
        list_init(&document.floaters);
        document.zoom = kOne;
        view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        static const uint8_t kTitle[] = "\x05Shape";
        const OktRect content{20, 0, 1020, 1280};
        document.window =
            OktNewCWindow(nullptr, &content, kTitle, true, kOktDocumentProc, kOktInFront, true, 0);
        document.window_rect = {0, 0, 1000, 1280};
        g_front_document = &document;
        const double k = 4.0 / 3.0 * std::tan(M_PI / (2 * kPoints)) * kRadius;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                if (!add_circle(20 + column * kPitch, 20 + row * kPitch, k))
                    return;
        for (int i = 0; i < 64; ++i) // between the circles
            probes.push_back(
                {(40 + (i * 7 % kColumns - 1) * kPitch) * kOne, (40 + (i * 3 % kRows - 1) * kPitch) * kOne});
        ok = document.window != nullptr;
    }
    ~PointScene()
    {
        g_front_document = nullptr;
        while (!list_is_empty(&document.floaters)) {
            auto* shape = static_cast<ShapeRecord*>(document.floaters.next);
            list_unlink(shape);
            free_shape_floater(shape);
        }
        OktDisposeWindow(document.window);
        OktSetBackend(nullptr);
    }
    bool add_circle(int32_t cx, int32_t cy, double k)
    {
        ShapeRecord* shape = alloc_shape_record();
        if (shape == nullptr || alloc_shape_points(shape, kPoints) != 0)
            return false;
        ShapePoint* points = shape_points(shape);
        const auto at = [&](double x, double y) { return FixedPoint{int32_t(x * kOne), int32_t(y * kOne)}; };
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * i / kPoints, b = 2 * M_PI * (i + 1) / kPoints;
            points[i].flags = kShapePointCubic | kShapePointHandlesShown;
            points[i].anchor = at(cx + kRadius * std::cos(a), cy + kRadius * std::sin(a));
            points[i].first_control = at(cx + kRadius * std::cos(a) - k * std::sin(a),
                                         cy + kRadius * std::sin(a) + k * std::cos(a));
            points[i].second_control = at(cx + kRadius * std::cos(b) + k * std::sin(b),
                                          cy + kRadius * std::sin(b) - k * std::cos(b));
        }
        points[kPoints] = points[0];
        shape->point_count = kPoints;
        shape->flags = kFloaterFillOn;
        shape->selected = 1;
        compute_shape_bounds(shape);
        list_insert_after(document.floaters.previous, shape);
        starts.push_back(int32_t(chords.size()));
        for (int i = 0; i < kPoints; ++i) {
            prepare_bezier_buffer();
            if (!flatten_bezier_with_t(points[i].anchor, points[i].first_control, points[i].second_control,
                                       points[i + 1].anchor, 2 * kOne))
                return false;
            const FlattenedPoint* flat = bezier_buffer_points();
            for (int32_t j = i == 0 ? 0 : 1; j < bezier_buffer_count(); ++j)
                chords.push_back(flat[j]);
        }
        return true;
    }
};

PointScene& scene()
{
    static PointScene instance;
    return instance;
}

// The scene, or null with the benchmark skipped when it could not be made.
PointScene* scene_for(benchmark::State& state)
{
    if (scene().ok)
        return &scene();
    state.SkipWithError("the scene could not be made");
    return nullptr;
}

void BM_PointerMoveHits(benchmark::State& state)
{
    PointScene* ready = scene_for(state);
    if (ready == nullptr)
        return;
    PointScene& s = *ready;
    size_t i = 0;
    for (auto _ : state) {
        const FixedPoint probe = s.probes[i++ % s.probes.size()];
        ShapeRecord* shape = nullptr;
        int32_t segment = 0, t = 0;
        benchmark::DoNotOptimize(hit_test_shape_points(&s.document, probe));
        benchmark::DoNotOptimize(find_segment_at_point(&s.document, probe, 2 * kOne, &shape, &segment, &t));
    }
}
BENCHMARK(BM_PointerMoveHits)->Unit(benchmark::kMicrosecond);

// Every anchor tested against the probe and every chord's perpendicular
// distance computed in double, with no bounds rejection.
void BM_PlainChordLoop(benchmark::State& state)
{
    PointScene* ready = scene_for(state);
    if (ready == nullptr)
        return;
    PointScene& s = *ready;
    size_t i = 0;
    for (auto _ : state) {
        const FixedPoint probe = s.probes[i++ % s.probes.size()];
        int hits = 0;
        for (size_t shape = 0; shape < s.starts.size(); ++shape) {
            const size_t begin = size_t(s.starts[shape]);
            const size_t end = shape + 1 < s.starts.size() ? size_t(s.starts[shape + 1]) : s.chords.size();
            for (size_t c = begin + 1; c < end; ++c) {
                const FlattenedPoint& p = s.chords[c - 1];
                const FlattenedPoint& q = s.chords[c];
                const double dx = q.x - p.x, dy = q.y - p.y;
                const double cross = dx * (probe.y - p.y) - dy * (probe.x - p.x);
                hits += cross * cross <= double(kOne) * kOne * (dx * dx + dy * dy) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainChordLoop)->Unit(benchmark::kMicrosecond);

void BM_MarqueeSelectPoints(benchmark::State& state)
{
    PointScene* ready = scene_for(state);
    if (ready == nullptr)
        return;
    PointScene& s = *ready;
    const IntRect band{0, 0, 800 * kOne, 1000 * kOne};
    for (auto _ : state) {
        point_toggle_mode = true; // each pass turns the marks over, so every pass does the same work
        marquee_select_points(&s.document, band);
    }
    point_toggle_mode = false;
}
BENCHMARK(BM_MarqueeSelectPoints)->Unit(benchmark::kMillisecond);

void BM_DrawShapeOutlines(benchmark::State& state)
{
    PointScene* ready = scene_for(state);
    if (ready == nullptr)
        return;
    PointScene& s = *ready;
    for (auto _ : state)
        draw_shape_outlines(&s.document);
}
BENCHMARK(BM_DrawShapeOutlines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
