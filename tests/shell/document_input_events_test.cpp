// Clicks, idle steps and releases handed to a document window's record on
// the headless backend: the tracking byte, background windows, the space
// bar, clone point drags and the tracking table's order.
#include <gtest/gtest.h>

#include "brush/brush_tool.h"
#include "color/dropper.h"
#include "layers/floater_tree.h"
#include "layers/magic_wand.h"
#include "layers/paint_bucket.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/enable_rule_services.h"
#include "shell/document_input.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/input_services.h"
#include "shell/toolbox.h"
#include "tests/shell/window_object_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/property_bar_scope.h"
#include "tests/support/silent_alerts.h"

namespace {

using window_object_fixture::WindowObjectTest;

constexpr int32_t kOne = 0x10000;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
// Window content at global (40, 60), 200 x 100: the image area is local
// (0, 0) to (185, 85), the scroll bars beyond.
constexpr OktRect kContent{60, 40, 160, 240};

class DocumentInput : public WindowObjectTest {
  protected:
    void SetUp() override
    {
        WindowObjectTest::SetUp();
        reset_enable_rule_stand_ins();
        front_ = open_document("front", front_document_);
        back_ = open_document("back", back_document_);
        g_front_document = &front_document_;
        g_front_document_window = front_->window;
        saved_tool_ = current_tool;
        alt_picks_color = 0;
        clone_points() = ClonePoints{};
    }
    void TearDown() override
    {
        release_space();
        dropper_tracking = brush_tracking = path_tool_tracking = bucket_fill_pending = wand_tracking = 0;
        clone_source_point_drag = clone_destination_point_drag = 0;
        clone_points() = ClonePoints{};
        clone_point_set = 0;
        clone_offset_pending = 0;
        g_front_document = nullptr;
        g_front_document_window = nullptr;
        current_tool = saved_tool_;
        alt_picks_color = 1;
        reset_enable_rule_stand_ins();
        WindowObjectTest::TearDown();
    }
    DocumentWindowObject* open_document(const char* title, DocumentRecord& document)
    {
        DocumentWindowObject* record = open<DocumentWindowObject>(title, kWindowKindDocument, kContent);
        record->document = &document;
        // Empty lists, as a new picture has them: the menu rules walk them.
        for (CircularList* list :
             {&document.undo_list, &document.redo_list, &document.floaters, &document.paths,
              &document.annotations, &document.user_masks, &document.channels})
            list_init(list);
        document.zoom = kOne;
        document.window_rect = OktRect{0, 0, 85, 185};
        view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        return record;
    }
    static void click(WindowObject* record, int16_t h, int16_t v, uint16_t modifiers = 0)
    {
        OktEventRecord event;
        event.what = kOktMouseDown;
        event.where = OktPoint{v, h};
        event.modifiers = modifiers;
        document_mouse_down(record, &event);
    }
    static void hold_space()
    {
        OktHeadlessPostKey(kOktKeySpace, ' ', 0, true);
        OktFlushEvents(kOktEveryEvent, 0);
    }
    static void release_space()
    {
        OktHeadlessPostKey(kOktKeySpace, ' ', 0, false);
        OktFlushEvents(kOktEveryEvent, 0);
    }
    void add_source_point(int16_t h, int16_t v)
    {
        ClonePoints& points = clone_points();
        points.source[points.source_count++] = ClonePoint{h, v, double(h), double(v)};
    }

    DocumentRecord front_document_{};
    DocumentRecord back_document_{};
    DocumentWindowObject* front_ = nullptr;
    DocumentWindowObject* back_ = nullptr;
    int16_t saved_tool_ = 1;
    OktEventRecord up_event_{.what = kOktMouseUp};
};

TEST_F(DocumentInput, ClickWhileTrackingIsIgnored)
{
    current_tool = 1;
    add_source_point(50, 50);
    front_->wants_idle = 1; // an operation is still tracking
    click(front_, 52, 50, kOktShiftKey);
    EXPECT_EQ(clone_source_point_drag, 0);
    front_->wants_idle = 0;
    click(front_, 52, 50, kOktShiftKey);
    EXPECT_EQ(clone_source_point_drag, 1);
}

TEST_F(DocumentInput, DropperInABackgroundWindowPicksWithoutActivating)
{
    current_tool = 19;
    click(back_, 50, 50);
    EXPECT_EQ(back_->wants_idle, 1); // picking tracks the mouse in that window
    EXPECT_EQ(front_->wants_idle, 0);
    EXPECT_EQ(g_front_document, &front_document_);

    // On the scroll bars, or with a tool that does not pick, the click activates.
    back_->wants_idle = 0;
    click(back_, 50, 90);
    EXPECT_EQ(back_->wants_idle, 0);
    current_tool = 3;
    click(back_, 50, 50);
    EXPECT_EQ(back_->wants_idle, 0);
}

TEST_F(DocumentInput, ColourPickerInTheFrontWindowTracks)
{
    current_tool = 1;
    click(front_, 50, 50, kOktCmdKey); // cmd picks in this scheme
    EXPECT_EQ(front_->wants_idle, 1);
}

TEST_F(DocumentInput, ContextClickAndChromeDoNotReachTheTool)
{
    current_tool = 19;
    click(front_, 50, 50, kOktControlKey);
    EXPECT_EQ(front_->wants_idle, 0);
    click(front_, 190, 50); // the vertical scroll bar
    EXPECT_EQ(front_->wants_idle, 0);
}

// With the brush tool and the program's modifier scheme (option picks the
// colour, cmd reaches the layer adjuster), an option click picks the colour
// until the release instead of painting, and the layer adjuster picks the
// floater under the click.
TEST_F(DocumentInput, OptionClickWithTheBrushPicksTheColourUntilTheRelease)
{
    current_tool = 1;
    alt_picks_color = 1;
    NotAvailableNotes notes;
    click(front_, 50, 50, kOktOptionKey);
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
    EXPECT_EQ(dropper_tracking, 1);
    EXPECT_EQ(dropper_state().document, &front_document_);
    EXPECT_EQ(brush_tracking, 0) << "no stroke instead";
    document_mouse_up(front_, &up_event_);
    EXPECT_EQ(dropper_tracking, 0);
    EXPECT_EQ(dropper_state().document, nullptr);
}

TEST_F(DocumentInput, CommandClickWithTheBrushPicksTheFloaterUnderIt)
{
    current_tool = 1;
    alt_picks_color = 1;
    FloaterRecord floater{};
    floater.type = kFloaterImage;
    floater.opacity = 0xFFFF;
    floater.bounds = OktRect{40, 40, 60, 60};
    list_init(&floater.floaters);
    list_init(&floater.paths);
    list_insert_after(&front_document_.floaters, &floater);
    front_document_.window = front_->window;
    NotAvailableNotes notes;
    click(front_, 50, 50, kOktCmdKey);
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
    EXPECT_EQ(front_document_.current_floater, &floater);
    EXPECT_EQ(brush_tracking, 0) << "no stroke instead";
    list_unlink(&floater);
    front_document_.window = nullptr;
    front_document_.current_floater = nullptr;
    g_front_current_floater = nullptr;
}

TEST_F(DocumentInput, SpaceBarTurnsToolsIntoTheGrabber)
{
    current_tool = 1; // the brush: with the space bar held a click drags the view instead
    hold_space();
    click(front_, 50, 50);
    EXPECT_EQ(brush_tracking, 0);
    EXPECT_EQ(front_->wants_idle, 1);
    document_mouse_up(front_, &up_event_);
    EXPECT_EQ(front_->wants_idle, 0);

    current_tool = 13; // the text tool keeps its clicks
    click(front_, 50, 50);
    EXPECT_EQ(front_->wants_idle, 0);

    current_tool = 1; // shift on a pattern drags its offset and tracks nothing
    front_document_.is_pattern = 1;
    click(front_, 50, 50, kOktShiftKey);
    EXPECT_EQ(front_->wants_idle, 0);
}

TEST_F(DocumentInput, ShapeToolsSwitchBetweenSelectAndPointTools)
{
    const PropertyBarScope property_bar;
    current_tool = 14;
    click(front_, 50, 50, kOktCmdKey);
    EXPECT_EQ(current_tool, 25);
    click(front_, 50, 50);
    EXPECT_EQ(current_tool, 14);
}

TEST_F(DocumentInput, ClonePointWithinTenPixelsDragsElsewhereSetsANewOne)
{
    current_tool = 1;
    add_source_point(50, 50);
    click(front_, 80, 60, kOktShiftKey); // far: the single source point moves there
    EXPECT_EQ(clone_source_point_drag, 0);
    EXPECT_EQ(front_->wants_idle, 1);
    EXPECT_EQ(clone_points().source_count, 1);
    EXPECT_EQ(clone_points().source[0].h, 80);
    EXPECT_EQ(clone_points().source[0].v, 60);
    document_mouse_up(front_, &up_event_);

    click(front_, 86, 68, kOktShiftKey); // 10 pixels away
    EXPECT_EQ(clone_source_point_drag, 1);
    EXPECT_EQ(clone_points().markers_shown, 0);
    EXPECT_EQ(front_->wants_idle, 1);

    // While held the point follows the mouse (global = local + (40, 60)).
    OktHeadlessPostMove(40 + 70, 60 + 30);
    OktFlushEvents(kOktEveryEvent, 0);
    EXPECT_EQ(document_idle(front_, &up_event_), 0);
    const ClonePoint& point = clone_points().source[0];
    EXPECT_EQ(point.h, 70);
    EXPECT_EQ(point.v, 30);
    EXPECT_DOUBLE_EQ(point.x, 70.0);
    EXPECT_DOUBLE_EQ(point.y, 30.0);

    document_mouse_up(front_, &up_event_);
    EXPECT_EQ(clone_source_point_drag, 0);
    EXPECT_EQ(clone_points().markers_shown, 1);
    EXPECT_EQ(front_->wants_idle, 0);
}

TEST_F(DocumentInput, CloneDestinationPointsUseTheirOwnList)
{
    current_tool = 1;
    add_source_point(50, 50);
    click(front_, 50, 50, kOktCmdKey | kOktShiftKey); // destination points: none there
    EXPECT_EQ(clone_destination_point_drag, 0);
    EXPECT_EQ(clone_source_point_drag, 0);
}

TEST_F(DocumentInput, IdleRunsTheFirstTrackingFlagInTableOrder)
{
    // A pending bucket fill whose button is already up ends in the idle step...
    bucket_fill_pending = 1;
    front_->wants_idle = 1;
    OktEventRecord event;
    event.what = kOktNullEvent;
    EXPECT_EQ(document_idle(front_, &event), 0);
    EXPECT_EQ(event.what, kOktMouseUp);
    EXPECT_EQ(front_->wants_idle, 0);

    // Colour picking, earlier in the table, runs instead while the button is
    // held...
    current_tool = 1;
    alt_picks_color = 1;
    click(front_, 50, 50, kOktOptionKey);
    ASSERT_EQ(dropper_tracking, 1);
    OktHeadlessPostMouse(kContent.left + 50, kContent.top + 50, 1, true);
    event.what = kOktNullEvent;
    EXPECT_EQ(document_idle(front_, &event), 0);
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(front_->wants_idle, 1);
    EXPECT_EQ(dropper_tracking, 1);
    // ... and, like the grabber, ends as a release once the button is found
    // up, so that a lost release cannot leave the window ignoring clicks.
    OktHeadlessPostMouse(kContent.left + 50, kContent.top + 50, 1, false);
    EXPECT_EQ(document_idle(front_, &event), 0);
    EXPECT_EQ(event.what, kOktMouseUp);
    EXPECT_EQ(front_->wants_idle, 0);
    EXPECT_EQ(dropper_tracking, 0);
}

TEST_F(DocumentInput, MouseUpEndsTheFirstTrackingFlagAndClearsTheByte)
{
    clone_source_point_drag = 1;
    path_tool_tracking = 1;
    front_->wants_idle = 1;
    document_mouse_up(front_, &up_event_);
    EXPECT_EQ(path_tool_tracking, 0); // the path tool's release clears its flag
    EXPECT_EQ(clone_source_point_drag, 1);
    EXPECT_EQ(front_->wants_idle, 0);
    document_mouse_up(front_, &up_event_);
    EXPECT_EQ(clone_source_point_drag, 0);
}

TEST_F(DocumentInput, InteractionInProgressLeavesOutGrabberAndClonePointDrags)
{
    EXPECT_FALSE(interaction_in_progress());
    clone_source_point_drag = clone_destination_point_drag = 1;
    EXPECT_FALSE(interaction_in_progress());
    for (uint8_t* flag :
         {&dropper_tracking, &brush_tracking, &path_tool_tracking, &bucket_fill_pending, &wand_tracking}) {
        *flag = 1;
        EXPECT_TRUE(interaction_in_progress());
        *flag = 0;
    }
}

} // namespace
