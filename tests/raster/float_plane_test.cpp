// The float plane's smoothing: the line rule at its ends, whole-plane
// results against a sample-by-sample model of the passes, the radius and
// level rules, and the AVX2 line kernels against the portable ones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "raster/float_plane.h"
#include "raster/float_plane_lines.h"
#include "raster/float_plane_lines_internal.h"
#include "raster/vector_switch.h"

namespace {

using Floats = std::vector<float>;

Floats random_floats(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 2.0f);
    Floats v(n);
    for (float& x : v)
        x = dist(rng);
    return v;
}

// A plane over caller-owned storage, with its scratch.
struct TestPlane {
    Floats data, scratch;
    FloatPlane plane;

    TestPlane(int16_t rows, int16_t cols, Floats values)
        : data(std::move(values)), scratch(size_t(rows) * size_t(cols))
    {
        plane.rows = rows;
        plane.cols = cols;
        plane.data = data.data();
        plane.scratch = scratch.data();
    }
};

// The pass over one line, written out case by case as the rule reads.
Floats model_line(const Floats& l, int32_t step)
{
    const int32_t n = int32_t(l.size());
    Floats out(l.size());
    for (int32_t i = 0; i < n; ++i) {
        const float before = i < step ? l[0] : l[size_t(i - step)];
        const float after = i >= n - step ? l[size_t(n - 1)] : l[size_t(i + step)];
        out[size_t(i)] = (before + 2.0f * l[size_t(i)] + after) * 0.25f;
    }
    return out;
}

// One pass over a rows x cols plane: columns first, then rows, then the mix.
Floats model_pass(const Floats& p, int32_t rows, int32_t cols, int32_t step, float w, bool blend)
{
    Floats temp(p.size()), out(p.size());
    for (int32_t x = 0; x < cols; ++x) {
        Floats column(static_cast<size_t>(rows));
        for (int32_t y = 0; y < rows; ++y)
            column[size_t(y)] = p[size_t(y * cols + x)];
        const Floats f = model_line(column, step);
        for (int32_t y = 0; y < rows; ++y)
            temp[size_t(y * cols + x)] = f[size_t(y)];
    }
    for (int32_t y = 0; y < rows; ++y) {
        const Floats f = model_line(Floats(temp.begin() + y * cols, temp.begin() + (y + 1) * cols), step);
        for (int32_t x = 0; x < cols; ++x) {
            const float in = p[size_t(y * cols + x)];
            out[size_t(y * cols + x)] = blend ? in + w * (f[size_t(x)] - in) : f[size_t(x)];
        }
    }
    return out;
}

TEST(FloatPlaneLine, EndsRepeatTheEndSamples)
{
    const Floats in = {0, 4, 8, 16, 32};
    Floats out(5);
    smooth_line(out.data(), in.data(), 5, 2);
    // Before the start the first sample stands in, past the end the last.
    EXPECT_EQ(out, (Floats{2, 6, 12, 17, 26}));
    smooth_line(out.data(), in.data(), 4, 1);
    EXPECT_EQ(Floats(out.begin(), out.begin() + 4), (Floats{1, 4, 9, 14}));
}

TEST(FloatPlaneLine, BlendMixesIntoTheInput)
{
    const Floats in = {0, 4, 8, 16, 32};
    Floats out = in;
    smooth_line_blend(out.data(), in.data(), 5, 2, 0.5f);
    EXPECT_EQ(out, (Floats{1, 5, 10, 16.5f, 29}));
}

struct RadiusCase {
    const char* name;
    int16_t rows, cols;
    float radius;
    std::vector<int32_t> steps; // full passes, then the blended step and weight
    int32_t blend_step;
    float weight;
};

class FloatPlaneRadius : public testing::TestWithParam<RadiusCase> {};

TEST_P(FloatPlaneRadius, RunsTheLevelsOfTheRadius)
{
    const RadiusCase& c = GetParam();
    const Floats input = random_floats(size_t(c.rows) * size_t(c.cols), 7);
    Floats expected = input;
    for (int32_t step : c.steps)
        expected = model_pass(expected, c.rows, c.cols, step, 0, false);
    expected = model_pass(expected, c.rows, c.cols, c.blend_step, c.weight, true);

    TestPlane t(c.rows, c.cols, input);
    t.plane.SmoothToRadius(c.radius);
    EXPECT_EQ(t.data, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatPlaneRadius,
                         testing::Values(
                             // Radius 2: one full pass and a step-2 pass blended with weight 0.
                             RadiusCase{"Radius2", 9, 11, 2.0f, {1}, 2, 0.0f},
                             RadiusCase{"Radius6", 37, 29, 6.0f, {1, 2}, 4, std::log2(6.0f) - 2.0f},
                             // The short side limits the levels (min half side 5: two levels), and
                             // the unclamped weight overshoots.
                             RadiusCase{"Radius64On10Rows", 10, 100, 64.0f, {1, 2}, 4, 4.0f},
                             // A 2-row plane has no full pass: the step-1 blend takes all of log2 r.
                             RadiusCase{"TwoRows", 2, 13, 5.0f, {}, 1, std::log2(5.0f)}),
                         [](const testing::TestParamInfo<RadiusCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(FloatPlaneSmooth, SmallRadiiAndThinPlanesLeaveThePlane)
{
    for (const float radius : {0.0f, 1.0f, 1.5f, 1.99f, NAN}) {
        const Floats input = random_floats(12 * 12, 3);
        TestPlane t(12, 12, input);
        t.plane.SmoothToRadius(radius);
        EXPECT_EQ(t.data, input) << radius;
    }
    const Floats row = random_floats(40, 4);
    TestPlane thin(1, 40, row);
    thin.plane.SmoothToRadius(8.0f);
    EXPECT_EQ(thin.data, row);
}

TEST(FloatPlaneSmooth, ConstantPlaneStaysConstant)
{
    TestPlane t(31, 47, Floats(31 * 47, 0.375f));
    t.plane.SmoothToRadius(100.0f);
    EXPECT_EQ(t.data, Floats(31 * 47, 0.375f));
}

TEST(FloatPlaneSmooth, PassCounts)
{
    EXPECT_EQ(smoothing_passes_for(0.0f), 0);
    EXPECT_EQ(smoothing_passes_for(0.1f), 1);
    EXPECT_EQ(smoothing_passes_for(0.8f), 2);
    EXPECT_EQ(smoothing_passes_for(3.0f), 4);
    EXPECT_EQ(plane_smoothing_passes_for(10.0f), 13);
}

TEST(FloatPlaneRecord, ClearEmptiesTheRecord)
{
    float cell = 1.0f;
    FloatPlane p{1, 3, 4, &cell, nullptr};
    p.Clear();
    EXPECT_EQ(p.ownsData, 0);
    EXPECT_EQ(p.rows, 0);
    EXPECT_EQ(p.cols, 0);
    EXPECT_EQ(p.data, nullptr);
    p.Free(); // nothing owned: no release
}

// The AVX2 kernels against the portable ones on random lines around the
// eight-float step, plain and blended.
TEST(FloatPlaneKernels, Avx2EqualsPortable)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    for (int32_t n = 0; n <= 41; ++n) {
        const Floats a = random_floats(size_t(n), uint32_t(n)),
                     b = random_floats(size_t(n), uint32_t(n + 100)),
                     c = random_floats(size_t(n), uint32_t(n + 200)), p = random_floats(size_t(n), 9);
        Floats want(static_cast<size_t>(n)), got(static_cast<size_t>(n));
        smooth_mix3_portable(want.data(), a.data(), b.data(), c.data(), n);
        smooth_mix3_avx2(got.data(), a.data(), b.data(), c.data(), n);
        EXPECT_EQ(got, want) << n;
        want = p;
        got = p;
        smooth_mix3_blend_portable(want.data(), a.data(), b.data(), c.data(), 1.7f, n);
        smooth_mix3_blend_avx2(got.data(), a.data(), b.data(), c.data(), 1.7f, n);
        EXPECT_EQ(got, want) << n;
    }
}

// Whole-plane smoothing gives the same floats with and without AVX2.
TEST(FloatPlaneKernels, PlaneResultDoesNotDependOnTheKernels)
{
    const Floats input = random_floats(53 * 61, 11);
    TestPlane vector(53, 61, input), portable(53, 61, input);
    vector.plane.SmoothToRadius(13.0f);
    const bool old = set_kernels_allow_avx2(false);
    portable.plane.SmoothToRadius(13.0f);
    set_kernels_allow_avx2(old);
    EXPECT_EQ(vector.data, portable.data);
}

} // namespace
