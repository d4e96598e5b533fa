// The pen tool: straight clicks, handles pulled out by the drag, closing
// (two points at least, the first handle's length kept), a corner made at
// the last point, the replay of a press equal to the press, one undo step a
// press, the growth limit, the end-point deletion and the pen cursors.
#include "shapes/vector/pen_tool.h"

#include <gtest/gtest.h>

#include "shapes/vector/shape_colors.h"
#include "shell/grid.h"
#include "shell/toolbox.h"
#include "tests/shapes/vector/point_tool_fixture.h"

namespace point_tool_test {
namespace {

// Drives the pen tool with synthetic presses and checks the resulting path, its flags, the layer
// count and the undo steps. Live presses go through pen_press to pen_tool_event, while replays
// call pen_tool_click with a null event and just the press and release positions. A point entry
// holds its anchor, the handle leaving it, and the handle arriving at the next anchor. Entry
// point_count, one past the last point, repeats point 0, so a test that writes point 0 directly
// must copy it there again. Counts are compared with a baseline taken earlier in the same test.
class PenTool : public PointToolTest {
  protected:
    // A press at `at` dragged through `path` and released, as a person does it.
    void pen_press(Pixel at, std::initializer_list<Pixel> path = {})
    {
        // The drag and release are set up before the handler gets the press, since one
        // pen_tool_event call carries the press through to its release and the tests look at the
        // shape straight after it.
        OktEventRecord event = button_down(at);
        drag_then_release(at, path);
        pen_tool_event(&event);
    }
};

TEST_F(PenTool, FourCornersAndTheFirstAgainCloseAFilledShape)
{
    // Baselines, so the checks below hold whatever the fixture has already put in the document.
    const int32_t layers = layer_count(), steps = undo_steps();
    for (Pixel at : {Pixel{100, 50}, Pixel{200, 50}, Pixel{200, 150}, Pixel{100, 150}})
        pen_press(at);
    ShapeRecord* shape = top_shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(layer_count(), layers + 1);
    EXPECT_EQ(shape->shape_kind, kShapeKindDefault);
    EXPECT_EQ(shape->point_count, 4);
    EXPECT_NE(shape->flags & kShapeOpenPath, 0u);
    // The default switches (6): an open pen path is stroked, not filled.
    EXPECT_EQ(shape->flags & (kFloaterFillOn | kFloaterStrokeOn), uint32_t(kFloaterStrokeOn));

    // One pixel off the first anchor on both axes, so the press lands on it without hitting it
    // exactly. It closes the path instead of adding a fifth point.
    pen_press({101, 51}); // within 5 pixels of the first anchor
    EXPECT_EQ(shape->point_count, 4);
    EXPECT_EQ(shape->flags & kShapeOpenPath, 0u);
    EXPECT_EQ(shape->flags & (kFloaterFillOn | kFloaterStrokeOn), uint32_t(kFloaterFillOn))
        << "closed: filled only";
    EXPECT_EQ(shape->fill_color, default_shape_fill_color());
    EXPECT_EQ(shape->selected, 1);
    // The corners are the pressed positions in order. The closing press at (101, 51) must not
    // shift the first one.
    const FixedPoint corners[4] = {px(100, 50), px(200, 50), px(200, 150), px(100, 150)};
    for (int i = 0; i < 4; ++i) {
        const ShapePoint& p = point(shape, i);
        expect_point_eq(p.anchor, corners[i], "anchor");
        expect_point_eq(p.first_control, corners[i], "a click leaves no handle");
        // second_control belongs to the next anchor, so entry 3 wraps round to corner 0: that is
        // the closing segment, which exists only once the path is closed.
        expect_point_eq(p.second_control, corners[(i + 1) % 4], "each segment arrives straight");
        EXPECT_EQ(p.flags & kShapePointKindMask, kShapePointCubic) << i;
    }
    EXPECT_EQ(point(shape, 0).flags & kShapePointMarked, kShapePointMarked)
        << "the first point stays selected";
    expect_closing_entry(shape);
    // Four presses that placed points plus the one that closed the path.
    EXPECT_EQ(undo_steps(), steps + 5) << "one step a press";

    // Takes back the closing press alone: the four points stay and the open flag returns.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(shape->point_count, 4);
    EXPECT_NE(shape->flags & kShapeOpenPath, 0u) << "open again";
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(shape->flags & kShapeOpenPath, 0u);
    // The closing press was redone just above, so all five steps are there to undo again. The
    // fifth removes the layer, and shape is not read after that.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer_count(), layers) << "the path's first press made the layer";
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(layer_count(), layers + 1);
}

TEST_F(PenTool, DraggedPressesPullHandles)
{
    // Two moves, so the check below shows that the handle ends at the last position, (130, 100),
    // and not at the first one, (115, 100).
    pen_press({100, 100}, {{115, 100}, {130, 100}});
    ShapeRecord* shape = top_shape();
    ASSERT_NE(shape, nullptr);
    expect_point_eq(point(shape, 0).first_control, px(130, 100), "the drag pulls the leaving handle");
    EXPECT_EQ(point(shape, 0).flags & kShapePointKindMask, 0u) << "the last point has no segment";

    // The pointer ends 30 right and 20 down from the new anchor. The leaving handle sits there,
    // and the arriving one sits as far off on the other side: 2 x 200 - 230 = 170 and 2 x 100 -
    // 120 = 80.
    pen_press({200, 100}, {{230, 120}});
    ASSERT_EQ(shape->point_count, 2);
    const ShapePoint& p0 = point(shape, 0);
    const ShapePoint& p1 = point(shape, 1);
    // Point 0 gains a segment and loses its selection to the new point, yet its handles stay
    // shown. kShapePointMarked covers both the selected and the handles-shown bits, so masking
    // with it tells the two states apart.
    EXPECT_EQ(p0.flags & (kShapePointKindMask | kShapePointMarked),
              kShapePointCubic | kShapePointHandlesShown);
    expect_point_eq(p0.first_control, px(130, 100), "kept");
    expect_point_eq(p0.second_control, px(170, 80), "arriving handle mirrors the pointer: 2 x C - M");
    expect_point_eq(p1.first_control, px(230, 120), "the new point's handle follows the pointer");
    EXPECT_EQ(p1.flags & kShapePointMarked, kShapePointMarked);
    EXPECT_EQ(p1.flags & kShapePointKindMask, 0u);
    expect_closing_entry(shape);
}

TEST_F(PenTool, ClosingNeedsTwoPointsAndKeepsTheFirstHandlesLength)
{
    pen_press({100, 100}, {{100, 70}}); // the first handle: 30 pixels up
    ShapeRecord* shape = top_shape();
    ASSERT_NE(shape, nullptr);
    // Within reach of the only point, which is both the first and the last of the path. The press
    // neither closes the path nor retracts the handle pulled out before.
    pen_press({101, 101});
    EXPECT_EQ(shape->point_count, 1) << "a one-point path does not close";
    EXPECT_NE(shape->flags & kShapeOpenPath, 0u);
    expect_point_eq(point(shape, 0).anchor, px(100, 100), "unchanged");
    expect_point_eq(point(shape, 0).first_control, px(100, 70), "unchanged");

    // The press above deselected the point; select it to go on with this path.
    point(shape, 0).flags |= kShapePointSelected;
    // With one point, entry 1 is the closing entry. It has to be copied again because the flags of
    // point 0 were just changed by hand.
    shape_points(shape)[1] = shape_points(shape)[0];
    pen_press({200, 100});
    pen_press({200, 200});
    // Closes on the first point with the pointer 40 pixels to the right. The leaving handle turns
    // from up to right but keeps its length of 30, giving (130, 100). The arriving handle uses the
    // full 40 on the other side: 2 x 100 - 140 = 60.
    pen_press({100, 100}, {{120, 100}, {140, 100}});
    EXPECT_EQ(shape->flags & kShapeOpenPath, 0u);
    ASSERT_EQ(shape->point_count, 3);
    expect_point_eq(point(shape, 0).first_control, px(130, 100), "30 long, toward the pointer");
    expect_point_eq(point(shape, 2).second_control, px(60, 100), "the closing handle mirrors the pointer");
    // Point 2 was the end and had no segment; closing gives it the one back to point 0.
    EXPECT_EQ(point(shape, 2).flags & kShapePointKindMask, kShapePointCubic);
    expect_closing_entry(shape);
}

TEST_F(PenTool, PressOnTheLastPointMakesACorner)
{
    pen_press({100, 100});
    pen_press({200, 100});
    ShapeRecord* shape = top_shape();
    ASSERT_NE(shape, nullptr);
    // One pixel off the last anchor, so no point is added. The drag sets the handle for the next
    // segment and leaves the incoming side alone, which is what makes it a corner.
    pen_press({201, 99}, {{230, 130}});
    ASSERT_EQ(shape->point_count, 2);
    const ShapePoint& last = point(shape, 1);
    expect_point_eq(last.first_control, px(230, 130), "the corner's new leaving handle");
    // The corner point is selected, but its handles-shown bit is clear, unlike that of a point
    // that was merely passed.
    EXPECT_EQ(last.flags & (kShapePointKindMask | kShapePointCornerBit | kShapePointMarked),
              kShapePointCornerBit | kShapePointSelected);

    pen_press({300, 100});
    ASSERT_EQ(shape->point_count, 3);
    expect_point_eq(point(shape, 1).first_control, px(230, 130), "the next segment leaves along it");
    expect_point_eq(point(shape, 1).second_control, px(300, 100), "and arrives straight");

    // Without a drag the corner's handle goes back onto its anchor.
    pen_press({300, 100});
    expect_point_eq(point(shape, 2).first_control, px(300, 100), "retracted");
    // The corner bit is set by the press itself and does not need a drag.
    EXPECT_NE(point(shape, 2).flags & kShapePointCornerBit, 0u);
}

TEST_F(PenTool, ReplayedPressesGiveTheSamePoints)
{
    // The initializer_list member does not own its pixels. Their backing arrays live as long as
    // presses because the array is brace-initialised in place; a Press assigned from a temporary
    // list would dangle.
    struct Press {
        Pixel at;
        std::initializer_list<Pixel> path;
    };
    const Press presses[] = {
        {{100, 100}, {{130, 90}}},  {{200, 100}, {}},
        {{250, 200}, {{260, 240}}}, {{250, 200}, {{220, 220}}}, // a corner at the last point
        {{100, 100}, {{80, 120}}},                              // closes
    };
    for (const Press& p : presses)
        pen_press(p.at, p.path);
    ShapeRecord* drawn = top_shape();
    ASSERT_NE(drawn, nullptr);
    // A copy of the values, because the undo loop below removes the drawn shape.
    const std::vector<int32_t> by_hand = geometry(drawn);
    // The comparison is limited to the open, fill and stroke flags, the ones that closing a path
    // changes.
    const uint32_t kept_flags = kShapeOpenPath | kFloaterFillOn | kFloaterStrokeOn;
    const uint32_t drawn_flags = drawn->flags & kept_flags;
    // One undo for each press, including the corner and the closing one, takes the document back
    // to before the path.
    for (size_t i = 0; i < std::size(presses); ++i)
        ASSERT_TRUE(undo_perform(0));

    for (const Press& p : presses) {
        // A replay knows just where the press began and ended. A click has an empty path, so it
        // ends where it began and leaves no handle.
        const Pixel end = p.path.size() != 0 ? *(p.path.end() - 1) : p.at;
        ASSERT_TRUE(pen_tool_click(nullptr, px(p.at.h, p.at.v), px(end.h, end.v)));
    }
    // Looked up again, since the replay's first press makes its own shape.
    ShapeRecord* replayed = top_shape();
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(geometry(replayed), by_hand);
    EXPECT_EQ(replayed->flags & kept_flags, drawn_flags);
}

TEST_F(PenTool, PressAndDragSnapToTheGrid)
{
    // The grid settings are globals. They are put back right after the press and before the first
    // assertion, because a failing ASSERT returns from the test at once.
    const uint8_t shown = grid_shown, snap = grid_snap;
    const GridSettings settings = screen_grid_settings;
    grid_shown = grid_snap = 1;
    screen_grid_settings = GridSettings{}; // lines every 12 pixels
    // With lines every 12 pixels, 103 rounds to 108 and 98 to 96; the drag's end goes from 131 to
    // 132 and from 118 to 120.
    pen_press({103, 98}, {{131, 118}});
    grid_shown = shown;
    grid_snap = snap;
    screen_grid_settings = settings;
    ShapeRecord* shape = top_shape();
    ASSERT_NE(shape, nullptr);
    expect_point_eq(point(shape, 0).anchor, px(108, 96), "the nearest crossing");
    expect_point_eq(point(shape, 0).first_control, px(132, 120), "the handle snaps too");
}

TEST_F(PenTool, CommandKeyPressSelectsInstead)
{
    ShapeRecord* shape = add_outline({px(50, 50), px(150, 50), px(150, 150)}, false);
    // The press is on the open path's last point, and the Command key makes it pick that point.
    OktEventRecord event = button_down({150, 150}, kOktCmdKey);
    drag_then_release({150, 150}, {});
    pen_tool_event(&event);
    EXPECT_EQ(shape->point_count, 3) << "no point added";
    EXPECT_NE(point(shape, 2).flags & kShapePointSelected, 0u);
}

TEST_F(PenTool, APathStopsGrowingAtItsLimit)
{
    // Built by hand, since reaching the limit through presses would take one press and one undo
    // step per point.
    ShapeRecord* shape = alloc_shape_record();
    ASSERT_EQ(alloc_shape_points(shape, int16_t(kMaxPenPathPoints)), 0);
    for (int32_t i = 0; i < kMaxPenPathPoints; ++i) {
        ShapePoint& p = point(shape, i);
        // Rows of 400 points one pixel apart, so no anchor has an x above 399. The press at x =
        // 450 below is therefore not on any of them and can only ask for a new point.
        p.anchor = p.first_control = p.second_control = {kOne * (i % 400), kOne * (i / 400)};
        // The last point has no segment and is selected, which makes this the path that the press
        // would continue.
        p.flags = i + 1 < kMaxPenPathPoints ? kShapePointCubic : kShapePointSelected;
    }
    shape->flags = kShapeOpenPath;
    list_insert_after(document_->floaters.previous, shape);
    const int32_t steps = undo_steps(), layers = layer_count();
    EXPECT_FALSE(pen_tool_click(nullptr, px(450, 250), px(450, 250)));
    EXPECT_EQ(shape->point_count, kMaxPenPathPoints);
    EXPECT_EQ(undo_steps(), steps) << "nothing to undo";
    EXPECT_EQ(layer_count(), layers) << "no new path either";
}

TEST_F(PenTool, DeleteEatsThePathFromTheSelectedEnd)
{
    // Deleting from the front moves the old second point to index 0, so the first x becomes 150. A
    // middle point is no end: the call returns false and changes nothing.
    struct Case {
        const char* name;
        int selected;        // the selected point, -1 none
        int16_t count_after; // -1: the shape is gone
        int selected_after;  // the point selected afterwards
        int32_t first_x_after;
    } cases[] = {
        {"last point", 2, 2, 1, 50},
        {"first point", 0, 2, 0, 150},
        {"middle point", 1, 3, 1, 50},
        {"nothing selected", -1, 3, -1, 50},
    };
    for (const Case& c : cases) {
        ShapeRecord* shape = add_outline({px(50, 50), px(150, 50), px(150, 150)}, false);
        if (c.selected >= 0)
            point(shape, c.selected).flags |= kShapePointSelected;
        shape_points(shape)[3] = shape_points(shape)[0];
        const int32_t steps = undo_steps();
        // The outline starts with three points, so any other count means that one was deleted.
        const bool deletes = c.count_after != 3;
        EXPECT_EQ(delete_path_end_point(), deletes) << c.name;
        EXPECT_EQ(shape->point_count, c.count_after) << c.name;
        EXPECT_EQ(point(shape, 0).anchor.x, c.first_x_after * kOne) << c.name;
        if (c.selected_after >= 0) {
            EXPECT_NE(point(shape, c.selected_after).flags & kShapePointSelected, 0u) << c.name;
        }
        // Deleting the last point must also drop the segment that led to it, so the new last point
        // ends up without one.
        EXPECT_EQ(point(shape, shape->point_count - 1).flags & kShapePointKindMask, 0u) << c.name;
        expect_closing_entry(shape);
        EXPECT_EQ(undo_steps(), steps + (deletes ? 1 : 0)) << c.name;
        if (deletes) {
            ASSERT_TRUE(undo_perform(0));
            EXPECT_EQ(shape->point_count, 3) << c.name;
        }
        // The outlines of earlier cases stay in the document. A point left selected there could be
        // the one that the next case deletes.
        deselect_all_shape_points(document_);
    }
}

// A lone point is both ends of its path. Removing it takes the whole layer away and clears
// current_floater, which would otherwise point at a removed shape.
TEST_F(PenTool, DeletingTheOnlyPointDeletesTheShape)
{
    ShapeRecord* shape = add_outline({px(50, 50)}, false);
    point(shape, 0).flags |= kShapePointSelected;
    const int32_t layers = layer_count();
    EXPECT_TRUE(delete_path_end_point());
    EXPECT_EQ(layer_count(), layers - 1);
    EXPECT_EQ(document_->current_floater, nullptr);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer_count(), layers);
}

TEST_F(PenTool, CursorTellsWhatThePressWillDo)
{
    ShapeRecord* open = add_outline({px(50, 50), px(150, 50), px(150, 150)}, false);
    (void)add_outline({px(300, 50), px(400, 50), px(400, 150)}, true);
    // The selected end decides the result: with point 2 selected, the start at (50, 50) closes the
    // path, while with nothing selected it is simply an end. Tool 10 differs in that last case and
    // keeps its plain cursor.
    struct Case {
        const char* name;
        int16_t tool;
        int selected; // selected point of the open shape, -1 none
        Pixel at;
        int16_t cursor;
    } cases[] = {
        {"elsewhere", 9, -1, {250, 250}, kCursorPen},
        {"an end, nothing selected", 9, -1, {50, 50}, kCursorPenOverEnd},
        {"the other end closes", 9, 2, {50, 50}, kCursorPenCloses},
        {"the selected end itself", 9, 2, {150, 150}, kCursorPenOverEnd},
        {"a middle point", 9, 2, {150, 50}, kCursorPen},
        {"a closed shape's point", 9, 2, {300, 50}, kCursorPen},
        {"quick curve elsewhere", 10, 2, {250, 250}, kCursorFreehand},
        {"quick curve on its end", 10, 2, {50, 50}, kCursorFreehandOverEnd},
        {"quick curve, no end selected", 10, -1, {50, 50}, kCursorFreehand},
    };
    const int16_t tool = current_tool;
    for (const Case& c : cases) {
        current_tool = c.tool;
        // The cases share one shape, so the selection of the previous case is cleared first.
        deselect_all_shape_points(document_);
        if (c.selected >= 0)
            point(open, c.selected).flags |= kShapePointSelected;
        OktEventRecord moved{};
        // The event's point takes the vertical coordinate first, the reverse of Pixel.
        moved.where = {c.at.v, c.at.h};
        EXPECT_EQ(pen_tool_cursor(&moved), c.cursor) << c.name;
    }
    current_tool = tool;
}

// Needs no document, so it runs without the fixture.
TEST(PenGeometry, HandleHelpersSaturateAndNeverDivideByZero)
{
    expect_point_eq(point_along(px(10, 10), 0, 0, 30 * kOne), px(10, 10), "no direction: the origin");
    expect_point_eq(point_along(px(10, 10), 4 * kOne, 0, 30 * kOne), px(40, 10), "along x");
    // The direction has length 5 and the wanted length is 10, so both parts double to 6 and 8.
    expect_point_eq(point_along(px(0, 0), 3 * kOne, 4 * kOne, 10 * kOne), px(6, 8), "a 3-4-5 direction");
    expect_point_eq(mirror_point(px(10, 10), px(15, 0)), px(5, 20), "2 x anchor - p");
    // 2 x INT32_MAX - INT32_MIN lies far above the range and the y counterpart far below it. Both
    // must clamp, as wrapping round would throw the handle to the opposite side.
    const FixedPoint far = mirror_point({INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX});
    EXPECT_EQ(far.x, INT32_MAX);
    EXPECT_EQ(far.y, INT32_MIN);
    EXPECT_EQ(point_distance(px(0, 0), px(3, 4)), 5 * kOne);
}

} // namespace
} // namespace point_tool_test
