// Combining two paths: the areas and the covered points of every kind for
// overlapping, disjoint, touching, edge-sharing and holed pairs, crossings
// at vertices, the orientation of the results, the inputs coming back as
// they were, the refusals and a shortage of memory; then the active-path
// forms that add and subtract.
#include "shapes/paths/path_combine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "shapes/paths/path_record.h"
#include "tests/shapes/paths/path_test_support.h"

namespace path_combine_test {
namespace {

using path_test::PathList;

// Computes the shoelace sum over consecutive points. Reading p[i + 1] at the last i needs the
// closing point stored after the counted ones, which repeats the first. The casts to double come
// before the products, since two 16.16 values multiplied would overflow 32 bits. The absolute
// value makes the result the same for either orientation.
double outline_area(const PathRecord* path)
{
    const FixedPoint* p = path_points(path);
    double sum = 0;
    for (int i = 0; p && i < path->point_count; ++i)
        sum += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
    // Each product carries the 16.16 scale twice, hence two divisions by 65536. A 4 by 4 square
    // sums to 32 in picture units and halves to 16.
    return std::fabs(sum) / 2.0 / 65536.0 / 65536.0;
}

// The area a path covers: its outline less what its holes cover.
double covered_area(const PathRecord* path)
{
    // The recursion alternates the sign by depth: a hole is subtracted, and an island inside it is
    // subtracted from the hole, so it counts again. A 10 by 10 square with a 4 by 4 hole gives 100
    // - 16 = 84.
    double area = outline_area(path);
    for (const CircularList* c = path->children.next; c != &path->children; c = c->next)
        area -= covered_area(as_path(c));
    return area;
}

// Adds the top-level paths separately, so two results covering the same ground would be counted
// twice and fail the area check.
double list_area(PathList& list)
{
    double area = 0;
    for (int i = 0; i < list.count(); ++i)
        area += covered_area(list.at(i));
    return area;
}

// Treats the list as a union: one path covering the point is enough, and an empty list covers
// nothing.
bool list_contains(PathList& list, FixedPoint p)
{
    for (int i = 0; i < list.count(); ++i)
        if (path_contains_point(p, list.at(i)))
            return true;
    return false;
}

// The expected answer for one point, worked out without the combining code: 0 is the intersection,
// 1 the second less the first, 2 the first less the second, and anything else the union. The
// callers here pass 0 to 3.
bool kind_covers(int kind, bool in_first, bool in_second)
{
    switch (kind) {
    case 0:
        return in_first && in_second;
    case 1:
        return in_second && !in_first;
    case 2:
        return in_first && !in_second;
    default:
        return in_first || in_second;
    }
}

// Every path 0 outside, its holes 1, their islands 0 again.
void expect_oriented(PathRecord* path, int16_t wanted)
{
    EXPECT_EQ(path_orientation(path), wanted);
    for (CircularList* c = path->children.next; c != &path->children; c = c->next)
        expect_oriented(as_path(c), int16_t(1 - wanted));
}

// The hole is hung under the outer path and goes with it, so callers keep and free just the
// returned pointer.
PathRecord* holed(PathRecord* outer, PathRecord* hole)
{
    path_test::add_child(outer, hole);
    return outer;
}

constexpr double kAny = -1; // an area the sampled points alone check

// The paths are given as functions because the test builds a fresh pair for each kind and frees it
// afterwards.
struct PairCase {
    const char* name;
    std::function<PathRecord*()> first, second;
    // Kinds 0, 1 and 2 split the union into three separate parts, so the first three areas must
    // add up to the fourth: 4 + 12 + 12 = 28 for the overlapping squares. A new row should keep to
    // this unless it uses kAny.
    double areas[4]; // by kind
    // Kinds whose outlines cross (bit k for kind k). Where outlines only run
    // along each other, the kinds that reverse the second path see them cross.
    int crossing_kinds;
};

// A crossing_kinds of 0xF expects crossings for all four kinds, 0 for none, and 0x3 for kinds 0
// and 1 alone.
const PairCase kPairs[] = {
    {"overlapping squares",
     [] { return path_test::square(0, 0, 4, 4); },
     [] { return path_test::square(2, 2, 6, 6); },
     {4, 12, 12, 28},
     0xF},
    {"the second given the other way round",
     [] { return path_test::square(0, 0, 4, 4); },
     [] {
         // The same corners as the square in the row above, listed in the opposite direction. The
         // areas are the same too, so the result must not depend on the orientation the inputs
         // arrive with.
         return path_test::polygon({{2, 2}, {2, 6}, {6, 6}, {6, 2}});
     },
     {4, 12, 12, 28},
     0xF},
    {"a zigzag across a bar",
     [] {
         // Each long side of the bar, at y = 1 and y = 2, cuts the six slanted edges and the two
         // upright ones at x = 0 and x = 6. That makes 16 crossings to link in the right order,
         // and pieces that fall apart into several outlines.
         return path_test::polygon({{0, 0}, {1, 4}, {2, 0}, {3, 4}, {4, 0}, {5, 4}, {6, 0}, {6, 5}, {0, 5}});
     },
     [] { return path_test::square(-1, 1, 7, 2); },
     {kAny, kAny, kAny, kAny},
     0xF},
    {"disjoint squares",
     [] { return path_test::square(0, 0, 4, 4); },
     [] { return path_test::square(6, 0, 9, 3); },
     {0, 9, 16, 25},
     0},
    {"one inside the other",
     [] { return path_test::square(0, 0, 10, 10); },
     [] { return path_test::square(2, 2, 4, 4); },
     {4, 0, 96, 100},
     0},
    {"touching at a vertex",
     [] { return path_test::square(0, 0, 2, 2); },
     [] { return path_test::square(2, 2, 4, 4); },
     {0, 4, 4, 8},
     0},
    {"sharing an edge",
     [] { return path_test::square(0, 0, 2, 2); },
     [] { return path_test::square(2, 0, 4, 2); },
     {0, 4, 4, 8},
     0x3},
    {"overlapping along two edges",
     [] { return path_test::square(0, 0, 4, 4); },
     [] { return path_test::square(2, 0, 6, 4); },
     {8, 8, 8, 24},
     0xF},
    {"the same square",
     [] { return path_test::square(0, 0, 4, 4); },
     [] { return path_test::square(0, 0, 4, 4); },
     {16, 0, 0, 16},
     0},
    {"a diamond with its corners on the square's corners",
     [] { return path_test::square(0, 0, 4, 4); },
     [] {
         // The corners (4, 0) and (4, 4) coincide with corners of the square, so the outlines meet
         // at vertices of both paths. The diamond has area 8 and the line x = 4 halves it: 4
         // inside the square, 4 outside.
         return path_test::polygon({{2, 2}, {4, 0}, {6, 2}, {4, 4}});
     },
     {4, 4, 12, 20},
     0xF},
    {"an edge through the square's corner",
     [] { return path_test::square(0, 0, 4, 4); },
     [] {
         // The edges from (2, 2) to (6, -2) and from (6, 6) back to (2, 2) run through the
         // square's corners (4, 0) and (4, 4), which are vertices of one path only. The triangle's
         // area is 8 * 4 / 2 = 16, of which 4 lies inside the square.
         return path_test::polygon({{2, 2}, {6, -2}, {6, 6}});
     },
     {4, 12, 12, 28},
     0xF},
    {"a bar across a path and its hole",
     [] { return holed(path_test::square(0, 0, 10, 10), path_test::square(3, 3, 7, 7)); },
     [] { return path_test::square(5, 4, 15, 6); },
     {6, 14, 78, 98},
     0xF},
    {"a hole the other path misses",
     [] { return holed(path_test::square(0, 0, 10, 10), path_test::square(2, 2, 4, 4)); },
     [] { return path_test::square(8, 8, 12, 12); },
     {4, 12, 92, 108},
     0xF},
    {"a path inside the other's hole",
     [] { return holed(path_test::square(0, 0, 10, 10), path_test::square(2, 2, 8, 8)); },
     [] { return path_test::square(4, 4, 6, 6); },
     {0, 4, 64, 68},
     0},
};

// Runs each row under each kind and checks the result three ways: by area, by sampled points
// against kind_covers, and by the orientation of the outlines. It then checks that the inputs were
// restored.
TEST(CombineTwoPaths, EveryKindCoversWhatItsRuleSays)
{
    for (const PairCase& c : kPairs)
        for (int16_t kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
            PathRecord* first = c.first();
            PathRecord* second = c.second();
            // Copied before the call, so that the expected answers and the final comparison rest
            // on the paths as they were built and not on what the call left in them.
            PathRecord* first_copy = duplicate_path(first);
            PathRecord* second_copy = duplicate_path(second);
            PathList results;
            bool touched = false;
            ASSERT_TRUE(combine_two_paths(kind, first, second, &results.head, &touched));
            // Bit k answers for kind k: with 0x3, kind 1 shifts down to 1 and expects touched,
            // while kind 2 shifts down to 0 and expects it unset.
            EXPECT_EQ(touched, ((c.crossing_kinds >> kind) & 1) != 0);
            if (c.areas[kind] != kAny) {
                EXPECT_NEAR(list_area(results), c.areas[kind], 1e-6);
            }
            // The starting offsets keep samples off the outlines: y ends in .29 or .79 and x in
            // .37 or .87 for positive values, while the table's vertices are whole numbers.
            // Neither an axis-parallel nor a 45 degree edge can pass through a sample, so the
            // expected answer is never a matter of rounding. The range reaches past the largest
            // coordinate, 15.
            for (double y = -2.71; y < 16; y += 0.5)
                for (double x = -2.63; x < 16; x += 0.5) {
                    const FixedPoint p{path_test::fx(x), path_test::fx(y)};
                    const bool expected = kind_covers(kind, path_contains_point(p, first_copy),
                                                      path_contains_point(p, second_copy));
                    // An assertion that stops at the first wrong sample; one misplaced outline
                    // would otherwise report hundreds of points.
                    ASSERT_EQ(list_contains(results, p), expected) << x << "," << y;
                }
            for (int i = 0; i < results.count(); ++i) {
                // An outer path must come out with orientation 0 whatever direction the inputs
                // had, and the helper follows its children down with the value flipped at each
                // level.
                expect_oriented(results.at(i), 0);
                EXPECT_TRUE(list_is_empty(&results.at(i)->crossings));
            }
            // The inputs come back point for point, busy marks and crossings gone.
            EXPECT_EQ(path_test::points_of(first), path_test::points_of(first_copy));
            EXPECT_EQ(path_test::points_of(second), path_test::points_of(second_copy));
            EXPECT_EQ(first->flags & kPathBusy, 0);
            EXPECT_TRUE(list_is_empty(&first->crossings));
            EXPECT_TRUE(list_is_empty(&second->crossings));
            for (PathRecord* path : {first, second, first_copy, second_copy})
                free_path(path);
        }
}

// Looks at the actual vertices where the table test looks at areas: the outline must go through
// (2, 2), the crossing (4, 2), (4, 4) and the crossing (2, 4), with no extra points left where the
// paths were split.
TEST(CombineTwoPaths, AnOverlapTracesOneOutlineThroughBothCrossings)
{
    PathRecord* first = path_test::square(0, 0, 4, 4);
    PathRecord* second = path_test::square(2, 2, 6, 6);
    PathList results;
    bool touched = false;
    ASSERT_TRUE(combine_two_paths(0, first, second, &results.head, &touched));
    ASSERT_EQ(results.count(), 1);
    std::vector<FixedPoint> points = path_test::points_of(results.first());
    // Four corners and the closing point that repeats the first.
    ASSERT_EQ(points.size(), 5u);
    for (const FixedPoint& p : points) {
        EXPECT_TRUE(p.x == path_test::fx(2) || p.x == path_test::fx(4));
        EXPECT_TRUE(p.y == path_test::fx(2) || p.y == path_test::fx(4));
    }
    // The bounds must already be filled in on the result, since nothing here computes them after
    // the call.
    EXPECT_EQ(results.first()->bounds.left, path_test::fx(2));
    EXPECT_EQ(results.first()->bounds.bottom, path_test::fx(4));
    free_path(first);
    free_path(second);
}

TEST(CombineTwoPaths, CrossingsOffTheGridRoundToTheNearestSixteenth)
{
    // Edges (0, 0)-(3, 1) and (1, 1)-(1, -1) cross at (1, 1/3).
    PathRecord* first = path_test::polygon({{0, 0}, {3, 1}, {0, 2}});
    // The closing edge of this triangle runs along x = 1 from (1, 3) to (1, -1) and meets the
    // first path's edge y = x / 3 at a height that 16.16 cannot hold exactly.
    PathRecord* second = path_test::polygon({{1, -1}, {5, 0}, {1, 3}});
    PathList results;
    bool touched = false;
    ASSERT_TRUE(combine_two_paths(0, first, second, &results.head, &touched));
    ASSERT_EQ(results.count(), 1);
    bool found = false;
    // One third of 65536 is 21845.33, so the nearest 16.16 value is 21845, or 0x5555. The
    // comparison is exact: a crossing one unit off fails.
    for (const FixedPoint& p : path_test::points_of(results.first()))
        found |= p.x == 0x10000 && p.y == 0x5555;
    EXPECT_TRUE(found);
    free_path(first);
    free_path(second);
}

// Each refusal is provoked alone: kind 3 is valid, so the first call can fail only because of the
// group, and the second call passes two plain squares with a kind one past the last.
TEST(CombineTwoPaths, RefusesGroupsAndKindsOutOfRange)
{
    PathRecord* square = path_test::square(0, 0, 4, 4);
    PathRecord* group = new_path_record();
    group->group = 1;
    path_test::add_child(group, path_test::square(2, 2, 6, 6));
    PathList results;
    // Starts as true so that the check after the refusal shows the call itself cleared it.
    bool touched = true;
    EXPECT_FALSE(combine_two_paths(3, square, group, &results.head, &touched));
    EXPECT_FALSE(touched);
    EXPECT_FALSE(combine_two_paths(4, square, square, &results.head, &touched));
    EXPECT_EQ(results.count(), 0);
    free_path(square);
    free_path(group);
}

// Unlike the refusals, the arguments here are valid and the failure comes from inside the work,
// when memory runs out.
TEST(CombineTwoPaths, AShortageLeavesNothingAndTheInputsUnchanged)
{
    PathRecord* first = path_test::square(0, 0, 4, 4);
    PathRecord* second = path_test::square(2, 2, 6, 6);
    const std::vector<FixedPoint> before = path_test::points_of(second);
    PathList results;
    bool touched = true;
    // The budget is counted from what is already in use, leaving 1000 bytes for the call whatever
    // earlier tests still hold.
    OktSetMemoryBudget(OktLiveBytes() + 1000);
    const bool ok = combine_two_paths(1, first, second, &results.head, &touched);
    // Lifted straight after the call, before the checks, whose vectors and messages should not
    // depend on the tight budget.
    OktSetMemoryBudget(0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(touched);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(path_test::points_of(second), before);
    EXPECT_TRUE(list_is_empty(&first->crossings));
    EXPECT_TRUE(list_is_empty(&second->crossings));
    free_path(first);
    free_path(second);
}

// Moves the point of failure through the whole operation: 274 runs, each with 150 bytes more to
// spare than the last. The zigzag is used because its many crossings call for many allocations,
// and each of them has to be undone properly when a later one fails.
TEST(CombineTwoPaths, RunningShortPartWayLeavesNothingBehind)
{
    // Budgets from none to plenty: each run either completes or leaves no
    // result, no crossing and the inputs as they were.
    PathRecord* first =
        path_test::polygon({{0, 0}, {1, 4}, {2, 0}, {3, 4}, {4, 0}, {5, 4}, {6, 0}, {6, 5}, {0, 5}});
    // The same two inputs serve for all the runs, so damage left by one failure would also show up
    // in the runs after it.
    PathRecord* second = path_test::square(-1, 1, 7, 2);
    const std::vector<FixedPoint> before = path_test::points_of(first);
    int completed = 0;
    for (int64_t spare = 29000; spare < 70000; spare += 150) {
        PathList results;
        bool touched = false;
        // Taken anew in each round, because the live byte count is the base that the spare amount
        // is added to.
        OktSetMemoryBudget(OktLiveBytes() + spare);
        const bool ok = combine_two_paths(3, first, second, &results.head, &touched);
        OktSetMemoryBudget(0);
        completed += ok;
        if (!ok) {
            EXPECT_EQ(results.count(), 0);
        }
        EXPECT_EQ(path_test::points_of(first), before);
        EXPECT_TRUE(list_is_empty(&first->crossings));
        EXPECT_TRUE(list_is_empty(&second->crossings));
    }
    // At least one run has to succeed, or the sweep would have stopped short of the budget the
    // operation needs and shown nothing about its later steps. If the code comes to need more
    // memory, the upper limit has to grow.
    EXPECT_GT(completed, 0);
    free_path(first);
    free_path(second);
}

TEST(CombineActivePaths, AddingUnitesTheTouchedPathsAndKeepsTheOthers)
{
    PathList list;
    list.add(path_test::square(0, 0, 2, 2));
    list.add(path_test::square(4, 0, 6, 2));
    list.add(path_test::square(20, 20, 22, 22));            // not touched: kept as it is
    list.add(path_test::square(0, 0, 30, 30, uint16_t(0))); // not active: left out
    // A bar of area 4 that overlaps each of the two lower squares by 1 and bridges the gap between
    // them. Its flags are 0, so it is not active itself.
    PathRecord* other = path_test::square(1, 0.5, 5, 1.5, 0);
    PathList results;
    // Kind 1 adds in this form, whereas combine_two_paths takes 1 as the second path less the
    // first and unites with 3.
    ASSERT_TRUE(combine_active_paths(&list.head, other, 1, &results.head));
    ASSERT_EQ(results.count(), 2);
    // The two squares and the bar unite to 4 + 4 + 4 - 2 = 10, and the far square brings 4 more,
    // 14 in all. The inactive 30 by 30 square would raise this to hundreds if it were taken in.
    EXPECT_NEAR(list_area(results), 4 + 4 + 4 - 2 + 4, 1e-6);
    // The united outline must be active although the added path was not.
    for (int i = 0; i < results.count(); ++i)
        EXPECT_NE(results.at(i)->flags & kPathActive, 0);
    EXPECT_TRUE(list_contains(results, FixedPoint{path_test::fx(3), path_test::fx(1)}));
    // This point lies between the squares but off the bar. The inactive square covers it, so the
    // check also shows that path was left out.
    EXPECT_FALSE(list_contains(results, FixedPoint{path_test::fx(3), path_test::fx(0.2)}));
    // The source list keeps its four paths; the results are separate records.
    EXPECT_EQ(list.count(), 4);
    free_path(other);
}

TEST(CombineActivePaths, SubtractingCutsTheOtherOutOfEveryActivePath)
{
    PathList list;
    list.add(path_test::square(0, 0, 4, 4));
    list.add(path_test::square(0, 10, 10, 20)); // the other inside: it becomes a hole
    PathRecord* other = path_test::square(2, 2, 6, 6, 0);
    PathRecord* inner = path_test::square(2, 12, 4, 14, 0);
    PathList results;
    ASSERT_TRUE(combine_active_paths(&list.head, other, 2, &results.head));
    // The other path takes a 2 by 2 corner from the first square, 16 - 4 = 12, and misses the
    // second, which keeps its 100.
    EXPECT_NEAR(list_area(results), 12 + 100, 1e-6);
    PathList cut;
    ASSERT_TRUE(combine_active_paths(&list.head, inner, 2, &cut.head));
    // The inner square misses the first path, 16, and lies wholly within the second, 100 - 4 = 96.
    // The source list still gives full areas here, so the earlier subtraction did not alter it.
    EXPECT_NEAR(list_area(cut), 16 + 96, 1e-6);
    EXPECT_FALSE(list_contains(cut, FixedPoint{path_test::fx(3), path_test::fx(13)}));
    // Kind 3 is valid for combine_two_paths but not for the active-path form.
    EXPECT_FALSE(combine_active_paths(&list.head, other, 3, &cut.head));
    free_path(other);
    free_path(inner);
}

TEST(CombineActivePaths, AFailedPairLeavesTheResultListEmpty)
{
    PathList list;
    list.add(path_test::square(0, 0, 4, 4));
    PathRecord* group = new_path_record();
    group->group = 1;
    path_test::add_child(group, path_test::square(2, 2, 6, 6));
    PathList results;
    // Put in beforehand so that an empty list afterwards proves the failing call cleared it, and
    // did not merely add nothing.
    results.add(path_test::square(50, 50, 51, 51));
    EXPECT_FALSE(combine_active_paths(&list.head, group, 2, &results.head));
    EXPECT_EQ(results.count(), 0);
    free_path(group);
}

} // namespace
} // namespace path_combine_test

namespace path_combine_test {
namespace {

// Star-shaped outlines on a coarse grid, so that vertices land on each
// other's edges and edges run along each other often; every third first
// path has a hole.
PathRecord* grid_star(uint32_t* seed, double cx, double cy, double least = 2, int spread = 5)
{
    // A linear congruential generator with its state held by the caller, so each run of the test
    // sees the same shapes. The unsigned arithmetic wraps by definition, and the high bits are
    // taken because the low bits of such a generator repeat after short periods.
    const auto next = [seed] {
        *seed = *seed * 1103515245u + 12345u;
        return (*seed >> 16) & 0x7FFF;
    };
    std::vector<std::pair<double, double>> points;
    // Between 4 and 8 vertices, at equal angles round the centre.
    const int n = 4 + int(next() % 5);
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * M_PI * k / n;
        // Whole radii from least to least + spread - 1, so 2 to 6 with the defaults.
        const double radius = least + double(next() % uint32_t(spread));
        points.push_back(
            {std::round(cx + radius * std::cos(angle)), std::round(cy + radius * std::sin(angle))});
    }
    PathRecord* path = new_path_record();
    // Eight bytes for each point, with one more for the closing point that point_count leaves out.
    path->points = OktNewHandle(int32_t(points.size() + 1) * 8);
    auto* p = reinterpret_cast<FixedPoint*>(*path->points);
    for (size_t i = 0; i < points.size(); ++i)
        p[i] = FixedPoint{path_test::fx(points[i].first), path_test::fx(points[i].second)};
    p[points.size()] = p[0];
    path->point_count = int16_t(points.size());
    path->flags = kPathActive;
    // Must come after the points and their count are in place, since the bounds are derived from
    // them.
    compute_path_bounds(path);
    return path;
}

// Whether the point lies within two 16.16 units of an outline of the path or
// its holes, where the crossings' rounding may put it on either side.
bool on_an_outline(FixedPoint q, const PathRecord* path)
{
    const FixedPoint* p = path_points(path);
    for (int i = 0; p && i < path->point_count; ++i) {
        const double ax = p[i].x, ay = p[i].y, bx = p[i + 1].x, by = p[i + 1].y;
        const double length = std::hypot(bx - ax, by - ay);
        // The cross product is the distance from the edge's line times the edge's length, so it is
        // compared with 2 * length and no division is needed. An edge of zero length gives 0 <= 0
        // and leaves the decision to the box test.
        const double off = std::fabs((bx - ax) * (q.y - ay) - (by - ay) * (q.x - ax));
        // The distance is to the endless line through the edge; the box widened by two units
        // limits the match to the edge itself.
        if (off <= 2 * length && std::min(ax, bx) - 2 <= q.x && q.x <= std::max(ax, bx) + 2 &&
            std::min(ay, by) - 2 <= q.y && q.y <= std::max(ay, by) + 2)
            return true;
    }
    for (const CircularList* c = path->children.next; c != &path->children; c = c->next)
        if (on_an_outline(q, as_path(c)))
            return true;
    return false;
}

// Checks random shapes against the same rule as the table, counting wrong samples so that a bad
// round gives one message for each kind.
TEST(CombineTwoPaths, GridStarsCoverWhatTheRuleSays)
{
    uint32_t seed = 7;
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Every third round uses radii 5 to 7 for the outer star and 1 to 3 for the hole, which
        // keeps the hole inside; the other rounds use 2 to 6.
        PathRecord* first = grid_star(&seed, 8, 8, round % 3 == 0 ? 5 : 2, round % 3 == 0 ? 3 : 5);
        if (round % 3 == 0)
            path_test::add_child(first, grid_star(&seed, 8, 8, 1, 3)); // a hole within it
        // Moves the second star's centre by -3 to 3 on each axis, so the pair overlaps in many
        // different ways. The offsets come from the seed as it stands before grid_star advances
        // it.
        PathRecord* second = grid_star(&seed, 8 + double(seed % 7) - 3, 8 + double((seed >> 8) % 7) - 3);
        // All four kinds run on the same two records, which also serve for the expected answers,
        // so each call has to give its inputs back intact.
        for (int16_t kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind));
            PathList results;
            bool touched = false;
            if (!combine_two_paths(kind, first, second, &results.head, &touched)) {
                ++refused;
                continue;
            }
            int wrong = 0;
            for (double y = -0.71; y < 17; y += 0.25)
                for (double x = -0.63; x < 17; x += 0.25) {
                    const FixedPoint p{path_test::fx(x), path_test::fx(y)};
                    if (on_an_outline(p, first) || on_an_outline(p, second))
                        continue; // either answer is right on an outline
                    const bool bad =
                        list_contains(results, p) !=
                        kind_covers(kind, path_contains_point(p, first), path_contains_point(p, second));
                    wrong += bad;
                }
            EXPECT_EQ(wrong, 0);
        }
        free_path(first);
        free_path(second);
    }
    EXPECT_EQ(refused, 0);
}

} // namespace
} // namespace path_combine_test
