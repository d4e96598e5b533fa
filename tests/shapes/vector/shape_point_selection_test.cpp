// Shape point selection: the toggle rules of a click, the four collection
// slots, the closing entry kept equal to entry 0, the marquee with and
// without Shift, handles moving with their anchors, the drag that leaves no
// undo step when it ends where it began (and the one that moves, undone and
// redone), and "control_point_scan" bytes.
#include "shapes/vector/shape_point_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/script_registry.h"
#include "shapes/vector/shape_outline_display.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"
#include "toolkit/circular_list.h"

namespace shape_point_selection_test {

constexpr int32_t kOne = kFixedOne;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
constexpr OktRect kContent{40, 40, 340, 540}; // global
constexpr const char* kScanBytes = "00FF 0000 00000008";

FixedPoint px(int32_t x, int32_t y)
{
    return {x * kOne, y * kOne};
}

class PointSelection : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        RecordingTest::SetUp();
        ASSERT_TRUE(init_bezier_buffer());
        front_.open(300, 500, 0x00FFFFFF);
        document_ = front_.document;
        static const uint8_t kTitle[] = "\x05Title";
        document_->window =
            OktNewCWindow(nullptr, &kContent, kTitle, true, kOktDocumentProc, kOktInFront, true, 0);
        document_->zoom = kOne;
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        point_toggle_mode = false;
    }
    void TearDown() override
    {
        OktDisposeWindow(document_->window);
        document_->window = nullptr;
        front_.close();
        RecordingTest::TearDown();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }
    // A closed square of straight segments (side 100 at (x, y)) on top of the layers.
    ShapeRecord* add_square(int32_t x, int32_t y)
    {
        const FixedPoint corners[4] = {px(x, y), px(x + 100, y), px(x + 100, y + 100), px(x, y + 100)};
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_EQ(alloc_shape_points(shape, 4), 0);
        ShapePoint* points = shape_points(shape);
        for (int i = 0; i < 4; ++i) {
            points[i].flags = kShapePointCubic | kShapePointCornerBit;
            points[i].anchor = points[i].first_control = corners[i];
            points[i].second_control = corners[(i + 1) % 4];
        }
        points[4] = points[0];
        shape->point_count = 4;
        shape->flags = kFloaterFillOn;
        compute_shape_bounds(shape);
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }
    static void expect_closing_entry(ShapeRecord* shape)
    {
        const ShapePoint* points = shape_points(shape);
        EXPECT_EQ(points[shape->point_count].flags, points[0].flags);
        EXPECT_EQ(points[shape->point_count].anchor.x, points[0].anchor.x);
        EXPECT_EQ(points[shape->point_count].anchor.y, points[0].anchor.y);
    }
    static uint32_t marks(ShapeRecord* shape, int i)
    {
        return shape_points(shape)[i].flags & kShapePointMarked;
    }
    static OktEventRecord press(int16_t h, int16_t v, uint16_t modifiers = 0)
    {
        OktEventRecord event{};
        event.what = kOktMouseDown;
        event.where = {v, h};
        event.modifiers = modifiers;
        return event;
    }
    // The button goes down at the window point, as a person presses it; the press event.
    static OktEventRecord button_down(int16_t h, int16_t v)
    {
        EXPECT_TRUE(OktHeadlessPostMouse(int16_t(kContent.left + h), int16_t(kContent.top + v), 1, true));
        OktEventRecord taken{};
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &taken));
        return press(h, v);
    }
    static void post_move(int16_t h, int16_t v)
    {
        ASSERT_TRUE(OktHeadlessPostMove(int16_t(kContent.left + h), int16_t(kContent.top + v)));
    }
    static void post_up(int16_t h, int16_t v)
    {
        ASSERT_TRUE(OktHeadlessPostMouse(int16_t(kContent.left + h), int16_t(kContent.top + v), 1, false));
    }
    int32_t undo_steps() const { return list_count(&document_->undo_list); }

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
};

TEST_F(PointSelection, ClickTogglesAndKeepsTheSelection)
{
    ShapeRecord* shape = add_square(50, 50);
    bool selected = false;
    struct Step {
        int16_t h, v;
        uint16_t modifiers;
        bool selected;
        std::vector<uint32_t> after; // selected bits of points 0 to 3
    } steps[] = {
        {50, 50, 0, true, {kShapePointSelected, 0, 0, 0}},
        {150, 50, kOktShiftKey, true, {kShapePointSelected, kShapePointSelected, 0, 0}},
        // A click on a selected anchor keeps the others, to drag them all.
        {52, 51, 0, true, {kShapePointSelected, kShapePointSelected, 0, 0}},
        // Shift on a selected anchor deselects it alone.
        {150, 50, kOktShiftKey, false, {kShapePointSelected, 0, 0, 0}},
        // A plain click on an unselected anchor starts afresh.
        {150, 150, 0, true, {0, 0, kShapePointSelected, 0}},
    };
    for (const Step& s : steps) {
        OktEventRecord event = press(s.h, s.v, s.modifiers);
        ASSERT_TRUE(click_shape_point(&event, &selected)) << s.h << "," << s.v;
        EXPECT_EQ(selected, s.selected);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shape_points(shape)[i].flags & kShapePointSelected, s.after[size_t(i)])
                << s.h << " " << i;
        expect_closing_entry(shape);
    }
    OktEventRecord far = press(250, 250);
    EXPECT_FALSE(click_shape_point(&far, &selected));
}

TEST_F(PointSelection, CollectionFillsFourSlotsAndCountsToFive)
{
    ShapeRecord* a = add_square(10, 10);
    ShapeRecord* b = add_square(200, 10);
    struct Case {
        int selected_in_a, selected_in_b;
        int16_t count;
        bool several;
    } cases[] = {{0, 0, 0, false}, {1, 0, 1, false}, {1, 1, 2, true}, {4, 2, 5, true}, {4, 4, 5, true}};
    for (const Case& c : cases) {
        deselect_all_shape_points(document_);
        for (int i = 0; i < c.selected_in_a; ++i)
            shape_points(a)[i].flags |= kShapePointSelected;
        for (int i = 0; i < c.selected_in_b; ++i)
            shape_points(b)[i].flags |= kShapePointSelected;
        point_collection = {};
        collect_selected_points(document_);
        EXPECT_EQ(point_collection.count, c.count) << c.selected_in_a << "+" << c.selected_in_b;
        EXPECT_EQ(has_several_selected_points(), c.several);
    }
    // Six points: the four slots hold a's points in order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(point_collection.slots[i].shape, a);
        EXPECT_EQ(point_collection.slots[i].index, i);
    }
}

TEST_F(PointSelection, MarqueeSelectsAndShiftToggles)
{
    ShapeRecord* shape = add_square(50, 50);
    // A band over the top edge: points 0 and 1; the segments 0 (inside the
    // band), 1 and 3 (an end in it).
    const IntRect top{40 * kOne, 40 * kOne, 160 * kOne, 60 * kOne};
    const IntRect right{140 * kOne, 90 * kOne, 160 * kOne, 110 * kOne};
    struct Step {
        const IntRect* band;
        bool shift;
        uint32_t after[4];
    } steps[] = {
        {&top, false, {kShapePointMarked, kShapePointMarked, 0, kShapePointHandlesShown}},
        // Across the right edge's middle: segment 1 crosses the band with no end in it.
        {&right, true, {kShapePointMarked, kShapePointSelected, 0, kShapePointHandlesShown}},
        // With Shift, the first band again turns each of its marks over.
        {&top, true, {0, kShapePointHandlesShown, 0, 0}},
    };
    for (const Step& step : steps) {
        point_toggle_mode = step.shift;
        marquee_select_points(document_, *step.band);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(marks(shape, i), step.after[i]) << i;
        expect_closing_entry(shape);
    }

    EXPECT_TRUE(shape_meets_rect(shape, {140 * kOne, 90 * kOne, 160 * kOne, 110 * kOne}));
    EXPECT_FALSE(shape_meets_rect(shape, {70 * kOne, 70 * kOne, 130 * kOne, 130 * kOne}))
        << "inside, touching nothing";
}

TEST_F(PointSelection, OutlineHitByAnchorOrSegment)
{
    ShapeRecord* shape = add_square(50, 50);
    struct Case {
        FixedPoint at;
        uint32_t flags;
        bool hit;
    } cases[] = {
        {px(100, 51), kFloaterFillOn, true},                 // on the top edge
        {px(100, 53), kFloaterFillOn, false},                // inside, 3 below the edge
        {px(53, 53), kFloaterFillOn | kShapeNoHits, true},   // an anchor hits even so
        {px(100, 51), kFloaterFillOn | kShapeNoHits, false}, // but its outline does not
    };
    for (const Case& c : cases) {
        shape->flags = c.flags;
        EXPECT_EQ(shape_outline_hit(c.at, shape), c.hit) << c.at.x / kOne << "," << c.at.y / kOne;
    }
}

TEST_F(PointSelection, OffsetMovesAnchorWithItsHandles)
{
    ShapeRecord* shape = add_square(50, 50);
    shape_points(shape)[0].flags |= kShapePointSelected;
    shape_points(shape)[4] = shape_points(shape)[0];
    offset_selected_points(document_, px(3, 4));
    const ShapePoint* p = shape_points(shape);
    EXPECT_EQ(p[0].anchor.x, 53 * kOne);
    EXPECT_EQ(p[0].first_control.y, 54 * kOne);
    EXPECT_EQ(p[3].second_control.x, 53 * kOne) << "the handle arriving at point 0";
    EXPECT_EQ(p[3].anchor.x, 50 * kOne);
    EXPECT_EQ(p[1].anchor.x, 150 * kOne);
    EXPECT_EQ(p[0].second_control.x, 150 * kOne) << "the neighbour's end stays";
    expect_closing_entry(shape);
}

TEST_F(PointSelection, DragThatEndsWhereItBeganLeavesNoStep)
{
    ShapeRecord* shape = add_square(50, 50);
    shape_points(shape)[0].flags |= kShapePointSelected;
    shape_points(shape)[4] = shape_points(shape)[0];
    const int32_t steps = undo_steps();

    // Out 6 pixels and back: whether or not the motion counted, the total is zero.
    OktEventRecord event = button_down(50, 50);
    post_move(56, 50);
    post_move(50, 50);
    post_up(50, 50);
    drag_move_selected_points(&event);
    EXPECT_EQ(undo_steps(), steps);
    EXPECT_EQ(shape_points(shape)[0].anchor.x, 50 * kOne);

    // 7 pixels count at once: one step, the point moved.
    event = button_down(50, 50);
    post_move(57, 52);
    post_up(57, 52);
    drag_move_selected_points(&event);
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_EQ(shape_points(shape)[0].anchor.x, 57 * kOne);
    EXPECT_EQ(shape_points(shape)[0].anchor.y, 52 * kOne);
    expect_closing_entry(shape);

    // The step takes the move back and puts it forward again.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(shape_points(shape)[0].anchor.x, 50 * kOne);
    EXPECT_EQ(shape_points(shape)[0].anchor.y, 50 * kOne);
    expect_closing_entry(shape);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(shape_points(shape)[0].anchor.x, 57 * kOne);
    EXPECT_EQ(shape_points(shape)[0].anchor.y, 52 * kOne);
    expect_closing_entry(shape);
}

TEST_F(PointSelection, SyncSelectsMarkedLayersAndRecordsTheScan)
{
    ShapeRecord* a = add_square(10, 10);
    ShapeRecord* b = add_square(200, 10);
    shape_points(b)[2].flags |= kShapePointHandlesShown;
    a->selected = 1;
    recorded_.got.clear();
    EXPECT_TRUE(sync_layer_selection_from_points());
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(recorded_.got, recorder_test::hex(kScanBytes));
}

TEST_F(PointSelection, ScanTokenTextAndDamage)
{
    const ScriptTokenEntry* entry = script_token_entry(kControlPointScanToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->registration_flags, kControlPointScanFlags);
    expect_text_round_trip({"Scan", "control_point_scan", kScanBytes, "control_point_scan\n"});
    EXPECT_TRUE(parse_line("control_point_scan now").empty());
    EXPECT_EQ(run(kScriptOpExecute, recorder_test::hex(kScanBytes)), 1);
    EXPECT_EQ(run(kScriptOpExecute, recorder_test::hex("00FF 0000 0000000A 0000")), 0);
}

} // namespace shape_point_selection_test
