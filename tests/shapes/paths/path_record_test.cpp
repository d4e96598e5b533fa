// Path records: orientation, the ray-crossing rule, the inside test with
// holes and islands, deep copies (and their failure), the list copies, the
// busy marks and the replay mapping.
#include "shapes/paths/path_record.h"

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "tests/shapes/paths/path_test_support.h"
#include "toolkit/fixed_mapping.h"

namespace path_record_test {
namespace {

using path_test::fx;
using path_test::PathList;

TEST(PathOrientation, ClockwiseIsZeroReversedIsOneEmptyIsOne)
{
    PathRecord* path = path_test::square(0, 0, 4, 4);
    EXPECT_EQ(path_orientation(path), 0);
    reverse_path_points(path);
    EXPECT_EQ(path_orientation(path), 1);
    // A record without points reports 1, the same as a reversed path, and contains nothing.
    PathRecord* empty = new_path_record();
    EXPECT_EQ(path_orientation(empty), 1);
    EXPECT_FALSE(path_contains_point(FixedPoint{0, 0}, empty));
    free_path(path);
    free_path(empty);
}

// The outer path is asked for 1, so its hole must end up at 0. Both squares start at 0, which
// means that the outer one has to be turned and the hole left as it is.
TEST(PathOrientation, OrientingATreeAlternatesItsHoles)
{
    PathRecord* outer = path_test::square(0, 0, 10, 10);
    path_test::add_child(outer, path_test::square(2, 2, 8, 8));
    EXPECT_EQ(orient_path_tree(outer, 1), 1);
    EXPECT_EQ(path_orientation(outer), 1);
    EXPECT_EQ(path_orientation(as_path(outer->children.next)), 0);
    free_path(outer);
}

// The ray runs towards larger x, so an edge counts when the point is to its left: 1 if it runs
// towards larger y, -1 if towards smaller. Of an edge's two ends only the one with larger y
// counts, so a ray through a vertex where the outline carries on in the same direction meets it
// once. For the last row, the edge is at x = 2 when y = 2, and the point at x = 1 is to its left.
TEST(EdgeCrossing, FollowsTheRayRule)
{
    struct Case {
        FixedPoint p, a, b;
        int expected;
    } cases[] = {
        {{0, fx(1)}, {fx(2), fx(1)}, {fx(5), fx(1)}, 0}, // horizontal edge
        {{0, fx(2)}, {fx(3), fx(4)}, {fx(3), 0}, -1},    // left of a downward-given edge: a below b
        {{0, fx(2)}, {fx(3), 0}, {fx(3), fx(4)}, 1},     // and upward
        {{0, 0}, {fx(3), fx(4)}, {fx(3), 0}, 0},         // level with the end of smaller y: no count
        {{0, fx(4)}, {fx(3), fx(4)}, {fx(3), 0}, -1},    // level with the end of larger y: counts
        {{fx(5), fx(2)}, {fx(3), 0}, {fx(3), fx(4)}, 0}, // right of the edge
        {{fx(3), fx(2)}, {0, 0}, {fx(4), fx(4)}, 0},     // right of a slanted edge
        {{fx(1), fx(2)}, {0, 0}, {fx(4), fx(4)}, 1},     // left of it
        {{fx(1), fx(2)}, {fx(4), 0}, {0, fx(4)}, 1},     // left of the other slant
    };
    for (const Case& c : cases)
        EXPECT_EQ(edge_crossing(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
}

TEST(PathContainsPoint, HolesIslandsExcludedAndWinding)
{
    // Three nested squares, 0 to 30, 5 to 25 and 10 to 20, so a point's answer changes at each
    // outline it lies within: one is inside, two is the hole, three is the island.
    PathRecord* outer = path_test::square(0, 0, 30, 30);
    PathRecord* hole = path_test::square(5, 5, 25, 25);
    path_test::add_child(hole, path_test::square(10, 10, 20, 20));
    path_test::add_child(outer, hole);
    EXPECT_TRUE(path_contains_point(FixedPoint{fx(2), fx(2)}, outer));
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(7), fx(7)}, outer)) << "inside the hole";
    EXPECT_TRUE(path_contains_point(FixedPoint{fx(15), fx(15)}, outer)) << "on the island";
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(40), fx(15)}, outer));
    // The flag that changes how the mask is filled makes no difference to the inside test with
    // holes.
    outer->flags |= kPathWinding;
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(7), fx(7)}, outer)) << "still even-odd";
    // Excluding the path turns the answer to false even at (2, 2), which was inside above.
    outer->flags |= kPathExcluded;
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(2), fx(2)}, outer));
    free_path(outer);
}

TEST(PathContainsPoint, GroupsAnswerByTheirMembersAndFindPathAtPointWantsActive)
{
    PathList list;
    PathRecord* group = new_path_record();
    group->group = 1;
    // The flags of 0 make this member inactive, while the second one keeps the default.
    path_test::add_child(group, path_test::square(0, 0, 4, 4, 0));
    PathRecord* member = path_test::square(10, 0, 14, 4);
    path_test::add_child(group, member);
    list.add(group);
    EXPECT_TRUE(path_contains_point(FixedPoint{fx(1), fx(1)}, group));
    const FixedPoint inactive{fx(1), fx(1)}, active{fx(11), fx(1)};
    // The group contains this point, as checked above, but the search passes over the inactive
    // member that holds it. For the active point below it returns the member and not the group.
    EXPECT_EQ(find_path_at_point(&inactive, &list.head), nullptr);
    EXPECT_EQ(find_path_at_point(&active, &list.head), member);
    EXPECT_TRUE(path_is_active(group));
}

TEST(DuplicatePath, DeepCopyWithoutTheBusyBit)
{
    PathRecord* outer = path_test::square(0, 0, 10, 10, kPathActive | kPathBusy | kPathCarried);
    path_test::add_child(outer, path_test::square(2, 2, 4, 4));
    outer->control_points = OktNewHandleClear(2 * kPathControlPointBytes);
    outer->control_count = 2;
    // Marks the second entry, so the check shows the whole array was copied and not just its first
    // record.
    path_control_points(outer)[1].anchor = FixedPoint{7, 9};
    // The first byte is the length, 4, and the characters follow it.
    set_path_name(outer, reinterpret_cast<const uint8_t*>("\x04"
                                                          "star"));
    PathRecord* copy = duplicate_path(outer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags, kPathActive | kPathCarried);
    // The copy must have a handle of its own, because both records are freed separately.
    EXPECT_NE(copy->points, outer->points);
    EXPECT_EQ(path_test::points_of(copy), path_test::points_of(outer));
    EXPECT_EQ(path_control_points(copy)[1].anchor, (FixedPoint{7, 9}));
    EXPECT_EQ(list_count(&copy->children), 1);
    EXPECT_EQ(copy->name[0], 4);
    free_path(copy);

    // Leaves a record with no points handle while point_count still says 4. The copy must not
    // trust that count: it comes out with 0 points and no handle.
    OktDisposeHandle(outer->points);
    outer->points = nullptr;
    copy = duplicate_path(outer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->point_count, 0);
    EXPECT_EQ(copy->points, nullptr);
    free_path(copy);
    free_path(outer);
}

TEST(DuplicatePath, AFailedCopyLeavesNothing)
{
    PathRecord* big = path_test::square(0, 0, 10, 10);
    // Grows the handle to 32001 points, 256008 bytes, so that a copy cannot fit into the 100000
    // bytes allowed below.
    OktSetHandleSize(big->points, 32001 * 8);
    big->point_count = 32000;
    const int64_t live = OktLiveBytes();
    OktSetMemoryBudget(live + 100'000);
    PathList source;
    source.add(big);
    PathList destination;
    // A path already in the destination, to show that a failed list copy empties it.
    destination.add(path_test::square(0, 0, 1, 1));
    EXPECT_EQ(duplicate_path(big), nullptr);
    EXPECT_FALSE(copy_path_list(&destination.head, &source.head));
    EXPECT_EQ(destination.count(), 0) << "the list forms leave the destination empty";
    OktSetMemoryBudget(0);
    // Whatever was allocated before the failure must have been given back; the small allowance
    // keeps the check from depending on an exact byte count.
    EXPECT_LE(OktLiveBytes(), live + 64);
}

TEST(CopyActivePaths, CopiesGroupsWithAnActiveMember)
{
    PathList source;
    PathRecord* group = new_path_record();
    group->group = 1;
    // One active member is enough for the whole group to be copied.
    path_test::add_child(group, path_test::square(0, 0, 1, 1, kPathActive));
    source.add(group);
    source.add(path_test::square(0, 0, 1, 1, 0));
    PathList destination;
    ASSERT_TRUE(copy_active_paths(&destination.head, &source.head));
    ASSERT_EQ(destination.count(), 1);
    EXPECT_TRUE(destination.first()->group);
    // The destination still holds the copied group, so a count of 2 and not 3 shows that the copy
    // replaces what was there.
    ASSERT_TRUE(copy_path_list(&destination.head, &source.head));
    EXPECT_EQ(destination.count(), 2);
}

// The start of a visit returns whether it was the one that set the marks, and the end must be
// given that same value. The nested visit got false, so ending it leaves the marks for the outer
// visit, which clears them over the whole tree.
TEST(BusyMarks, OnlyTheOutermostVisitClears)
{
    PathRecord* outer = path_test::square(0, 0, 10, 10);
    path_test::add_child(outer, path_test::square(2, 2, 4, 4));
    const bool first = begin_path_tree_visit(outer);
    const bool second = begin_path_tree_visit(outer);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(as_path(outer->children.next)->flags & kPathBusy);
    end_path_tree_visit(outer, second);
    EXPECT_TRUE(outer->flags & kPathBusy);
    end_path_tree_visit(outer, first);
    EXPECT_FALSE(outer->flags & kPathBusy);
    EXPECT_FALSE(as_path(outer->children.next)->flags & kPathBusy);
    free_path(outer);
}

TEST(PathLists, TransformsMoveEveryPointAndTheMappingOnlyActivePaths)
{
    PathList list;
    list.add(path_test::square(0, 0, 2, 2));
    list.add(path_test::square(0, 0, 2, 2, 0));
    // Shifts all points of both paths by (3, 1), active or not, and the bounds with them: left 0
    // becomes 3 and bottom 2 becomes 3.
    apply_path_transforms(&list.head, FixedPoint{fx(3), fx(1)});
    EXPECT_EQ(list.first()->bounds.left, fx(3));
    EXPECT_EQ(list.first()->bounds.bottom, fx(3));
    FixedMapping mapping;
    // A factor of 2 in 16.16 on the x axis.
    mapping.scaleX = 0x20000;
    mapping.MapShapeList(&list.head);
    // The corner stood at x = 2, moved to 5 with the shift and doubles to 10. The inactive path
    // stays at 5.
    EXPECT_EQ(path_points(list.first())[1].x, fx(10));
    EXPECT_EQ(path_points(list.at(1))[1].x, fx(5)) << "an inactive path is not mapped";
    free_path_list(&list.head);
    EXPECT_TRUE(list_is_empty(&list.head));
}

} // namespace
} // namespace path_record_test
