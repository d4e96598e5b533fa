// The brush tool driving real strokes: a click, the pen samples of a drag
// from a scripted tablet, the release, Escape in the middle, the
// straight-line style, the replay at a click and the automatic playback.
// The canvas is the dab-method tests' 700 x 600 document shown 1:1 at the
// screen's origin, so window, screen and picture coordinates agree.
#include "brush/brush_tool.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "brush/brush_tool_internal.h"
#include "brush/engine_table.h"
#include "brush/recorded_stroke.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/enable_rule_services.h"
#include "shell/event_dispatch.h"
#include "shell/front_view_state.h"
#include "tests/brush/stroke_driver_fixture.h"
#include "tests/brush/tablet_fixture.h"
#include "tests/support/not_available_notes.h"

namespace brush_tool_stroke_test {

using namespace brush_tool;
using tablet_fixture::InstalledTablet;
using tablet_fixture::pen_sample;

constexpr int32_t kOne = 0x10000;
constexpr OktPoint kScreen{768, 1024};

// Collects the stored bytes of every token recorded while it is attached.
class TokenSink : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        stored.insert(stored.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> stored;
};

class BrushToolStroke : public StrokeDriverTest {
  protected:
    void SetUp() override
    {
        StrokeDriverTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        const int32_t identity[4] = {kOne, 0, 0, kOne};
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, identity);
        installed_.install();
        tool_state() = ToolState{};
        brush_tracking = 0;
        saved_fixed_ = brush_fixed_parameters;
        brush_fixed_parameters.damping = 0;
        brush_fixed_parameters.ncubicintermediates_count = 0;
        set_brush_draw_style(0);
    }
    void TearDown() override
    {
        if (brush_tracking)
            brush_tool_track_until_release();
        detach_tokens();
        set_brush_draw_style(0);
        erase_stroke_marker();
        tool_state() = ToolState{};
        brush_tracking = 0;
        brush_fixed_parameters = saved_fixed_;
        installed_.remove();
        OktSetPort(nullptr);
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        StrokeDriverTest::TearDown();
    }

    // A click at (x, y) with a pen sample there; true when a drag started.
    bool press(double x, double y, uint16_t modifiers = 0)
    {
        tablet_.find_answers = {true};
        tablet_.queue.push_back(pen_sample(x, y, 1023, true));
        OktEventRecord event;
        event.what = kOktMouseDown;
        event.where = OktPoint{int16_t(y), int16_t(x)};
        event.modifiers = modifiers;
        return brush_tool_click(&event);
    }
    // A pen sample of the drag, fed by the idle step.
    void drag_to(double x, double y)
    {
        tablet_.queue.push_back(pen_sample(x, y, 1023, true));
        brush_tool_track_mouse();
    }
    // The pen goes up at (x, y); the mouse-up ends the drag.
    void release_at(double x, double y)
    {
        tablet_.queue.push_back(pen_sample(x, y, 1023, false));
        brush_tool_track_until_release();
    }
    // The mouse at (x, y) for the straight-line style, which reads the pointer.
    static void mouse_at(int16_t x, int16_t y)
    {
        OktHeadlessPostMove(x, y);
        OktFlushEvents(kOktEveryEvent, 0);
    }
    static OktEventRecord click_at(int16_t x, int16_t y)
    {
        OktEventRecord event;
        event.what = kOktMouseDown;
        event.where = OktPoint{y, x};
        return event;
    }
    void attach_tokens()
    {
        session_list_reset();
        tokens_session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(tokens_session_, nullptr);
        tokens_session_->stream = &tokens_;
        tokens_session_->flags = 0x0042; // open, recording
        list_insert_after(session_list()->previous, &tokens_session_->links);
    }
    void detach_tokens()
    {
        if (tokens_session_ == nullptr)
            return;
        list_unlink(&tokens_session_->links);
        session_free(tokens_session_);
        tokens_session_ = nullptr;
    }
    // The ids of the tokens recorded, in order.
    std::vector<int16_t> token_ids() const
    {
        std::vector<int16_t> ids;
        for (size_t at = 0; at + 8 <= tokens_.stored.size();) {
            ids.push_back(int16_t(load_be16(&tokens_.stored[at])));
            const uint32_t length = load_be32(&tokens_.stored[at + 4]);
            if (length < 8)
                break;
            at += length;
        }
        return ids;
    }
    // The points kept for the recorded stroke so far (before the end centres them).
    static std::vector<double> kept_x()
    {
        std::vector<double> xs;
        for (uint16_t i = 0; i < recorded_stroke.count; ++i)
            xs.push_back(recorded_stroke.points[i].x / 65536.0);
        return xs;
    }
    static std::vector<double> seen_y()
    {
        std::vector<double> ys;
        for (const SeenDab& dab : g_seen_dabs)
            ys.push_back(dab.point.y / 65536.0);
        return ys;
    }
    int32_t undo_steps() const
    {
        int32_t n = 0;
        for (CircularList* node = document_->undo_list.next; node != &document_->undo_list; node = node->next)
            ++n;
        return n;
    }

    InstalledTablet installed_;
    tablet_fixture::ScriptedTablet& tablet_ = installed_.scripted;
    BrushFixedParameters saved_fixed_;
    TokenSink tokens_;
    Session* tokens_session_ = nullptr;
};

// ---- Press, drag, release

TEST_F(BrushToolStroke, PressDragAndReleasePaintAlongThePenAtEvenSpacing)
{
    attach_tokens();
    const int32_t steps_before = undo_steps();
    ASSERT_TRUE(press(10, 10));
    EXPECT_EQ(brush_tracking, 1);
    EXPECT_TRUE(OktMouseCaptured());
    EXPECT_EQ(seen_x(), (std::vector<double>{10})); // the first dab at the press
    drag_to(16, 10);
    drag_to(16, 10); // a sample that did not move is skipped
    drag_to(20, 10);
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 12, 14, 16, 18, 20}));
    release_at(20, 10);
    EXPECT_EQ(brush_tracking, 0);
    EXPECT_FALSE(OktMouseCaptured());
    EXPECT_EQ(g_seen_dabs.size(), 6u);
    // The stroke ended: its undo step and its tokens, start to end.
    EXPECT_EQ(undo_steps(), steps_before + 1);
    const std::vector<int16_t> ids = token_ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 3);
    // Later idle steps of the window find no drag.
    drag_to(40, 10);
    EXPECT_EQ(g_seen_dabs.size(), 6u);
}

TEST_F(BrushToolStroke, SmoothingFeedsNothingForTwoSamplesThenIntermediatesPlusOnePerSegment)
{
    brush_fixed_parameters.ncubicintermediates_count = 3;
    record_next_stroke_pending = 1; // the points fed are kept, so they can be seen
    ASSERT_TRUE(press(10, 10));
    EXPECT_EQ(kept_x(), (std::vector<double>{10}));
    drag_to(20, 10);
    drag_to(30, 10);
    EXPECT_EQ(kept_x(), (std::vector<double>{10}));
    // The third sample: the segment from the first sample to the second.
    drag_to(40, 10);
    EXPECT_EQ(kept_x(), (std::vector<double>{10, 20, 22.5, 25, 27.5}));
    drag_to(50, 10);
    EXPECT_EQ(kept_x(), (std::vector<double>{10, 20, 22.5, 25, 27.5, 30, 32.5, 35, 37.5}));
    // The release adds the newest ring point as it is.
    brush_tool_track_until_release();
    EXPECT_EQ(recorded_stroke.count, 10u);
    EXPECT_EQ(seen_x().back(), 50);
}

TEST_F(BrushToolStroke, DampingAtOneHoldsThePenBackBy0xF800)
{
    brush_fixed_parameters.damping = kOne; // behaves as 0.96875
    record_next_stroke_pending = 1;
    ASSERT_TRUE(press(10, 10));
    drag_to(42, 10); // 42 + 0.96875 x (10 - 42) = 11
    EXPECT_EQ(kept_x(), (std::vector<double>{10, 11}));
    drag_to(74, 10); // 74 + 0.96875 x (11 - 74) = 12.96875
    EXPECT_EQ(kept_x(), (std::vector<double>{10, 11, 12.96875}));
    brush_tool_track_until_release();
}

TEST_F(BrushToolStroke, ShiftAndOptionConstrainTheStrokeToItsFirstDirection)
{
    record_next_stroke_pending = 1;
    ASSERT_TRUE(press(10, 10, 0x0A00));
    EXPECT_EQ(stroke_click_modifiers, 0x0A00);
    drag_to(20, 12); // about 11 degrees: the line runs horizontally
    drag_to(30, 16);
    EXPECT_EQ(kept_x(), (std::vector<double>{10, 20, 30}));
    for (double y : seen_y())
        EXPECT_EQ(y, 10);
    release_at(30, 16);
    EXPECT_EQ(recorded_stroke.count, 3u); // the release adds no point
}

TEST_F(BrushToolStroke, CommandWithShiftAndOptionDoesNotConstrain)
{
    ASSERT_TRUE(press(10, 10, 0x0B00));
    drag_to(10, 14);
    EXPECT_EQ(seen_y(), (std::vector<double>{10, 12, 14}));
    brush_tool_track_until_release();
}

// ---- Escape and the ways out of a drag

TEST_F(BrushToolStroke, EscapeMidDragEndsTheStrokeAndTheDragAndTakesNoFurtherPoint)
{
    attach_tokens();
    const int32_t steps_before = undo_steps();
    ASSERT_TRUE(press(10, 10));
    drag_to(14, 10);
    ASSERT_EQ(g_seen_dabs.size(), 3u);
    OktEventQueueElement* element = nullptr;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 27, &element), 0);
    tablet_.queue.push_back(pen_sample(20, 10, 1023, true));
    tablet_.queue.push_back(pen_sample(30, 10, 1023, true));
    brush_tool_track_mouse();
    EXPECT_EQ(g_seen_dabs.size(), 3u);
    EXPECT_EQ(brush_tracking, 0);
    EXPECT_FALSE(OktMouseCaptured());
    EXPECT_EQ(undo_steps(), steps_before + 1);
    // The mouse-up that follows finds nothing to end.
    release_at(30, 10);
    EXPECT_EQ(g_seen_dabs.size(), 3u);
    // One stroke recorded, ended once: start, the points that painted, end.
    const std::vector<int16_t> ids = token_ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 3);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int16_t(3)), 1);
}

// The event loop takes key-downs during a drag; Escape and command-period
// are handed to the stroke there, any other key only beeps.
struct CancelKeyCase {
    const char* name;
    uint32_t character;
    uint16_t modifiers;
    bool aborts;
};
const CancelKeyCase kCancelKeyCases[] = {
    {"escape", 27, 0, true},
    {"command_period", '.', kOktCmdKey, true},
    {"plain_period", '.', 0, false},
};
class BrushToolCancelKey : public BrushToolStroke, public testing::WithParamInterface<CancelKeyCase> {};

TEST_P(BrushToolCancelKey, TakenByTheEventLoopDuringADragAbortsTheStrokeOrNot)
{
    const CancelKeyCase& c = GetParam();
    ASSERT_TRUE(press(10, 10));
    drag_to(14, 10);
    ASSERT_EQ(g_seen_dabs.size(), 3u);
    OktEventRecord key{};
    key.what = kOktKeyDown;
    key.message = c.character;
    key.modifiers = c.modifiers;
    route_key_event(&key);
    drag_to(20, 10);
    if (c.aborts) {
        EXPECT_EQ(g_seen_dabs.size(), 3u);
        EXPECT_EQ(brush_tracking, 0);
        EXPECT_FALSE(OktMouseCaptured());
    } else {
        EXPECT_GT(g_seen_dabs.size(), 3u);
        EXPECT_NE(brush_tracking, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Keys, BrushToolCancelKey, testing::ValuesIn(kCancelKeyCases),
                         [](const testing::TestParamInfo<CancelKeyCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(BrushToolStroke, AClickThatCannotStartAStrokeLeavesNoCaptureNoTrackingAndSaysWhy)
{
    FloaterRecord* floater = layer_new_image(20, 20, 0);
    ASSERT_NE(floater, nullptr);
    floater->flags |= 0x40000; // not paintable
    document_->current_floater = floater;
    clear_alert_log();
    EXPECT_FALSE(press(10, 10));
    document_->current_floater = nullptr;
    picture_release(floater);
    EXPECT_FALSE(OktMouseCaptured());
    EXPECT_EQ(brush_tracking, 0);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, 606);
    EXPECT_TRUE(g_seen_dabs.empty());
}

TEST_F(BrushToolStroke, AClickOnAShapeLayerSaysConvertingItIsNotAvailable)
{
    FloaterRecord* floater = layer_new_image(20, 20, 0);
    ASSERT_NE(floater, nullptr);
    floater->type = kFloaterShape; // painting it needs it turned into an image layer first
    document_->current_floater = floater;
    {
        NotAvailableNotes notes;
        EXPECT_FALSE(press(10, 10));
        EXPECT_EQ(NotAvailableNotes::texts(),
                  std::vector<std::string>{
                      "Converting a layer to an image layer is not available in this version."});
    }
    document_->current_floater = nullptr;
    floater->type = kFloaterImage;
    picture_release(floater);
    EXPECT_EQ(brush_tracking, 0);
    EXPECT_TRUE(g_seen_dabs.empty());
}

// ---- The straight-line style

TEST_F(BrushToolStroke, StraightLinesRunFromAnchorToReleaseAndTwiceAtOnePointPaintNothing)
{
    set_brush_draw_style(1);
    record_next_stroke_pending = 1;
    OktEventRecord first = click_at(10, 10);
    EXPECT_FALSE(brush_tool_click(&first)); // the anchor: nothing tracks, nothing paints
    EXPECT_TRUE(tool_state().line.anchor_set);
    EXPECT_TRUE(tool_state().line.marker_shown);
    EXPECT_TRUE(g_seen_dabs.empty());

    OktEventRecord second = click_at(10, 10);
    ASSERT_TRUE(brush_tool_click(&second)); // the rubber band follows the mouse
    EXPECT_TRUE(OktMouseCaptured());
    EXPECT_FALSE(tool_state().line.marker_shown);
    mouse_at(30, 10);
    brush_tool_track_mouse();
    EXPECT_TRUE(tool_state().line.band_shown);
    EXPECT_TRUE(g_seen_dabs.empty());
    brush_tool_track_until_release();
    EXPECT_FALSE(tool_state().line.band_shown);
    EXPECT_FALSE(OktMouseCaptured());
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}));
    // Its two points: full pressure, synthetic times 1000 and 1000 + 20 + 1.
    ASSERT_EQ(recorded_stroke.count, 2u);
    EXPECT_EQ(recorded_stroke.points[0].time, 1000);
    EXPECT_EQ(recorded_stroke.points[1].time, 1021);
    EXPECT_EQ(recorded_stroke.points[1].pressure, kOne);
    EXPECT_EQ(recorded_stroke.points[1].wheel, 0);

    // The release point is the new anchor: a release there again paints nothing.
    OktEventRecord third = click_at(30, 10);
    ASSERT_TRUE(brush_tool_click(&third));
    brush_tool_track_until_release();
    EXPECT_EQ(g_seen_dabs.size(), 11u);
    // From there a polyline goes on.
    OktEventRecord fourth = click_at(30, 10);
    ASSERT_TRUE(brush_tool_click(&fourth));
    mouse_at(30, 14);
    brush_tool_track_until_release();
    EXPECT_EQ(seen_y(), (std::vector<double>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12, 14}));
}

TEST_F(BrushToolStroke, StraightLinesSnapToEightDirectionsWhileShiftAndOptionAreHeld)
{
    set_brush_draw_style(1);
    OktEventRecord anchor = click_at(10, 10);
    EXPECT_FALSE(brush_tool_click(&anchor));
    OktEventRecord drag = click_at(10, 10);
    ASSERT_TRUE(brush_tool_click(&drag));
    OktHeadlessPostKey(kOktKeyShift, 0, kOktShiftKey, true);
    OktHeadlessPostKey(kOktKeyOption, 0, kOktShiftKey | kOktOptionKey, true);
    mouse_at(19, 12); // 12.5 degrees off: horizontal
    brush_tool_track_mouse();
    EXPECT_EQ(tool_state().line.band_end.v, 10);
    EXPECT_EQ(tool_state().line.band_end.h, 19);
    brush_tool_track_until_release();
    for (double y : seen_y())
        EXPECT_EQ(y, 10);
    EXPECT_EQ(seen_x().back(), 18); // dabs every 2 pixels up to 19
}

TEST_F(BrushToolStroke, ErasingTheMarkerForgetsTheAnchorAndTakesTheRubberBandAway)
{
    set_brush_draw_style(1);
    OktEventRecord anchor = click_at(10, 10);
    (void)brush_tool_click(&anchor);
    OktEventRecord drag = click_at(10, 10);
    ASSERT_TRUE(brush_tool_click(&drag));
    ASSERT_TRUE(tool_state().line.band_shown);
    erase_stroke_marker();
    EXPECT_FALSE(tool_state().line.band_shown);
    EXPECT_FALSE(tool_state().line.anchor_set);
    // The release then has no anchor to draw from.
    brush_tool_track_until_release();
    EXPECT_TRUE(g_seen_dabs.empty());
    EXPECT_FALSE(OktMouseCaptured());
}

// ---- Replay at a click and automatic playback

class BrushToolReplay : public BrushToolStroke {
  protected:
    // Records the stroke (10, 10)-(30, 20): it is kept centred, (-10, -5)-(10, 5).
    void record_a_stroke()
    {
        record_next_stroke();
        ASSERT_TRUE(stroke_start(pen_at(10, 10)));
        stroke_add_point(pen_at(30, 20));
        stroke_end();
        ASSERT_EQ(recorded_stroke.count, 2u);
        g_seen_dabs.clear();
    }
};

TEST_F(BrushToolReplay, APlaybackClickReplaysCentredOnItOrFromItWithShiftAndOption)
{
    record_a_stroke();
    toggle_auto_playback();
    attach_tokens();
    EXPECT_FALSE(press(100, 100));
    ASSERT_FALSE(g_seen_dabs.empty());
    EXPECT_EQ(g_seen_dabs.front().point.x, 90 * kOne);
    EXPECT_EQ(g_seen_dabs.front().point.y, 95 * kOne);
    EXPECT_FALSE(OktMouseCaptured());

    g_seen_dabs.clear();
    EXPECT_FALSE(press(200, 100, 0x0A00));
    ASSERT_FALSE(g_seen_dabs.empty());
    EXPECT_EQ(g_seen_dabs.front().point.x, 200 * kOne);
    EXPECT_EQ(g_seen_dabs.front().point.y, 100 * kOne);
    // Token 71 for each click: the point and the centred flag.
    const std::vector<uint8_t> expected = {0x00, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00,
                                           0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x01,
                                           0x00, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00,
                                           0xC8, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(tokens_.stored, expected);
}

TEST_F(BrushToolReplay, AutomaticPlaybackOfNoReplaysStillOpensAndClosesItsUndoStep)
{
    record_a_stroke();
    attach_tokens();
    const int32_t steps = undo_steps();
    auto_playback_run(true, 0);
    EXPECT_TRUE(g_seen_dabs.empty());
    EXPECT_EQ(undo_steps(), steps + 1);
    UndoRecord* step = undo_newest_record();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->label, 72);
    EXPECT_EQ(stroke_playback_mode, 0); // restored
    EXPECT_FALSE(stroke_undo_suspended);
    // Token 72 with the count done.
    EXPECT_EQ(tokens_.stored,
              (std::vector<uint8_t>{0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0, 0, 0, 0}));
}

TEST_F(BrushToolReplay, AutomaticPlaybackReplaysCountTimesInsideOneUndoStep)
{
    record_a_stroke();
    attach_tokens();
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    const int32_t steps = undo_steps();
    auto_playback_run(true, 3);
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_NE(read_plane(&document_->color_plane, kHeight, kWidth), before);
    EXPECT_EQ(tokens_.stored,
              (std::vector<uint8_t>{0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0, 0, 0, 3}));
    // Three whole replays of the same stroke: the same number of dabs each.
    ASSERT_FALSE(g_seen_dabs.empty());
    EXPECT_EQ(g_seen_dabs.size() % 3, 0u);
    // Undo takes all three back at once.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_F(BrushToolReplay, AutomaticPlaybackFromTheMenuStopsAtAKeyAndWhenNothingReplays)
{
    const std::vector<uint8_t> none_done = {0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0, 0, 0, 0};
    attach_tokens();
    // Nothing recorded: the first replay fails and the run ends there.
    replay_last_stroke_cmd();
    EXPECT_TRUE(g_seen_dabs.empty());
    ASSERT_NE(undo_newest_record(), nullptr);
    EXPECT_EQ(undo_newest_record()->label, 72);
    EXPECT_EQ(tokens_.stored, none_done);
    // A key already waiting stops it before its first replay, and is taken.
    record_a_stroke();
    tokens_.stored.clear();
    OktEventQueueElement* element = nullptr;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 'a', &element), 0);
    replay_last_stroke_cmd();
    EXPECT_TRUE(g_seen_dabs.empty());
    OktEventRecord left;
    EXPECT_FALSE(OktOSEventAvail(kOktKeyDownMask, &left));
    EXPECT_EQ(tokens_.stored, none_done);
}

// ---- The commands

TEST_F(BrushToolReplay, RecordingTheNextStrokeAndPlaybackExcludeEachOther)
{
    attach_tokens();
    toggle_auto_playback();
    EXPECT_TRUE(auto_playback_on());
    record_next_stroke();
    EXPECT_TRUE(record_next_stroke_armed());
    EXPECT_FALSE(auto_playback_on());
    toggle_auto_playback();
    toggle_auto_playback();
    EXPECT_FALSE(auto_playback_on());
    EXPECT_EQ(token_ids(), (std::vector<int16_t>{69, 68, 69, 70}));
    // The end of the recorded stroke disarms the recording.
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_end();
    EXPECT_FALSE(record_next_stroke_armed());
}

TEST_F(BrushToolReplay, TheCommandsAreBoundToTheirRows)
{
    reset_command_routines();
    bind_brush_tool_commands();
    for (const char* name : {"record_next_stroke", "toggle_auto_playback", "replay_last_stroke_cmd"})
        EXPECT_NE(bound_command_routine(name), nullptr) << name;
    reset_command_routines();
}

} // namespace brush_tool_stroke_test
