// The full idle pass's background tile work and its reports, the cursor
// pass, and the work at the end of every pass.
#include "shell/idle_work.h"

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/swap_file.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "shell/window_object.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/user_abort.h"

namespace idle_work_test {
namespace {

// Puts the globals that the idle pass reads into one known state before a test: app in front,
// nothing armed, last event just now, no shutdown. From there a pass finds an active user and
// holds back the background work, so a test changes just the globals its own case needs.
class IdleWork : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        window_object_list_init();
        set_swap_error_flag(false);
        set_tile_lost_flag(false);
        shutdown_done = 0;
        app_in_front = 1;
        background_work_armed = 0;
        last_event_tick = OktTickCount();
        // OktPoint holds v first and then h, so this point is 380 down and 600 across and lies
        // inside the 400 by 640 screen.
        event.where = OktPoint{380, 600};
        // The reports are read from the alert log; nobody answers them here.
        was_silent_ = alerts_silent();
        set_alerts_silent(true);
    }
    // These globals outlive the fixture, so they are put back here for whichever test runs next.
    // The headless windows and events are reset while the backend is still set.
    void TearDown() override
    {
        set_swap_error_flag(false);
        set_tile_lost_flag(false);
        set_alerts_silent(was_silent_);
        app_in_front = 1;
        background_work_armed = 0;
        shutdown_done = 0;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        TileStoreTest::TearDown();
    }
    // Gives the logged alerts in log order, so one comparison checks which reports were made, how
    // many and in what sequence.
    std::vector<int16_t> alerts() const
    {
        std::vector<int16_t> indexes;
        for (const AlertLogEntry& entry : alert_log())
            indexes.push_back(entry.index);
        return indexes;
    }

    OktEventRecord event;
    bool was_silent_ = false;
};

struct BackgroundCase {
    const char* name;
    bool in_front;
    uint32_t idle_ticks; // since the last real event
    bool armed;          // already armed by an earlier pass
    bool writing_off;    // the preference that stops background writing
    bool written;        // the dirty tile was written out
    uint32_t sleep;      // what the pass asks of the next wait
};

// The idle times 10 and 151 lie on either side of the limit for a user in front. A sleep of 0 goes
// with writing in front. A pass in the background writes as well but still asks for 30, and so
// does a pass that writes nothing.
const BackgroundCase kBackgroundCases[] = {
    {"UserActiveInFrontWaits", true, 10, false, false, false, 30},
    {"UserIdleLongEnoughWrites", true, 151, false, false, true, 0},
    {"InTheBackgroundWritesAndSleeps", false, 0, false, false, true, 30},
    {"ArmedStaysArmedUntilTheNextEvent", true, 0, true, false, true, 0},
    {"ThePreferenceStopsTheWriting", true, 500, false, true, false, 30},
};

class BackgroundWork : public IdleWork, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundWork, WritesTheOldestDirtyTileOnlyWhenTheUserLetsIt)
{
    const BackgroundCase& c = GetParam();
    ASSERT_TRUE(open_swap_file(0));
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    // The tile has to be dirty before the pass, or the rows that expect no writing would fail on
    // the flag check below.
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    write_pattern(slot_of(tile)->data, 7);
    app_in_front = c.in_front ? 1 : 0;
    background_work_armed = c.armed ? 1 : 0;
    general_prefs().background_writing_off = c.writing_off ? 1 : 0;
    // The tick count is compared as a difference, as when the clock wraps.
    last_event_tick = OktTickCount() - c.idle_ticks;
    full_idle_pass(&event);
    EXPECT_EQ((slot_of(tile)->flags & SLOT_DIRTY) == 0, c.written);
    EXPECT_EQ(event_sleep_ticks, c.sleep);
    EXPECT_TRUE(alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundWork, testing::ValuesIn(kBackgroundCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(IdleWork, ASwapErrorAndALostTileAreEachReportedOnceInThatOrder)
{
    set_swap_error_flag(true);
    set_tile_lost_flag(true);
    // Being in the background lets the background work run in this pass, and the report of a lost
    // tile waits for that work. The second pass finds both flags cleared and so adds nothing to
    // the log.
    app_in_front = 0;
    full_idle_pass(&event);
    EXPECT_EQ(alerts(), (std::vector<int16_t>{kAlertSwapError, kAlertTileLost}));
    EXPECT_FALSE(swap_error_flag());
    EXPECT_FALSE(tile_lost_flag());
    full_idle_pass(&event);
    EXPECT_EQ(alerts().size(), 2u);
}

// The fixture's active user in front holds the background work back. The flag must stay set, or
// the loss would never be reported by a later pass.
TEST_F(IdleWork, ALostTileWaitsForTheBackgroundWork)
{
    set_tile_lost_flag(true);
    full_idle_pass(&event);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(tile_lost_flag());
}

TEST_F(IdleWork, TheCursorPassRemembersThePointAndAsksForAHundredTicks)
{
    last_mouse_point = OktPoint{};
    EXPECT_EQ(idle_adjust_cursor(&event), 100);
    EXPECT_EQ(last_mouse_point, (OktPoint{380, 600}));
}

TEST_F(IdleWork, AfterShutdownTheCursorPassDoesNotRun)
{
    shutdown_done = 1;
    // A point off the screen that differs from the event's, so a cursor pass that ran after all
    // would overwrite it and show up.
    last_mouse_point = OktPoint{-5, -5};
    full_idle_pass(&event);
    EXPECT_EQ(last_mouse_point, (OktPoint{-5, -5}));
    EXPECT_EQ(event_sleep_ticks, 30u);
}

TEST_F(IdleWork, PictureChangesAreConsumedOnlyWithTheButtonUp)
{
    picture_change_pending = 1;
    picture_change_by_stroke = 1;
    // Posting takes h before v, the reverse of OktPoint. The event is then taken from the queue
    // before the work runs, and the pending flags must survive as long as the button is down.
    OktHeadlessPostMouse(600, 380, 1, true);
    OktEventRecord taken;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &taken));
    end_of_pass_work();
    EXPECT_EQ(picture_change_pending, 1);
    EXPECT_EQ(picture_change_by_stroke, 1);
    OktHeadlessPostMouse(600, 380, 1, false);
    ASSERT_TRUE(OktGetNextEvent(kOktMouseUpMask, &taken));
    end_of_pass_work();
    EXPECT_EQ(picture_change_pending, 0);
    EXPECT_EQ(picture_change_by_stroke, 0);
}

TEST_F(IdleWork, TheFontMenuFollowsTheFontCount)
{
    // No real count is -1, so the work at the end of the pass is bound to see a change.
    font_count_seen = -1;
    end_of_pass_work();
    EXPECT_EQ(font_count_seen, OktGetScriptManagerVariable(22));
}

TEST(IdleWorkResources, TheMessagesOfTheIdleWorkAreInTheLocalizedLibrary)
{
    const int16_t library = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(library, 0) << OktResError();
    for (int16_t index : {kAlertTileLost, kAlertSwapError}) {
        uint8_t text[256] = {};
        // The alert's index also serves as the string's index in list 1. The result is a counted
        // string, so a first byte above zero means the message has text.
        OktGetIndString(text, 1, index);
        EXPECT_GT(text[0], 0) << index;
    }
    OktCloseResFile(library);
}

} // namespace
} // namespace idle_work_test
