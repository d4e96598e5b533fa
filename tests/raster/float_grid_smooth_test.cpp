// The float-grid smoothing against the float plane's (the same passes, so
// the same floats), its level rules on grids, the subtraction, progress,
// and the sketch effect's 3x3 kernels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "raster/float_grid_smooth.h"
#include "raster/float_plane.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

using Floats = std::vector<float>;

// The grids are larger than the rectangle, which lies away from the origin.
constexpr int16_t kGridSide = 120;

// Grid cells are 32-bit words, so the helpers pass floats by their bit patterns and values come
// back unrounded. Rectangles are given as top, left, bottom, right, with the bottom and right ends
// excluded: {2, 2, 14, 18} is 12 rows of 16 columns.
class GridSmoothTest : public TileStoreTest {
  protected:
    void make(ScopedGrid& g, float fill)
    {
        // A failed ASSERT here ends only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, kGridSide, kGridSide, std::bit_cast<uint32_t>(fill),
                                   kElementFloat, 1, 0.0, 0.0));
    }
    static void put(ScopedGrid& g, const OktRect& r, const Floats& v)
    {
        // v must hold width x height floats, row after row. Row y starts at (y - r.top) * w, since
        // v knows only the rectangle and not the grid around it.
        const int16_t w = int16_t(r.right - r.left);
        for (int16_t y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(tile_grid_put_row(&g.grid, y, r.left, w,
                                          reinterpret_cast<const uint32_t*>(v.data()) + (y - r.top) * w));
    }
    static Floats get(ScopedGrid& g, const OktRect& r)
    {
        const int16_t w = int16_t(r.right - r.left);
        Floats v(size_t(w) * size_t(r.bottom - r.top));
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        for (int16_t y = r.top; y < r.bottom; ++y)
            EXPECT_TRUE(tile_grid_get_row(&g.grid, y, r.left, w,
                                          reinterpret_cast<uint32_t*>(v.data()) + (y - r.top) * w));
        return v;
    }
    static Floats random_floats(size_t n)
    {
        // The seed is fixed, so two calls with the same n give the same floats and a failure can
        // be repeated.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> dist(0.0f, 1.0f);
        Floats v(n);
        for (float& x : v)
            x = dist(rng);
        return v;
    }
    // The plane's result for the same input and radius.
    static Floats plane_smoothed(Floats v, const OktRect& r, float radius)
    {
        // v is a copy that the plane smooths in place, so the caller's input stays intact for
        // later comparisons. The leading 0 in the record marks the storage as not owned; the
        // vectors release it.
        Floats scratch(v.size());
        FloatPlane p{0, int16_t(r.bottom - r.top), int16_t(r.right - r.left), v.data(), scratch.data()};
        p.SmoothToRadius(radius);
        return v;
    }
};

struct GridRadiusCase {
    const char* name;
    OktRect rect;
    float radius;
};

class GridSmoothRadius : public GridSmoothTest, public testing::WithParamInterface<GridRadiusCase> {};

TEST_P(GridSmoothRadius, EqualsThePlaneSmoothing)
{
    const GridRadiusCase& c = GetParam();
    ScopedGrid plane, scratch;
    // The 0.25 fill is what the check outside the rectangle looks for; row 0 lies above every
    // case's rectangle.
    make(plane, 0.25f);
    make(scratch, 0.0f);
    const Floats input =
        random_floats(size_t(c.rect.right - c.rect.left) * size_t(c.rect.bottom - c.rect.top));
    put(plane, c.rect, input);
    GridSmoother s;
    s.Clear();
    ASSERT_TRUE(smooth_grid_to_radius(s, &plane.grid, &scratch.grid, c.rect, c.radius, nullptr));
    s.Free();
    // The comparison is exact, not within a tolerance: the grid version must do the same
    // arithmetic in the same order as the plane, or the last bits differ.
    EXPECT_EQ(get(plane, c.rect), plane_smoothed(input, c.rect, c.radius));
    // Outside the rectangle nothing changes.
    EXPECT_EQ(get(plane, {0, 0, 1, kGridSide}), Floats(kGridSide, 0.25f));
}

// Radius 6 on 29 x 37 cells runs full passes with steps 1 and 2, then blends step 4 with weight
// log2 6 - 2, about 0.585. Radius 2 runs step 1 in full and blends step 2 with weight 0.
INSTANTIATE_TEST_SUITE_P(Cases, GridSmoothRadius,
                         testing::Values(GridRadiusCase{"Radius6", {3, 5, 32, 42}, 6.0f},
                                         // maxLevels 2: steps 1 and 2, step 4 blended with weight 4
                                         GridRadiusCase{"Radius64On100x10", {7, 2, 17, 102}, 64.0f},
                                         GridRadiusCase{"Radius2", {1, 1, 9, 12}, 2.0f}),
                         [](const testing::TestParamInfo<GridRadiusCase>& p) {
                             // The name becomes part of the test's name, where only letters,
                             // digits and underscores are allowed.
                             return std::string(p.param.name);
                         });

// The plane's SmoothToRadius leaves radii below 2 alone, so it cannot serve as the reference here.
// The expected floats for 1.5 come from a direct call of the blended step instead.
TEST_F(GridSmoothTest, RadiiBelowTwo)
{
    const OktRect r{2, 2, 14, 18};
    const Floats input = random_floats(12 * 16);
    ScopedGrid plane, scratch;
    make(plane, 0.0f);
    make(scratch, 0.0f);
    GridSmoother s;
    s.Clear();
    // Radius 1: a step-1 pass blended with weight 0, so nothing changes;
    // radii below 1 are left alone.
    for (const float radius : {0.0f, 0.5f, 1.0f}) {
        // The input is written afresh for each radius, so a wrong change made by one radius cannot
        // carry over into the next check.
        put(plane, r, input);
        ASSERT_TRUE(smooth_grid_to_radius(s, &plane.grid, &scratch.grid, r, radius, nullptr));
        EXPECT_EQ(get(plane, r), input) << radius;
    }
    // Radius 1.5: one step-1 pass blended with weight log2 1.5.
    put(plane, r, input);
    ASSERT_TRUE(smooth_grid_to_radius(s, &plane.grid, &scratch.grid, r, 1.5f, nullptr));
    s.Free();
    // want is smoothed in place with t as the working plane, which is why neither record needs a
    // scratch pointer. The weight is log2 1.5, about 0.585.
    Floats want = input, temp(input.size());
    FloatPlane p{0, 12, 16, want.data(), nullptr};
    FloatPlane t{0, 12, 16, temp.data(), nullptr};
    p.SmoothStepBlend(t, 1, std::log2(1.5f));
    EXPECT_EQ(get(plane, r), want);
}

TEST_F(GridSmoothTest, SubtractSmoothedAddsTheInversePass)
{
    const OktRect r{4, 4, 24, 30};
    const Floats input = random_floats(20 * 26);
    ScopedGrid plane, scratch, copy;
    make(plane, 0.0f);
    make(scratch, 0.0f);
    make(copy, 0.0f);
    put(plane, r, input);
    GridSmoother s;
    s.Clear();
    ASSERT_TRUE(s.SubtractSmoothed(&plane.grid, &scratch.grid, &copy.grid, r, 5.0f, 0.75f, nullptr));
    s.Free();
    const Floats smoothed = plane_smoothed(input, r, 5.0f);
    Floats want(input.size());
    // Smoothed values above 0.5 darken and those below brighten: input 0.8 with smoothed 0.9 gives
    // -0.4 x 0.75 + 0.8 = 0.5. Nothing is clamped, so results may leave 0 to 1. The operations
    // keep this order because the comparison is exact.
    for (size_t i = 0; i < input.size(); ++i)
        want[i] = (0.5f - smoothed[i]) * 0.75f + input[i];
    EXPECT_EQ(get(plane, r), want);
}

TEST_F(GridSmoothTest, ProgressCoversEachPassInTurn)
{
    // Static storage lets the lambda use the vector without a capture, and only a lambda without
    // captures converts to a plain function pointer. It outlives the test, hence the clear.
    static std::vector<float> reported;
    reported.clear();
    ScopedGrid plane, scratch;
    make(plane, 0.0f);
    make(scratch, 0.0f);
    GridSmoother s;
    s.Clear();
    // Radius 2 on 4 x 4: one full pass and the blend, 8 lines each.
    ASSERT_TRUE(
        smooth_grid_to_radius(s, &plane.grid, &scratch.grid, {0, 0, 4, 4}, 2.0f, [](float x) -> uint8_t {
            reported.push_back(x);
            return 0;
        }));
    s.Free();
    // Two passes of 4 columns and 4 rows make 16 reports. Report i is i / 16, the share done
    // before that line, so the second pass starts at 8 / 16 and the last report is 15 / 16, not 1.
    ASSERT_EQ(reported.size(), 16u);
    EXPECT_EQ(reported.front(), 0.0f);
    EXPECT_EQ(reported[8], 0.5f);
    EXPECT_FLOAT_EQ(reported.back(), 0.5f + 7.0f / 16);
}

TEST_F(GridSmoothTest, EdgeResponseOfAConstantPlaneIsOne)
{
    ScopedGrid plane;
    make(plane, 0.3f);
    ASSERT_TRUE(grid_edge_response(&plane.grid, {1, 1, 6, 9}, 2.5f, nullptr));
    // On a constant plane the kernel's weights cancel, whatever the scale, and the offset of 1 is
    // left.
    EXPECT_EQ(get(plane, {1, 1, 6, 9}), Floats(5 * 8, 1.0f));
    EXPECT_EQ(get(plane, {0, 0, 1, 9}), Floats(9, 0.3f));
}

TEST_F(GridSmoothTest, EdgeResponseOfASpot)
{
    ScopedGrid plane;
    make(plane, 0.0f);
    // The spot is the middle cell of the 3 x 3 rectangle, so each other cell has it as a neighbour
    // exactly once. Side and diagonal neighbours expect the same 0.875, so they weigh the same.
    put(plane, {1, 1, 2, 2}, {0.5f});
    ASSERT_TRUE(grid_edge_response(&plane.grid, {0, 0, 3, 3}, 0.25f, nullptr));
    // Centre: 0.25 x 4 = 1 -> 1; a neighbour: 0.25 x -0.5 -> -0.125 + 1.
    EXPECT_EQ(get(plane, {0, 0, 3, 3}),
              (Floats{0.875f, 0.875f, 0.875f, 0.875f, 1.0f, 0.875f, 0.875f, 0.875f, 0.875f}));
}

TEST_F(GridSmoothTest, NeighbourThresholdNeedsEveryNeighbour)
{
    ScopedGrid plane;
    make(plane, 0.0f);
    const OktRect r{0, 0, 3, 4};
    // Three rows of four: the 0.2 ends the middle row and touches all of columns 2 and 3. The 0.8
    // in column 1 passes and has no 0.2 beside it, so columns 0 and 1 reach 1.
    put(plane, r, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.8f, 0.9f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f});
    ASSERT_TRUE(grid_neighbour_threshold(&plane.grid, r, 0.7f, 0.5f, nullptr));
    // Cells next to the 0.2 keep their values; the rest (edges see
    // themselves as outer neighbours) reach 1; 0.2 fails c > a.
    EXPECT_EQ(get(plane, r),
              (Floats{1.0f, 1.0f, 0.9f, 0.9f, 1.0f, 1.0f, 0.9f, 0.2f, 1.0f, 1.0f, 0.9f, 0.9f}));
}

} // namespace
