// Clipping a window run to the source it reads, against worked cases.
#include <gtest/gtest.h>

#include <string>

#include "shell/view_kernels.h"

namespace view_kernels_span_test {
namespace {

// The name a table row gives its case.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& row)
{
    // Google Test builds each test's name from this string, so a table's names must be unique and
    // hold only letters, digits and underscores.
    return row.param.name;
}

// One source pixel in 16.16 fixed point, so 0x8000 is half a pixel.
constexpr int32_t kOne = 0x10000;

struct SpanCase {
    const char* name;
    // The run is the half-open range from first to end. u0 and v0 belong to pixel first, not to
    // pixel 0: a run from 4 with u0 at -3 pixels and a step of one reaches u = 0 at pixel 7.
    int32_t first, end, u0, v0, du, dv;
    // The minimums are inside the source and the maximums outside: with umax at 5 pixels, u = 4
    // pixels is drawn and u = 5 pixels is not.
    int32_t umin, vmin, umax, vmax;
    bool drawn;
    // Its first pixel is numbered as in the run, and its u and v are the coordinates at that
    // pixel. Rows with drawn false leave it empty, as it is then not compared.
    ClippedSpan want;
};

// Expected values can be worked by hand. In later_axis_decides_the_start, u enters at pixel 2 and
// v at pixel 4, so the span starts at 4 with u at 2 pixels; u reaches its maximum of 10 at pixel
// 12, which leaves 8 pixels.
const SpanCase kSpanCases[] = {
    {"inside_along_a_row",
     0,
     10,
     kOne,
     2 * kOne,
     kOne,
     0,
     0,
     0,
     20 * kOne,
     5 * kOne,
     true,
     {0, 10, kOne, 2 * kOne, SpanKind::kRowConstant}},
    {"enters_from_the_left_and_leaves_right",
     4,
     14,
     -3 * kOne,
     kOne,
     kOne,
     0,
     0,
     0,
     5 * kOne,
     5 * kOne,
     true,
     {7, 5, 0, kOne, SpanKind::kRowConstant}},
    {"enters_between_pixels",
     0,
     10,
     -0x18000,
     0,
     kOne,
     0,
     0,
     0,
     20 * kOne,
     kOne,
     true,
     {2, 8, 0x8000, 0, SpanKind::kRowConstant}},
    {"enters_from_the_right_stepping_back",
     0,
     10,
     10 * kOne + 0x8000,
     0,
     -kOne,
     0,
     0,
     0,
     8 * kOne,
     kOne,
     true,
     {3, 7, 0x78000, 0, SpanKind::kRowConstant}},
    {"leaves_below_the_minimum",
     0,
     10,
     3 * kOne + 0x8000,
     0,
     -kOne,
     0,
     0,
     0,
     8 * kOne,
     kOne,
     true,
     {0, 4, 3 * kOne + 0x8000, 0, SpanKind::kRowConstant}},
    {"enters_from_the_top_down_a_column",
     0,
     20,
     2 * kOne,
     -5 * kOne,
     0,
     0x8000,
     0,
     0,
     4 * kOne,
     3 * kOne,
     true,
     {10, 6, 2 * kOne, 0, SpanKind::kColumnConstant}},
    {"enters_from_the_bottom_up_a_column",
     0,
     20,
     kOne,
     9 * kOne,
     0,
     -2 * kOne,
     0,
     0,
     4 * kOne,
     6 * kOne,
     true,
     {2, 3, kOne, 5 * kOne, SpanKind::kColumnConstant}},
    {"later_axis_decides_the_start",
     0,
     20,
     -2 * kOne,
     -4 * kOne,
     kOne,
     kOne,
     0,
     0,
     10 * kOne,
     10 * kOne,
     true,
     {4, 8, 2 * kOne, 0, SpanKind::kGeneral}},
    {"reduced_three_times",
     0,
     10,
     0,
     0,
     3 * kOne,
     0,
     0,
     0,
     10 * kOne,
     kOne,
     true,
     {0, 4, 0, 0, SpanKind::kRowConstant}},
    {"before_and_moving_away", 0, 10, -kOne, 0, -kOne, 0, 0, 0, 8 * kOne, kOne, false, {}},
    {"beyond_and_moving_away", 0, 10, 9 * kOne, 0, kOne, 0, 0, 0, 8 * kOne, kOne, false, {}},
    {"before_and_never_reaching", 0, 10, -20 * kOne, 0, kOne, 0, 0, 0, 8 * kOne, kOne, false, {}},
    {"still_outside", 0, 10, -kOne, 0, 0, 0, 0, 0, 8 * kOne, kOne, false, {}},
    {"axes_inside_at_different_pixels",
     0,
     20,
     -2 * kOne,
     0,
     kOne,
     kOne,
     0,
     0,
     10 * kOne,
     2 * kOne,
     false,
     {}},
    {"empty_run", 5, 5, 0, 0, kOne, 0, 0, 0, 8 * kOne, kOne, false, {}},
    // A step above one pixel whose entry lies just past a whole number of
    // steps: rounding the quotient first would start a unit outside.
    {"entry_just_past_whole_steps",
     0,
     10,
     -(2 * 0x20001 + 1),
     0,
     0x20001,
     0,
     0,
     0,
     40 * kOne,
     kOne,
     true,
     {3, 7, 0x20001 - 1, 0, SpanKind::kRowConstant}},
};

class ClipViewSpanTest : public testing::TestWithParam<SpanCase> {};

TEST_P(ClipViewSpanTest, GivesTheWorkedSpan)
{
    const SpanCase& c = GetParam();
    ClippedSpan got;
    ASSERT_EQ(clip_view_span(c.first, c.end, c.u0, c.v0, c.du, c.dv, c.umin, c.vmin, c.umax, c.vmax, &got),
              c.drawn);
    // A run with nothing to draw promises only the false result, so the span's fields are left
    // unchecked.
    if (!c.drawn)
        return;
    EXPECT_EQ(got.first, c.want.first);
    EXPECT_EQ(got.count, c.want.count);
    EXPECT_EQ(got.u, c.want.u);
    EXPECT_EQ(got.v, c.want.v);
    EXPECT_EQ(got.kind, c.want.kind);
    // Every pixel of the span is inside, and the pixels either side are not.
    auto inside = [&](int64_t i) {
        // Worked out in 64 bits from the case's own start, independent of the clipped u and v.
        const int64_t u = int64_t(c.u0) + int64_t(c.du) * (i - c.first);
        const int64_t v = int64_t(c.v0) + int64_t(c.dv) * (i - c.first);
        return u >= c.umin && u < c.umax && v >= c.vmin && v < c.vmax;
    };
    for (int32_t i = got.first; i < got.first + got.count; ++i)
        EXPECT_TRUE(inside(i)) << i;
    // A span that starts with the run has no earlier pixel to test; the one before it may well lie
    // inside the source, as in inside_along_a_row, where pixel -1 would give u = 0.
    if (got.first > c.first) {
        EXPECT_FALSE(inside(got.first - 1));
    }
    if (got.first + got.count < c.end) {
        EXPECT_FALSE(inside(got.first + got.count));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipViewSpanTest, testing::ValuesIn(kSpanCases), case_name<SpanCase>);

} // namespace
} // namespace view_kernels_span_test
