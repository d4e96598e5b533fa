// The clone mapping: the class of each clone type, the offset mapping, each
// transform carrying its destination points onto its source points, the
// fallback for points that give no transform, and saturation far away.
#include "mosaic/clone_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brush/paint_procs.h"
#include "brush/variant_record.h"
#include "mosaic/clone_rows.h"
#include "tests/mosaic/clone_mapping_fixture.h"

namespace {

// Rounds to the nearest 16.16 unit, so 310.25 becomes 20332544. The coordinate must stay below
// 32768 in magnitude to fit the 32 bits.
FixedPoint fixed(double x, double y)
{
    return {int32_t(std::lround(x * 65536.0)), int32_t(std::lround(y * 65536.0))};
}

// Reads whatever type, points and offsets are current, so a test sets them with use() before it
// calls this.
FixedPoint mapped(double x, double y)
{
    FixedPoint out;
    map_clone_point(fixed(x, y), &out);
    return out;
}

// Within one 16.16 unit of (u, v).
void expect_maps_to(double x, double y, double u, double v, const std::string& what)
{
    const FixedPoint m = mapped(x, y);
    EXPECT_NEAR(m.x, u * 65536.0, 1.0) << what << " u of (" << x << ", " << y << ")";
    EXPECT_NEAR(m.y, v * 65536.0, 1.0) << what << " v of (" << x << ", " << y << ")";
}

using CloneClassTest = CloneMappingFixture;

// Types 7 and 8 share class 4 yet need different row routines, so the class alone cannot pick the
// routine. Types 0 and 1 must leave it null.
TEST_F(CloneClassTest, EachTypeGivesItsClassAndItsRowRoutine)
{
    struct Row {
        uint8_t type;
        int16_t transform_class;
        RowRoutine routine;
    };
    const Row rows[] = {
        {0, 0, nullptr},
        {1, 1, nullptr},
        {2, 2, clone_row_affine},
        {3, 2, clone_row_affine},
        {4, 2, clone_row_affine},
        {5, 2, clone_row_affine},
        {6, 3, clone_row_affine},
        {7, 4, clone_row_bilinear},
        {8, 4, clone_row_perspective},
    };
    // The fixture's reset covers only clone state, so the test puts the pen type back itself.
    const int16_t method = current_variant.pen_type;
    current_variant.pen_type = 11; // CloneOpacity takes the row routine of its clone type
    for (const Row& row : rows) {
        set_clone_type(row.type, 0);
        EXPECT_EQ(clone_transform_class, row.transform_class) << int(row.type);
        EXPECT_EQ(current_clone_type, row.transform_class) << "one global, two names";
        EXPECT_EQ(clone_type_code(), row.type);
        EXPECT_EQ(paint_procs.clone_type, row.routine) << "type " << int(row.type);
    }
    current_variant.pen_type = method;
    // Chooses the paint procs again for the restored pen type; without this the last row's choice
    // could stay in the global table for later tests.
    select_paint_procs();
}

// Starts from type 6 rather than 0, so that a refused value that was clamped to 8 or reset to 0
// would show in both the type and the class. 9 is the first value past the range.
TEST_F(CloneClassTest, TypesOutsideTheRangeChangeNothing)
{
    set_clone_type(6, 1);
    for (const uint8_t bad : {uint8_t(9), uint8_t(200), uint8_t(255)}) {
        set_clone_type(bad, 0);
        EXPECT_EQ(clone_type_code(), 6);
        EXPECT_EQ(clone_transform_class, 3);
    }
}

using CloneOffsetMappingTest = CloneMappingFixture;

// Source point (100, 50), stroke from (300, 200): offset (-200, -150).
TEST_F(CloneOffsetMappingTest, NormalCloneAddsTheFirstOffsetPair)
{
    // The offset is source minus stroke start: 100 - 300 = -200 and 50 - 200 = -150. No point
    // pairs are given because type 1 needs none.
    use(1, {}, {-200, -150});
    expect_maps_to(310, 205, 110, 55, "map_clone_point");
    FixedPoint sampled;
    sample_clone_source(fixed(310.25, 205.5), &sampled);
    // Compared exactly: a whole-pixel offset leaves the fractions .25 and .5 untouched in 16.16.
    EXPECT_EQ(sampled, fixed(110.25, 55.5));
    int32_t x = 0, y = 0;
    map_clone_point_args(310, 205, &x, &y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 55);
}

// A point pair and an offset are both set, so the identity result shows that type 0 uses neither.
TEST_F(CloneOffsetMappingTest, NoOffsetCloneIsThePointItself)
{
    use(0, {{0, 0, 40, 40}}, {-200, -150});
    expect_maps_to(310, 205, 310, 205, "type 0");
    int32_t x = 0, y = 0;
    map_clone_point_args(310, 205, &x, &y);
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 205);
}

// The offset is written after use() has already run update_clone_mapping(). A mapping that kept
// the old pair (5, 6) would give (315, 211) instead of (110, 55).
TEST_F(CloneOffsetMappingTest, AChangedOffsetIsTakenWithoutAnUpdate)
{
    use(1, {}, {5, 6});
    clone_offsets[0] = {-200, -150};
    expect_maps_to(310, 205, 110, 55, "offset changed after the last update");
}

struct TransformCase {
    const char* name;
    uint8_t type;
    std::vector<PointPair> pairs;
    bool carries_all;               // every destination point lands on its source point
    // In rotate_scale, for example, the destination edge (10, 0) goes to the source edge (0, 20),
    // a factor of 2i. The map is then (100 - 2y, 100 + 2x), and (0, 5) goes to (90, 100).
    std::vector<PointPair> further; // other points and where they must go
};

// Worked by hand: (x, y) as x + iy; rotations by multiplying with i.
const TransformCase kTransformCases[] = {
    {"rotate_scale", 2, {{0, 0, 100, 100}, {10, 0, 100, 120}}, true, {{0, 5, 90, 100}, {5, 0, 100, 110}}},
    {"scale", 3, {{10, 10, 30, 40}, {20, 10, 50, 40}}, true, {{15, 12, 40, 44}}},
    // Scale only: a turned source pair does not turn the map.
    {"scale_ignores_turn", 3, {{0, 0, 0, 0}, {10, 0, 0, 20}}, false, {{10, 0, 20, 0}, {0, 3, 0, 6}}},
    {"rotate", 4, {{0, 0, 5, 5}, {10, 0, 5, 15}}, true, {{3, 4, 1, 8}}},
    // Rotation only: a longer source pair does not scale the map.
    {"rotate_keeps_scale", 4, {{0, 0, 5, 5}, {10, 0, 5, 25}}, false, {{10, 0, 5, 15}}},
    {"rotate_mirror", 5, {{0, 0, 0, 0}, {10, 0, 0, 10}}, true, {{3, 4, 4, 3}, {0, 7, 7, 0}}},
    {"affine", 6, {{0, 0, 5, 5}, {10, 0, 25, 5}, {0, 10, 8, 15}}, true, {{10, 10, 28, 15}, {5, 5, 16.5, 10}}},
    {"bilinear",
     7,
     {{0, 0, 0, 0}, {10, 0, 20, 0}, {10, 10, 30, 30}, {0, 10, 0, 10}},
     true,
     {{5, 5, 12.5, 10}, {5, 0, 10, 0}, {10, 5, 25, 15}}},
    // A diamond: its frame is not the picture's axes.
    {"bilinear_diamond",
     7,
     {{10, 0, 0, 0}, {20, 10, 20, 0}, {10, 20, 20, 20}, {0, 10, 0, 20}},
     true,
     {{10, 10, 10, 10}, {15, 5, 10, 0}}},
    // The centre of the bilinear map is the mean of the corners ...
    {"bilinear_trapezoid",
     7,
     {{0, 0, 0, 0}, {10, 0, 40, 0}, {10, 10, 30, 20}, {0, 10, 10, 20}},
     true,
     {{5, 5, 20, 10}}},
    // ... of the perspective map the crossing of the diagonals.
    {"perspective_trapezoid",
     8,
     {{0, 0, 0, 0}, {10, 0, 40, 0}, {10, 10, 30, 20}, {0, 10, 10, 20}},
     true,
     {{5, 5, 20, 40.0 / 3.0}, {5, 0, 20, 0}}},
    {"perspective_rotated",
     8,
     {{0, 0, 10, 10}, {10, 0, 10, 30}, {10, 10, -10, 30}, {0, 10, -10, 10}},
     true,
     {{5, 5, 0, 20}}},
};

class CloneTransformTest : public CloneMappingFixture, public testing::WithParamInterface<TransformCase> {};

// The kind is checked first, so that a fall back to the offset is reported as such and not just as
// wrong coordinates. Where the type cannot fit every pair, only the first pair must land exactly:
// scale_ignores_turn sends (10, 0) to (20, 0), not to its source point (0, 20).
TEST_P(CloneTransformTest, CarriesItsPointsAndTheWrappersAgree)
{
    const TransformCase& c = GetParam();
    use(c.type, c.pairs);
    EXPECT_NE(clone_mapping().kind, CloneMapKind::offset) << "the points give a transform";
    if (c.carries_all)
        for (const PointPair& p : c.pairs)
            expect_maps_to(p.dx, p.dy, p.sx, p.sy, c.name);
    else
        expect_maps_to(c.pairs[0].dx, c.pairs[0].dy, c.pairs[0].sx, c.pairs[0].sy, c.name);
    for (const PointPair& p : c.further)
        expect_maps_to(p.dx, p.dy, p.sx, p.sy, c.name);

    // The engines' wrapper is the same mapping; the whole-pixel one reads the
    // source pixel under the mapped pixel centre.
    for (const PointPair& p : c.further) {
        // Moved off the pixel grid by quarters, which 16.16 holds exactly, so that both wrappers
        // are compared on fractional input.
        const FixedPoint in = fixed(p.dx + 0.25, p.dy - 0.75);
        FixedPoint a, b;
        map_clone_point(in, &a);
        sample_clone_source(in, &b);
        EXPECT_EQ(a, b) << c.name;
        int32_t x = 0, y = 0;
        map_clone_point_args(int32_t(p.dx), int32_t(p.dy), &x, &y);
        // The half pixel matters. The rotate case maps (x, y) to (5 - y, 5 + x), so pixel (3, 4)
        // has its centre at (3.5, 4.5), which goes to (0.5, 8.5) and reads pixel (0, 8). Mapping
        // the corner would give (1, 8). The shift by 16 then drops the fraction, rounding down.
        const FixedPoint centre = mapped(std::floor(p.dx) + 0.5, std::floor(p.dy) + 0.5);
        EXPECT_EQ(x, centre.x >> 16) << c.name;
        EXPECT_EQ(y, centre.y >> 16) << c.name;
    }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, CloneTransformTest, testing::ValuesIn(kTransformCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct DegenerateCase {
    const char* name;
    uint8_t type;
    std::vector<PointPair> pairs;
};

// Points may coincide, line up, or come close to it: nearly_collinear has its third point 0.01 off
// an edge 1000 long. The folded quadrilaterals list their corners in an order that makes two sides
// cross, and the dart has (3, 3) inside the triangle of its other three corners. The last three
// rows have too few pairs for their type.
const DegenerateCase kDegenerateCases[] = {
    {"coincident_destination", 2, {{5, 5, 0, 0}, {5, 5, 10, 0}}},
    {"coincident_source", 4, {{0, 0, 3, 3}, {10, 0, 3, 3}}},
    {"nearly_coincident", 3, {{0, 0, 0, 0}, {0.001, 0, 10, 0}}},
    {"collinear_destination", 6, {{0, 0, 0, 0}, {5, 5, 10, 0}, {10, 10, 0, 10}}},
    {"collinear_source", 6, {{0, 0, 0, 0}, {10, 0, 5, 5}, {0, 10, 10, 10}}},
    {"nearly_collinear", 6, {{0, 0, 0, 0}, {1000, 0, 10, 0}, {500, 0.01, 0, 10}}},
    {"folded_destination", 7, {{0, 0, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 10}, {0, 10, 0, 10}}},
    {"folded_source", 8, {{0, 0, 0, 0}, {10, 0, 10, 10}, {10, 10, 10, 0}, {0, 10, 0, 10}}},
    {"dart_source", 8, {{0, 0, 0, 0}, {10, 0, 10, 0}, {10, 10, 3, 3}, {0, 10, 0, 10}}},
    {"three_collinear", 8, {{0, 0, 0, 0}, {5, 0, 10, 0}, {10, 0, 10, 10}, {0, 10, 0, 10}}},
    {"too_few_for_affine", 6, {{0, 0, 0, 0}, {10, 0, 10, 0}}},
    {"too_few_for_four", 7, {{0, 0, 0, 0}, {10, 0, 10, 0}, {10, 10, 10, 10}}},
    {"none", 2, {}},
};

class CloneDegenerateTest : public CloneMappingFixture, public testing::WithParamInterface<DegenerateCase> {};

// The offset is not zero, so the fallback can be told from an identity map, which would leave
// (310, 205) where it is.
TEST_P(CloneDegenerateTest, FallsBackToTheOffset)
{
    const DegenerateCase& c = GetParam();
    use(c.type, c.pairs, {-200, -150});
    EXPECT_EQ(clone_mapping().kind, CloneMapKind::offset);
    expect_maps_to(310, 205, 110, 55, c.name);
    int32_t x = 0, y = 0;
    map_clone_point_args(310, 205, &x, &y);
    EXPECT_EQ(x, 110) << c.name;
    EXPECT_EQ(y, 55) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Points, CloneDegenerateTest, testing::ValuesIn(kDegenerateCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CloneOffsetMappingTest, ATypeChangedBehindTheClassGivesNoTransform)
{
    // Four pairs, enough for a four-point type.
    use(2, {{0, 0, 0, 0}, {10, 0, 20, 0}, {10, 10, 30, 30}, {0, 10, 0, 10}}, {-200, -150});
    ASSERT_EQ(clone_mapping().kind, CloneMapKind::affine);
    // Written directly, not through set_clone_type(), so the class stays 2. The mapping must
    // notice the mismatch at its next use, with no update call in between.
    current_variant.clone_type = 7; // four-point type, two-point class
    EXPECT_EQ(clone_mapping().kind, CloneMapKind::offset);
    expect_maps_to(310, 205, 110, 55, "class 2 with type 7");
}

using CloneFarPointTest = CloneMappingFixture;

// The scale is 30000 / 0.01, so x = 1000 maps to three thousand million pixels, far past what
// 16.16 can hold. The result must stop at the limit of its own sign and not wrap. The spacing of
// 0.01 survives only in the points' double coordinates, as their int16_t ones are both 0.
TEST_F(CloneFarPointTest, FarPointsSaturate)
{
    // A scale of three million.
    use(2, {{0, 0, 0, 0}, {0.01, 0, 30000, 0}});
    const FixedPoint right = mapped(1000, 0), left = mapped(-1000, 0);
    EXPECT_EQ(right.x, INT32_MAX);
    EXPECT_EQ(left.x, INT32_MIN);
    int32_t x = 0, y = 0;
    map_clone_point_args(1000, 0, &x, &y);
    // INT32_MAX shifted down by 16 bits, the largest whole pixel in 16.16.
    EXPECT_EQ(x, 32767);
}

TEST_F(CloneFarPointTest, PointsBeyondThePerspectiveHorizonAreFarOutside)
{
    // The trapezoid's horizon is the destination line y = -10.
    use(8, {{0, 0, 0, 0}, {10, 0, 40, 0}, {10, 10, 30, 20}, {0, 10, 10, 20}});
    // The map is u = (4x + 2y) / w and v = 4y / w with w = 1 + y / 10. At (5, -20) w is -1, and a
    // plain division would give (20, 80), an ordinary-looking source point. A point behind the
    // horizon must therefore be caught by the sign of w.
    EXPECT_EQ(mapped(5, -20), (FixedPoint{INT32_MIN, INT32_MIN}));
    // Rounds to exactly -10 in 16.16, where w vanishes. There the numerator of u is 20 - 20 = 0
    // while that of v is -40, so only y is checked, and either limit is accepted.
    const FixedPoint near_horizon = mapped(5, -9.999999);
    EXPECT_TRUE(near_horizon.y == INT32_MIN || near_horizon.y == INT32_MAX) << near_horizon.y;
}

} // namespace
