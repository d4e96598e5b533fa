// Widening: the offset of every vertex, merged short edges, vanishing
// contracts, loops cut from self-crossing outlines, and the border
// operation's two paths.
#include "shapes/paths/path_widen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shapes/paths/path_record.h"
#include "shapes/paths/path_self_intersections.h"
#include "tests/shapes/paths/path_test_support.h"

namespace path_widen_test {
namespace {

using path_test::fx;
using path_test::PathList;

// A square oriented as the commands orient before widening.
PathRecord* oriented_square(double x0, double y0, double x1, double y1)
{
    PathRecord* path = path_test::square(x0, y0, x1, y1);
    // Widening moves a vertex to a fixed side of its edges, so the direction in which the outline
    // runs decides whether a positive distance grows or shrinks it. Tests that skip this step
    // could see the sign reversed.
    orient_path_tree(path, 0);
    return path;
}

TEST(WidenFrisket, ZeroChangesNothing)
{
    PathRecord* path = oriented_square(2, 2, 12, 12);
    // Copied out because widening works on the path itself.
    const auto before = path_test::points_of(path);
    ASSERT_EQ(widen_frisket(path, 0), 0);
    EXPECT_EQ(path->point_count, 4);
    // The polygon is kept; only the curve form was fitted to it.
    for (const FixedPoint& p : before) {
        // Old vertices are looked up anywhere in the new outline, within one unit of 1/65536
        // pixel, so the test doesn't depend on which vertex comes first.
        bool found = false;
        for (const FixedPoint& q : path_test::points_of(path))
            found = found || (std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1);
        EXPECT_TRUE(found) << p.x << "," << p.y;
    }
    free_path(path);
}

// Sides at 10 and 20 move out by 3 to 7 and 23. Still having four vertices means that the corners
// were mitred, with no bevel or arc points added.
TEST(WidenFrisket, ASquareGrowsByTheDistanceOnEverySide)
{
    PathRecord* path = oriented_square(10, 10, 20, 20);
    ASSERT_EQ(widen_frisket(path, fx(3)), 0);
    compute_path_bounds(path);
    EXPECT_NEAR(path->bounds.left, fx(7), 4);
    EXPECT_NEAR(path->bounds.top, fx(7), 4);
    EXPECT_NEAR(path->bounds.right, fx(23), 4);
    EXPECT_NEAR(path->bounds.bottom, fx(23), 4);
    EXPECT_EQ(path->point_count, 4);
    free_path(path);
}

TEST(WidenFrisket, VertexOffsets)
{
    // Previous, current and next vertex, then the expected place at distance 2. Rightward travel
    // has direction (1, 0), so the offset is (0, -2), which is up on the screen: (15, 10) goes to
    // (15, 8). Downward travel has (0, 1) and moves right by 2. At the corner both offsets apply,
    // taking (20, 10) to (22, 8).
    struct Case {
        FixedPoint p, c, n, expected;
    } cases[] = {
        // Straight on: C + d (u2.y, -u2.x), no division.
        {{fx(10), fx(10)}, {fx(15), fx(10)}, {fx(20), fx(10)}, {fx(15), fx(8)}},
        {{fx(15), fx(0)}, {fx(15), fx(5)}, {fx(15), fx(9)}, {fx(17), fx(5)}},
        // A right-angle corner: the mitre point.
        {{fx(10), fx(10)}, {fx(20), fx(10)}, {fx(20), fx(20)}, {fx(22), fx(8)}},
    };
    for (const Case& c : cases) {
        const FixedPoint got = offset_path_vertex(c.p, c.c, c.n, fx(2));
        EXPECT_NEAR(got.x, c.expected.x, 2) << c.c.x << "," << c.c.y;
        EXPECT_NEAR(got.y, c.expected.y, 2) << c.c.x << "," << c.c.y;
    }
    // The straight case is repeated without tolerance: as it needs no division, it must be exact
    // to the last bit.
    EXPECT_EQ(offset_path_vertex({fx(10), fx(10)}, {fx(15), fx(10)}, {fx(20), fx(10)}, fx(2)),
              (FixedPoint{fx(15), fx(8)}));
}

TEST(WidenFrisket, VerticesWithin256UnitsMerge)
{
    // The third and fourth vertices lie 200 and 100 units apart, a distance of about 224, which is
    // below 256, so one of them goes. The closing copy must then move down to index 4 and still
    // equal the first point.
    PathRecord* path =
        path_test::polygon({{0, 0}, {10, 0}, {10, 10}, {10 + 200.0 / 65536, 10 + 100.0 / 65536}, {0, 10}});
    drop_short_path_edges(path);
    EXPECT_EQ(path->point_count, 4);
    EXPECT_EQ(path_points(path)[4], path_points(path)[0]);
    free_path(path);
}

TEST(WidenFrisket, AVanishingContractAnswersMinusTwo)
{
    // Moving each side of a 4-pixel square in by 5 takes the sides past one another, so no outline
    // is left. The path remains the caller's to free after the -2.
    PathRecord* path = oriented_square(0, 0, 4, 4);
    EXPECT_EQ(widen_frisket(path, -fx(5)), -2);
    free_path(path);
}

TEST(WidenFrisket, AVanishingHoleLeavesItsParent)
{
    PathRecord* path = oriented_square(0, 0, 40, 40);
    PathRecord* hole = path_test::square(10, 10, 12, 12);
    path_test::add_child(path, hole);
    // The hole was added after the first orientation, so the tree is oriented again to make it run
    // against its parent. Growing the parent by 3 then closes the hole in by 3 from each side,
    // more than its 2-pixel width allows. It is dropped from the child list, and the call still
    // answers 0 because the outer path survives.
    orient_path_tree(path, 0);
    EXPECT_EQ(widen_frisket(path, fx(3)), 0);
    EXPECT_TRUE(list_is_empty(&path->children));
    free_path(path);
}

TEST(RemovePathSelfIntersections, CutsTheShorterLoop)
{
    // A bow tie whose right lobe is small: crossing at (10, 5).
    PathRecord* path = path_test::polygon({{0, 0}, {12, 7.4}, {12, 2.6}, {0, 10}});
    int i = 0, j = 0;
    FixedPoint x;
    double f = 0, q = 0;
    // Edges are numbered by their starting vertex. Edge 0 runs from (0, 0) to (12, 7.4) and edge 2
    // from (12, 2.6) to (0, 10), and these two cross.
    ASSERT_TRUE(find_first_self_crossing(path_points(path), path->point_count, &i, &j, &x, &f, &q));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);
    remove_path_self_intersections(path);
    // The two right-hand corners are replaced by the crossing point at index 1, which leaves the
    // two left-hand corners at 0 and 2.
    EXPECT_EQ(path->point_count, 3);
    EXPECT_EQ(path_points(path)[0], (FixedPoint{0, 0}));
    EXPECT_EQ(path_points(path)[2], (FixedPoint{0, fx(10)}));
    EXPECT_FALSE(find_first_self_crossing(path_points(path), path->point_count, &i, &j, &x, &f, &q));
    free_path(path);
}

TEST(RemovePathSelfIntersections, KeepsTheInnerLoopWhenItIsLonger)
{
    // The loop from edge 0 to edge 2 (the big one) is the inner loop.
    PathRecord* path = path_test::polygon({{0, 5}, {20, 0}, {20, 10}, {0, 4.9}, {-0.2, 5}});
    remove_path_self_intersections(path);
    compute_path_bounds(path);
    // Vertices 1 and 2, at x = 20, lie between the crossing edges 0 and 2. Had that stretch been
    // cut as a matter of course, only a sliver near x = 0 would be left, so the right bound tells
    // which loop was kept.
    EXPECT_EQ(path->bounds.right, fx(20));
    int i = 0, j = 0;
    FixedPoint x;
    double f = 0, q = 0;
    EXPECT_FALSE(find_first_self_crossing(path_points(path), path->point_count, &i, &j, &x, &f, &q));
    free_path(path);
}

TEST(ApplyOutlineOperation, BorderMakesTwoPathsAndContractReplaces)
{
    // The operation takes its distances from these globals, so their values are saved here and put
    // back at the end for other tests in the same process.
    const int32_t saved_border = border_width, saved_contract = contract_width;
    border_width = fx(2);
    contract_width = fx(1);
    PathList list;
    list.add(path_test::square(10, 10, 20, 20, kPathActive | kPathSelected));
    apply_outline_operation(&list.head, false, kOutlineBorder);
    ASSERT_EQ(list.count(), 2);
    // The first path is the square grown by 2, its left side going from 10 to 8; the second is
    // marked inverted.
    EXPECT_FALSE(list.at(0)->flags & kPathInverted);
    EXPECT_TRUE(list.at(1)->flags & kPathInverted);
    EXPECT_EQ(list.at(0)->bounds.left, fx(8));
    EXPECT_FALSE(list.at(0)->flags & kPathControlPoints) << "flattened again";

    PathList contracted;
    contracted.add(path_test::square(10, 10, 20, 20, kPathActive | kPathSelected));
    // This square is only 2 pixels wide and would vanish if contracted by 1. It isn't selected, so
    // it must keep its place and its left side at 30.
    contracted.add(path_test::square(30, 30, 32, 32, kPathActive));
    apply_outline_operation(&contracted.head, false, kOutlineContract);
    ASSERT_EQ(contracted.count(), 2);
    EXPECT_EQ(contracted.at(0)->bounds.left, fx(11));
    EXPECT_EQ(contracted.at(1)->bounds.left, fx(30)) << "an unselected path stays";
    border_width = saved_border;
    contract_width = saved_contract;
}

} // namespace
} // namespace path_widen_test
