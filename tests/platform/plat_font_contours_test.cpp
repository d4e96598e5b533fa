#include "platform/plat_font_contours.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr PlatPointKind kOn = PlatPointKind::kOnCurve;
constexpr PlatPointKind kQuad = PlatPointKind::kQuadraticControl;
constexpr PlatPointKind kCubic = PlatPointKind::kCubicControl;

PlatFixedPoint at(int32_t x, int32_t y)
{
    return PlatFixedPoint{x * 65536, y * 65536};
}

PlatOutlineRecord lines(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kLine, std::move(points)};
}
PlatOutlineRecord quads(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kQuadratic, std::move(points)};
}
PlatOutlineRecord cubics(std::vector<PlatFixedPoint> points)
{
    return PlatOutlineRecord{PlatCurveKind::kCubic, std::move(points)};
}

struct ContourCase {
    const char* name;
    std::vector<PlatTaggedPoint> points;
    PlatFixedPoint start;
    std::vector<PlatOutlineRecord> records;
};

std::vector<ContourCase> contour_cases()
{
    return {
        {"square_of_lines",
         {{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}},
         at(0, 0),
         {lines({at(10, 0), at(10, 10), at(0, 10)})}},
        {"lines_back_to_the_start_leave_the_last_to_the_walk",
         {{0, 0, kOn}, {10, 0, kOn}, {0, 0, kOn}},
         at(0, 0),
         {lines({at(10, 0)})}},
        {"leading_control_curves_back_to_the_first_on_point",
         {{5, 10, kQuad}, {0, 0, kOn}, {10, 0, kOn}},
         at(0, 0),
         {lines({at(10, 0)}), quads({at(5, 10), at(0, 0)})}},
        {"controls_in_a_row_make_one_spline_each_run",
         {{0, 0, kOn}, {1, 2, kQuad}, {3, 2, kQuad}, {4, 0, kOn}, {5, 1, kQuad}, {6, 0, kOn}},
         at(0, 0),
         {quads({at(1, 2), at(3, 2), at(4, 0)}), quads({at(5, 1), at(6, 0)})}},
        {"only_controls_start_between_the_last_and_the_first",
         {{0, 0, kQuad}, {10, 0, kQuad}, {10, 10, kQuad}, {0, 10, kQuad}},
         at(0, 5),
         {quads({at(0, 0), at(10, 0), at(10, 10), at(0, 10), at(0, 5)})}},
        {"half_unit_start",
         {{0, 0, kQuad}, {1, 1, kQuad}},
         PlatFixedPoint{0x8000, 0x8000},
         {quads({at(0, 0), at(1, 1), PlatFixedPoint{0x8000, 0x8000}})}},
        {"cubic_pieces_share_a_record",
         {{0, 0, kOn},
          {1, 1, kCubic},
          {2, 1, kCubic},
          {3, 0, kOn},
          {4, 1, kCubic},
          {5, 1, kCubic},
          {6, 0, kOn}},
         at(0, 0),
         {cubics({at(1, 1), at(2, 1), at(3, 0), at(4, 1), at(5, 1), at(6, 0)})}},
        {"lone_cubic_control_becomes_a_line",
         {{0, 0, kOn}, {1, 1, kCubic}, {3, 0, kOn}},
         at(0, 0),
         {lines({at(3, 0)})}},
        {"coordinates_kept_in_sixteen_bits",
         {{0, 0, kOn}, {40000, -40000, kOn}},
         at(0, 0),
         {lines({PlatFixedPoint{32767 * 65536, -32768 * 65536}})}},
    };
}

class PlatContour : public ::testing::TestWithParam<ContourCase> {};

TEST_P(PlatContour, GroupsPointsAsTheNativeOutlinesDo)
{
    const ContourCase& c = GetParam();
    const PlatOutlineContour contour = plat_build_contour(c.points);
    EXPECT_EQ(contour.start, c.start);
    ASSERT_EQ(contour.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        EXPECT_EQ(contour.records[i].kind, c.records[i].kind) << i;
        EXPECT_EQ(contour.records[i].points, c.records[i].points) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Points, PlatContour, ::testing::ValuesIn(contour_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
