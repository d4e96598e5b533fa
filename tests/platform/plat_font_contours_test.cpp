/*
 * Feeds tagged points to the contour builder and checks the start point and the records it groups
 * them into. Neighbouring pieces of the same kind join into one record, except that each quadratic
 * run ends at an on-curve point. Input is in whole font units and output in 16.16 fixed point.
 * Every case is built twice, once fresh and once over a larger contour, because the builder reuses
 * the records it finds there.
 */
#include "platform/plat_font_contours.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr PlatPointKind kOnPt = PlatPointKind::kOnCurve;
constexpr PlatPointKind kQuadPt = PlatPointKind::kQuadraticControl;
constexpr PlatPointKind kCubicPt = PlatPointKind::kCubicControl;

PlatFixedPoint units_at(int32_t x, int32_t y)
{
    // One unit is 65536. Both values must lie in -32768 to 32767, or the product no longer fits in
    // 32 bits.
    return PlatFixedPoint{x * 65536, y * 65536};
}

// A record lists only the points after its beginning: it starts where the record before it ended,
// or at the contour's start.
PlatOutlineRecord line_run(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kLine, std::move(points)};
}
PlatOutlineRecord quad_run(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kQuadratic, std::move(points)};
}
PlatOutlineRecord cubic_run(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kCubic, std::move(points)};
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ContourCase {
    const char* name;
    std::vector<PlatTaggedPoint> points;
    PlatFixedPoint start;
    std::vector<PlatOutlineRecord> records;
};

std::vector<ContourCase> contour_cases()
{
    // With no on-curve point the start is the middle of the last and first controls: (0, 10) and
    // (0, 0) give (0, 5), and (1, 1) and (0, 0) give one half, 0x8000. A control ahead of the
    // first on-curve point moves to the end and curves back to the start. A cubic needs two
    // controls, so a lone one is dropped and a line remains. Coordinates past 16 bits are held at
    // the limits: 40000 becomes 32767 and -40000 becomes -32768.
    return {
        {"square_of_lines",
         {{0, 0, kOnPt}, {10, 0, kOnPt}, {10, 10, kOnPt}, {0, 10, kOnPt}},
         units_at(0, 0),
         {line_run({units_at(10, 0), units_at(10, 10), units_at(0, 10)})}},
        {"lines_back_to_the_start_leave_the_last_to_the_walk",
         {{0, 0, kOnPt}, {10, 0, kOnPt}, {0, 0, kOnPt}},
         units_at(0, 0),
         {line_run({units_at(10, 0)})}},
        {"leading_control_curves_back_to_the_first_on_point",
         {{5, 10, kQuadPt}, {0, 0, kOnPt}, {10, 0, kOnPt}},
         units_at(0, 0),
         {line_run({units_at(10, 0)}), quad_run({units_at(5, 10), units_at(0, 0)})}},
        {"controls_in_a_row_make_one_spline_each_run",
         {{0, 0, kOnPt}, {1, 2, kQuadPt}, {3, 2, kQuadPt}, {4, 0, kOnPt}, {5, 1, kQuadPt}, {6, 0, kOnPt}},
         units_at(0, 0),
         {quad_run({units_at(1, 2), units_at(3, 2), units_at(4, 0)}),
          quad_run({units_at(5, 1), units_at(6, 0)})}},
        {"only_controls_start_between_the_last_and_the_first",
         {{0, 0, kQuadPt}, {10, 0, kQuadPt}, {10, 10, kQuadPt}, {0, 10, kQuadPt}},
         units_at(0, 5),
         {quad_run({units_at(0, 0), units_at(10, 0), units_at(10, 10), units_at(0, 10), units_at(0, 5)})}},
        {"half_unit_start",
         {{0, 0, kQuadPt}, {1, 1, kQuadPt}},
         PlatFixedPoint{0x8000, 0x8000},
         {quad_run({units_at(0, 0), units_at(1, 1), PlatFixedPoint{0x8000, 0x8000}})}},
        {"cubic_pieces_share_a_record",
         {{0, 0, kOnPt},
          {1, 1, kCubicPt},
          {2, 1, kCubicPt},
          {3, 0, kOnPt},
          {4, 1, kCubicPt},
          {5, 1, kCubicPt},
          {6, 0, kOnPt}},
         units_at(0, 0),
         {cubic_run({units_at(1, 1), units_at(2, 1), units_at(3, 0), units_at(4, 1), units_at(5, 1),
                     units_at(6, 0)})}},
        {"lone_cubic_control_becomes_a_line",
         {{0, 0, kOnPt}, {1, 1, kCubicPt}, {3, 0, kOnPt}},
         units_at(0, 0),
         {line_run({units_at(3, 0)})}},
        {"coordinates_kept_in_sixteen_bits",
         {{0, 0, kOnPt}, {40000, -40000, kOnPt}},
         units_at(0, 0),
         {line_run({PlatFixedPoint{32767 * 65536, -32768 * 65536}})}},
    };
}

class PlatContour : public ::testing::TestWithParam<ContourCase> {};

// A contour of every kind of record, longer than any case's, to build the cases over.
PlatOutlineContour busy_contour()
{
    return plat_build_contour({{0, 0, kOnPt},
                               {1, 2, kQuadPt},
                               {2, 0, kOnPt},
                               {3, 0, kOnPt},
                               {4, 1, kQuadPt},
                               {5, 0, kOnPt},
                               {6, 1, kCubicPt},
                               {7, 1, kCubicPt},
                               {8, 0, kOnPt},
                               {9, 5, kOnPt}});
}

// Built fresh, and built over a contour whose records are reused: the same contour.
TEST_P(PlatContour, GroupsPointsAsTheNativeOutlinesDo)
{
    const ContourCase& c = GetParam();
    PlatOutlineContour reused = busy_contour();
    // The busy contour groups into five records: quadratic, line, quadratic, cubic, line. No case
    // expects more than two, so records left over from it would show in the count below.
    ASSERT_GT(reused.records.size(), 3u);
    plat_build_contour(c.points, &reused);
    for (const PlatOutlineContour& contour : {plat_build_contour(c.points), reused}) {
        EXPECT_EQ(contour.start, c.start);
        // This has to stop the test on a mismatch, because the loop indexes both lists by the
        // expected count.
        ASSERT_EQ(contour.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(contour.records[i].kind, c.records[i].kind) << i;
            EXPECT_EQ(contour.records[i].points, c.records[i].points) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Points, PlatContour, ::testing::ValuesIn(contour_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
