// Anchor and handle drags of the shape selection tool and the convert-point
// tool: what moves with an anchor, the slow start that moves nothing and
// leaves no step, the presses left to the selection tool, a handle's
// opposite kept in length, mirrored with Shift and left alone at a corner,
// handles pulled out and retracted, the corner toggle on every press, one
// undo step a drag, and a replay equal to the drag.
#include "shapes/vector/point_drags.h"

#include <gtest/gtest.h>

#include "tests/shapes/vector/point_tool_fixture.h"

namespace point_tool_test {
namespace {

// Drags anchors and handles through drag_shape_point_or_handle and convert_point_click, then
// compares the points, flags and undo steps with worked positions. The handle arriving at point i
// is stored as second_control of point i - 1, so many checks on one point read its predecessor.
// The helpers return the tool's answer: true when it took the press, false when it left it alone.
// Shapes are edited by hand first, and entry point_count must again equal point 0 once point 0 has
// changed.
class PointDrags : public PointToolTest {
  protected:
    // An open curve: (100, 100) - (200, 100) - (300, 100); the middle point
    // smooth with its handles shown, 30 in and 40 out along the line.
    ShapeRecord* add_smooth_curve()
    {
        ShapeRecord* shape = add_outline({px(100, 100), px(200, 100), px(300, 100)}, false);
        point(shape, 0).second_control = px(170, 100);
        ShapePoint& middle = point(shape, 1);
        middle.flags = kShapePointCubic | kShapePointHandlesShown;
        middle.first_control = px(240, 100);
        // Point 0 was given a new second_control above, so its copy behind the last point is
        // renewed.
        shape_points(shape)[3] = shape_points(shape)[0];
        return shape;
    }
    bool select_drag(Pixel at, std::initializer_list<Pixel> path, uint16_t modifiers = 0)
    {
        // The motion and release are prepared before the call, which follows the drag to its end
        // before returning.
        OktEventRecord event = button_down(at, modifiers);
        drag_then_release(at, path);
        return drag_shape_point_or_handle(&event);
    }
    bool convert_drag(Pixel at, std::initializer_list<Pixel> path)
    {
        OktEventRecord event = button_down(at);
        drag_then_release(at, path);
        // With an event the drag supplies the positions, so the two points are left zero. They
        // matter in a replay, where the event is null.
        return convert_point_click(&event, FixedPoint{}, FixedPoint{});
    }
};

TEST_F(PointDrags, AnchorDragMovesItsHandlesAsOneStep)
{
    ShapeRecord* shape = add_outline({px(100, 50), px(200, 50), px(200, 150), px(100, 150)}, true);
    // 10 right and 10 down from its anchor. Point 0 is not touched, so the closing entry needs no
    // new copy.
    point(shape, 1).first_control = px(210, 60);
    const int32_t steps = undo_steps();
    // Grabbed one pixel off the anchor, which still lands on the final pointer position: (200, 50)
    // moves by (10, 10), and both handles belonging to it move by the same amount.
    EXPECT_TRUE(select_drag({201, 51}, {{205, 60}, {210, 60}}));
    expect_point_eq(point(shape, 1).anchor, px(210, 60), "the anchor follows the pointer");
    expect_point_eq(point(shape, 1).first_control, px(220, 70), "its handle moves with it");
    expect_point_eq(point(shape, 0).second_control, px(210, 60), "so does the one arriving at it");
    expect_point_eq(point(shape, 2).anchor, px(200, 150), "the neighbours stay");
    EXPECT_EQ(point(shape, 1).flags & kShapePointMarked, kShapePointMarked);
    // The neighbour shows its handles without being selected, since it stores the handle that
    // arrives at the dragged anchor.
    EXPECT_EQ(point(shape, 0).flags & kShapePointMarked, kShapePointHandlesShown);
    expect_closing_entry(shape);
    EXPECT_EQ(undo_steps(), steps + 1);

    ASSERT_TRUE(undo_perform(0));
    expect_point_eq(point(shape, 1).anchor, px(200, 50), "undone");
    expect_point_eq(point(shape, 0).second_control, px(200, 50), "undone");
    ASSERT_TRUE(redo_perform());
    expect_point_eq(point(shape, 1).anchor, px(210, 60), "redone");

    // The recorded total replays through the selected points' move.
    const std::vector<int32_t> dragged = geometry(shape);
    ASSERT_TRUE(undo_perform(0));
    point(shape, 1).flags |= kShapePointSelected;
    // The total of the drag, (210, 60) - (200, 50), given in one call instead of two moves. It
    // applies to selected points, hence the selection set just before.
    ASSERT_TRUE(drag_selected_shape_points(px(10, 10)));
    EXPECT_EQ(geometry(shape), dragged);
}

TEST_F(PointDrags, TheOpenEndKeepsItsHandleMirroringTheOneArriving)
{
    ShapeRecord* shape = add_outline({px(100, 100), px(200, 100), px(300, 100)}, false);
    point(shape, 1).second_control = px(270, 110); // arriving at the end, 30 left and 10 down
    shape_points(shape)[3] = shape_points(shape)[0];
    // The end moves by (10, 20), taking the arriving handle to (280, 130). The unused leaving
    // handle is then set opposite to it: (310, 120) + (30, -10) = (340, 110).
    EXPECT_TRUE(select_drag({300, 100}, {{310, 120}}));
    expect_point_eq(point(shape, 2).anchor, px(310, 120), "moved");
    expect_point_eq(point(shape, 1).second_control, px(280, 130), "the arriving handle moves with it");
    expect_point_eq(point(shape, 2).first_control, px(340, 110), "anchor + (anchor - arriving) as it was");
}

TEST_F(PointDrags, SlowStartMovesNothingAndLeavesNoStep)
{
    ShapeRecord* shape = add_outline({px(100, 50), px(200, 50), px(200, 150)}, false);
    const std::vector<int32_t> before = geometry(shape);
    const int32_t steps = undo_steps();
    // Six pixels out and back: the total is zero whether or not the motion counted.
    EXPECT_TRUE(select_drag({200, 50}, {{206, 50}, {200, 50}}));
    EXPECT_EQ(geometry(shape), before);
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(PointDrags, SelectedAnchorsAndShiftAreLeftToTheSelectionTool)
{
    ShapeRecord* shape = add_outline({px(100, 50), px(200, 50), px(200, 150)}, false);
    point(shape, 1).flags |= kShapePointSelected;
    const int32_t steps = undo_steps();
    // Point 1 is already selected, so the press is refused and the caller can move the whole
    // selection.
    EXPECT_FALSE(select_drag({200, 50}, {{220, 70}}));
    // Point 0 is not selected; here it is Shift that makes the drag decline.
    EXPECT_FALSE(select_drag({100, 50}, {{120, 70}}, kOktShiftKey));
    EXPECT_FALSE(select_drag({400, 250}, {{420, 270}})) << "nothing there";
    expect_point_eq(point(shape, 1).anchor, px(200, 50), "unmoved");
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(PointDrags, HandleDragsAndTheOppositeHandle)
{
    // The anchor is (200, 100) and the handle is dragged to (200, 160), 60 below it. The opposite
    // goes 30 above when its length is kept, giving y = 70, and 60 above when mirrored, giving y =
    // 40. With Control it stays where it was.
    struct Case {
        const char* name;
        uint16_t modifiers;
        FixedPoint opposite; // the handle arriving at the middle point afterwards
        bool corner;
    } cases[] = {
        // (W - M) scaled to the opposite's own length 30.
        {"smooth keeps the length", 0, px(200, 70), false},
        {"shift mirrors exactly", kOktShiftKey, px(200, 40), false},
        {"control turns it into a corner", kOktControlKey, px(170, 100), true},
    };
    for (const Case& c : cases) {
        ShapeRecord* shape = add_smooth_curve();
        const int32_t steps = undo_steps();
        EXPECT_TRUE(select_drag({240, 100}, {{200, 160}}, c.modifiers)) << c.name;
        expect_point_eq(point(shape, 1).first_control, px(200, 160), c.name);
        expect_point_eq(point(shape, 0).second_control, c.opposite, c.name);
        EXPECT_EQ((point(shape, 1).flags & kShapePointCornerBit) != 0, c.corner) << c.name;
        EXPECT_EQ(point(shape, 1).flags & kShapePointMarked, kShapePointMarked) << c.name;
        EXPECT_EQ(undo_steps(), steps + 1) << c.name;
        // One undo must bring back both handles, as the opposite one changed in the same step.
        ASSERT_TRUE(undo_perform(0));
        expect_point_eq(point(shape, 1).first_control, px(240, 100), c.name);
        expect_point_eq(point(shape, 0).second_control, px(170, 100), c.name);
        // Taken out of the document before it is freed, so the list never holds a dead shape and
        // the next case's press cannot land on this one.
        list_unlink(shape);
        free_shape_floater(shape);
    }
}

TEST_F(PointDrags, ArrivingHandleOfTheOpenEndMirrorsOntoIt)
{
    ShapeRecord* shape = add_smooth_curve();
    point(shape, 1).second_control = px(270, 100);
    shape_points(shape)[3] = shape_points(shape)[0];
    // The end anchor is at (300, 100), so an arriving handle at (270, 120) puts the leaving one at
    // (330, 80). This happens without Shift.
    EXPECT_TRUE(select_drag({270, 100}, {{270, 110}, {270, 120}}));
    expect_point_eq(point(shape, 1).second_control, px(270, 120), "dragged");
    expect_point_eq(point(shape, 2).first_control, px(330, 80), "2 x N - the arriving handle");
}

TEST_F(PointDrags, ConvertPullsOutAndRetractsHandles)
{
    // The release position decides, not the farthest point of the drag. At (202, 102) it is 2
    // pixels off on both axes and the handles retract, even after a trip to (230, 110). At (203,
    // 100) they stay out, mirrored to 197.
    struct Case {
        const char* name;
        std::initializer_list<Pixel> path;
        FixedPoint out, in; // the middle point's handle and the one arriving at it
    } cases[] = {
        {"pulled out", {{215, 105}, {230, 110}}, px(230, 110), px(170, 90)},
        {"released within 3 pixels", {{230, 110}, {202, 102}}, px(200, 100), px(200, 100)},
        {"3 pixels is outside", {{230, 110}, {203, 100}}, px(203, 100), px(197, 100)},
    };
    for (const Case& c : cases) {
        ShapeRecord* shape = add_outline({px(100, 100), px(200, 100), px(300, 100)}, false);
        const int32_t steps = undo_steps();
        EXPECT_TRUE(convert_drag({200, 100}, c.path)) << c.name;
        expect_point_eq(point(shape, 1).first_control, c.out, c.name);
        expect_point_eq(point(shape, 0).second_control, c.in, c.name);
        // The retracting case also counts as a step, although its handles end where they began.
        EXPECT_EQ(undo_steps(), steps + 1) << c.name;
        expect_closing_entry(shape);
        list_unlink(shape);
        free_shape_floater(shape);
    }
}

TEST_F(PointDrags, ConvertTogglesTheCornerOnEveryHandlePress)
{
    ShapeRecord* shape = add_smooth_curve();
    EXPECT_TRUE(convert_drag({240, 100}, {{240, 130}}));
    EXPECT_NE(point(shape, 1).flags & kShapePointCornerBit, 0u) << "a corner now";
    expect_point_eq(point(shape, 1).first_control, px(240, 130), "dragged");
    expect_point_eq(point(shape, 0).second_control, px(170, 100), "a corner's opposite stays");

    // Grabs the handle at its new place. The second press clears the corner, and the opposite
    // mirrors at full length: 2 x 200 - 250 = 150 and 2 x 100 - 120 = 80.
    EXPECT_TRUE(convert_drag({240, 130}, {{250, 120}}));
    EXPECT_EQ(point(shape, 1).flags & kShapePointCornerBit, 0u) << "smooth again";
    expect_point_eq(point(shape, 0).second_control, px(150, 80), "mirrored exactly");
    EXPECT_FALSE(convert_drag({400, 250}, {})) << "nothing there";
}

TEST_F(PointDrags, ConvertReplayEqualsTheDrag)
{
    ShapeRecord* shape = add_outline({px(100, 100), px(200, 100), px(300, 100)}, false);
    ASSERT_TRUE(convert_drag({200, 100}, {{220, 90}, {240, 80}}));
    const std::vector<int32_t> dragged = geometry(shape);
    ASSERT_TRUE(undo_perform(0));
    // The middle position (220, 90) is not passed on; the press and the release are enough to give
    // the same geometry.
    ASSERT_TRUE(convert_point_click(nullptr, px(200, 100), px(240, 80)));
    EXPECT_EQ(geometry(shape), dragged);
    // A replay without motion retracts, as a click does.
    ASSERT_TRUE(convert_point_click(nullptr, px(200, 100), px(200, 100)));
    // The handle stood at (240, 80) from the replay before, so this shows that it really goes back
    // onto the anchor.
    expect_point_eq(point(shape, 1).first_control, px(200, 100), "retracted");
}

} // namespace
} // namespace point_tool_test
