// The clone points and the offset of the offset clone types: where a click
// puts a point, the offset the next stroke takes, what a drag moves and what
// a reset clears.
#include "mosaic/clone_points.h"

#include <gtest/gtest.h>

#include "mosaic/clone_mapping.h"
#include "mosaic/clone_source.h"

namespace {

class ClonePointsTest : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        clone_transform_class = kCloneClassNone;
        reset_clone_points();
        clone_point_set = 0;
    }
    static void expect_offsets(int16_t h, int16_t v)
    {
        for (const CloneOffset& pair : clone_offsets) {
            EXPECT_EQ(pair.h, h);
            EXPECT_EQ(pair.v, v);
        }
    }
};

struct OffsetCase {
    const char* name;
    int16_t source_h, source_v; // the clicked source point
    int16_t start_h, start_v;   // the stroke's first point
    int16_t offset_h, offset_v;
};

class CloneOffsetRule : public ClonePointsTest, public testing::WithParamInterface<OffsetCase> {};

// offset = source point - first point, so that the painted point p reads the
// source at p + offset.
TEST_P(CloneOffsetRule, StrokeTakesSourceMinusFirstPoint)
{
    const OffsetCase& c = GetParam();
    place_clone_point(c.source_h, c.source_v, true);
    EXPECT_EQ(clone_offset_pending, 1);
    EXPECT_EQ(clone_point_set, 1);
    take_pending_clone_offset(c.start_h, c.start_v);
    expect_offsets(c.offset_h, c.offset_v);
    EXPECT_EQ(clone_offset_pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloneOffsetRule,
                         testing::Values(OffsetCase{"SourceAboveLeft", 100, 50, 300, 200, -200, -150},
                                         OffsetCase{"SourceBelowRight", 300, 200, 100, 50, 200, 150},
                                         OffsetCase{"SamePlace", 40, 40, 40, 40, 0, 0},
                                         // Beyond the 16-bit range the offset saturates.
                                         OffsetCase{"FarApart", 32767, -32768, -32768, 32767, 32767, -32768}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClonePointsTest, OnlyThePendingOffsetIsTaken)
{
    place_clone_point(100, 50, true);
    take_pending_clone_offset(300, 200);
    // The second stroke keeps the offset of the first.
    take_pending_clone_offset(10, 10);
    expect_offsets(-200, -150);
    // A new source point leaves it pending again for the next stroke.
    place_clone_point(20, 30, true);
    EXPECT_EQ(clone_offset_pending, 1);
    take_pending_clone_offset(25, 40);
    expect_offsets(-5, -10);
}

TEST_F(ClonePointsTest, OffsetTypesKeepOneSourcePoint)
{
    for (int16_t cls : {kCloneClassNone, kCloneClassOffset}) {
        clone_transform_class = cls;
        place_clone_point(10, 20, true);
        place_clone_point(30, 40, true);
        const ClonePoints& points = clone_points();
        EXPECT_EQ(points.source_count, 1) << cls;
        EXPECT_EQ(points.source[0].h, 30);
        EXPECT_EQ(points.source[0].v, 40);
        EXPECT_DOUBLE_EQ(points.source[0].x, 30.0);
        EXPECT_DOUBLE_EQ(points.source[0].y, 40.0);
    }
}

struct CapacityCase {
    int16_t transform_class;
    int16_t capacity;
};

class ClonePointCapacity : public ClonePointsTest, public testing::WithParamInterface<CapacityCase> {};

// Each transformed class uses as many point pairs as its number; a click past
// them starts the list again.
TEST_P(ClonePointCapacity, FullListStartsAgainFromTheNewPoint)
{
    const CapacityCase& c = GetParam();
    clone_transform_class = c.transform_class;
    EXPECT_EQ(clone_point_capacity(), c.capacity);
    for (int16_t i = 0; i < c.capacity; ++i) {
        place_clone_point(int16_t(10 * i), int16_t(5 * i), true);
        place_clone_point(int16_t(100 + i), int16_t(200 + i), false);
    }
    ClonePoints& points = clone_points();
    EXPECT_EQ(points.source_count, c.capacity);
    EXPECT_EQ(points.destination_count, c.capacity);
    EXPECT_EQ(points.source[c.capacity - 1].h, 10 * (c.capacity - 1));
    EXPECT_EQ(points.destination[c.capacity - 1].v, 200 + c.capacity - 1);
    place_clone_point(7, 8, true);
    EXPECT_EQ(points.source_count, 1);
    EXPECT_EQ(points.source[0].h, 7);
    EXPECT_EQ(points.destination_count, c.capacity);
    // Transformed classes take no offset from the next stroke.
    EXPECT_EQ(clone_offset_pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClonePointCapacity,
                         testing::Values(CapacityCase{kCloneClassTwoPoint, 2},
                                         CapacityCase{kCloneClassThreePoint, 3},
                                         CapacityCase{kCloneClassFourPoint, 4}),
                         [](const auto& row) { return "Class" + std::to_string(row.param.transform_class); });

// Only a source click sets the clone-point byte (a peer's set_clone_source is
// ignored while it is set).
TEST_F(ClonePointsTest, DestinationPointsLeaveTheClonePointByte)
{
    clone_transform_class = kCloneClassTwoPoint;
    place_clone_point(1, 2, false);
    EXPECT_EQ(clone_point_set, 0);
    place_clone_point(1, 2, true);
    EXPECT_EQ(clone_point_set, 1);
}

TEST_F(ClonePointsTest, DraggingTheSourcePointMovesTheOffsetWithIt)
{
    place_clone_point(100, 50, true);
    take_pending_clone_offset(300, 200);
    clone_point_moved(true, 0, 12.4, -7.6);
    expect_offsets(-188, -158);
    // Destination points and the other classes leave the offset alone.
    clone_point_moved(false, 0, 50.0, 50.0);
    clone_transform_class = kCloneClassTwoPoint;
    clone_point_moved(true, 0, 50.0, 50.0);
    expect_offsets(-188, -158);
}

TEST_F(ClonePointsTest, DragBeforeAnyStrokeLeavesTheOffsetPending)
{
    place_clone_point(100, 50, true);
    clone_point_moved(true, 0, 5.0, 5.0);
    expect_offsets(0, 0);
    EXPECT_EQ(clone_offset_pending, 1);
}

TEST_F(ClonePointsTest, ResetClearsPointsOffsetsAndThePendingFlag)
{
    clone_transform_class = kCloneClassThreePoint;
    place_clone_point(1, 2, true);
    place_clone_point(3, 4, false);
    clone_transform_class = kCloneClassOffset;
    place_clone_point(100, 50, true);
    take_pending_clone_offset(300, 200);
    place_clone_point(9, 9, true);
    reset_clone_points();
    const ClonePoints& points = clone_points();
    EXPECT_EQ(points.source_count, 0);
    EXPECT_EQ(points.destination_count, 0);
    expect_offsets(0, 0);
    EXPECT_EQ(clone_offset_pending, 0);
    // Without a source point nothing is pending to be taken.
    take_pending_clone_offset(300, 200);
    expect_offsets(0, 0);
}

} // namespace
