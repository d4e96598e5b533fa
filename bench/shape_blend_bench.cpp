// A blend of 100 steps between two closed shapes of 100 points (circles of
// different sizes with smooth handles): blend_pair with the outlines first
// started at their lowest points and matched by arc length (the dialog's
// defaults), and without either. Limit: 20 ms a blend. Run on one core:
// taskset -c 14 build/bench/shape_blend_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "layers/floater_lifecycle.h"
#include "layers/shape_floater.h"
#include "platform/okt_backend.h"
#include "raster/picture.h"
#include "shapes/vector/shape_blend.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int kPoints = 100;
constexpr int32_t kOne = kFixedOne;

// Builds a closed outline of kPoints cubic segments, with `turn` giving the angle in radians of
// the first anchor. Returns null when the record or its points cannot be allocated, and the scene
// keeps that null for run_blend to test.
ShapeRecord* circle(double cx, double cy, double radius, double turn)
{
    ShapeRecord* shape = alloc_shape_record();
    if (shape == nullptr || alloc_shape_points(shape, kPoints) != 0)
        return nullptr;
    shape->type = kFloaterShape;
    // Handle length for a circular arc is 4/3 * tan(angle / 4) * radius. One segment spans 2 * pi
    // / 100, a quarter of which is pi / 200, so radius 120 gives handles about 2.51 long.
    const double k = 4.0 / 3.0 * std::tan(M_PI / (2 * kPoints)) * radius;
    const auto at = [](double x, double y) { return FixedPoint{int32_t(x * kOne), int32_t(y * kOne)}; };
    ShapePoint* p = shape_points(shape);
    for (int i = 0; i < kPoints; ++i) {
        const double a = turn + 2 * M_PI * i / kPoints, b = turn + 2 * M_PI * (i + 1) / kPoints;
        p[i].flags = kShapePointCubic;
        p[i].anchor = at(cx + radius * std::cos(a), cy + radius * std::sin(a));
        p[i].first_control =
            at(cx + radius * std::cos(a) - k * std::sin(a), cy + radius * std::sin(a) + k * std::cos(a));
        // Both handles of a segment are stored with its starting point, so this one is set back
        // from the next anchor, at angle b, against the direction of travel.
        p[i].second_control =
            at(cx + radius * std::cos(b) + k * std::sin(b), cy + radius * std::sin(b) - k * std::cos(b));
    }
    // The last segment ends at entry 100, so the first point is repeated there to close the
    // outline.
    p[kPoints] = p[0];
    shape->flags = kFloaterFillOn | kFloaterStrokeOn;
    shape->stroke_width = 2 * kOne;
    shape->fill_opacity = shape->stroke_opacity = 0xFFFF;
    shape->fill_color = 0xFF0000;
    compute_shape_bounds(shape);
    return shape;
}

struct BlendScene {
    DocumentRecord document;
    ShapeRecord* first = nullptr;
    ShapeRecord* second = nullptr;

    BlendScene()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{1024, 1280}));
        list_init(&document.floaters);
        g_front_document = &document;
        first = circle(200, 200, 120, 0.0);
        // Turned by 0.3 radians, about 4.8 segments of 0.063 each, so the two outlines start at
        // different angles and aligning the starts has something to do.
        second = circle(700, 500, 60, 0.3);
        if (second != nullptr)
            second->fill_color = 0x0000FF;
    }
    ~BlendScene()
    {
        // The global points into this object, so it is cleared before the shapes and the document
        // go away.
        g_front_document = nullptr;
        (void)free_floater(first);
        (void)free_floater(second);
        OktSetBackend(nullptr);
    }
};

BlendScene& scene()
{
    static BlendScene instance;
    return instance;
}

// Times blend_pair alone on the shared pair of shapes; `prepared` switches arc-length matching and
// start alignment together.
void run_blend(benchmark::State& state, bool prepared)
{
    BlendScene& s = scene();
    if (s.first == nullptr || s.second == nullptr) {
        state.SkipWithError("the shapes could not be made");
        return;
    }
    BlendSettings settings;
    settings.count = 100;
    settings.arc_length = prepared ? 1 : 0;
    settings.align_starts = prepared ? 1 : 0;
    for (auto _ : state) {
        FloaterRecord* group = blend_pair(&s.document, s.first, s.second, settings);
        if (group == nullptr) {
            // SkipWithError does not leave a range-for loop by itself, so the return has to follow
            // it.
            state.SkipWithError("the blend ran out of memory");
            return;
        }
        // The group is freed with the clock stopped, so groups do not pile up between passes and
        // their release is not counted.
        state.PauseTiming();
        (void)free_floater(group);
        state.ResumeTiming();
    }
}

void BM_Blend100StepsMatched(benchmark::State& state)
{
    run_blend(state, true);
}
BENCHMARK(BM_Blend100StepsMatched)->Unit(benchmark::kMillisecond);

void BM_Blend100StepsPlain(benchmark::State& state)
{
    run_blend(state, false);
}
BENCHMARK(BM_Blend100StepsPlain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
