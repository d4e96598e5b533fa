// The main loop on a scripted event queue: input is posted through the
// headless hooks from the wait's idle hook, the loop runs until a step asks
// it to quit, and the tests check what was dispatched and the sleep each wait
// was given.
#include "shell/main_event_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/player.h"
#include "shell/idle_work.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/window_object_fixture.h"

namespace main_event_loop_test {
namespace {

using window_object_fixture::calls;
using window_object_fixture::WindowObjectTest;

// One step per wait the loop makes; after the last the hook says stop.
using WaitSteps = window_test::Script;

// Asks the loop to quit as the quit request does while it waits, and posts
// a key-up so that the wait ends with an event that ends the pass.
void quit_now()
{
    ASSERT_EQ(in_wait_next_event, 1);
    quit_requested = 1;
    OktPPostEvent(kOktKeyUp, 0, nullptr);
}

// The sleep of the wait the step runs in.
void note_sleep()
{
    calls().push_back("sleep " + std::to_string(wait_sleep_ticks));
}

constexpr OktPoint kSentinel{-5, -5};

class MainEventLoop : public WindowObjectTest {
  protected:
    void SetUp() override
    {
        WindowObjectTest::SetUp();
        ASSERT_TRUE(event_loop_regions_make());
        quit_requested = 0;
        shutdown_done = 0;
        event_sleep_ticks = 0;
        app_in_front = 1;
        previous_event_real = 0;
        background_work_armed = 0;
        last_mouse_point = kSentinel;
        playback_state() = PlaybackState{};
        // The pointer rests on the desktop, inside every mouse region.
        OktHeadlessPostMove(600, 380);
    }
    void TearDown() override
    {
        event_loop_regions_dispose();
        quit_requested = 0;
        // A case that plays leaves no playback behind for the next.
        playback_state() = PlaybackState{};
        WindowObjectTest::TearDown();
    }
};

TEST_F(MainEventLoop, OnlyTheFrontMostIdleWantingRecordGetsIdleTimeAndSetsTheSleep)
{
    WindowObject* plain = open<WindowObject>("A", kWindowKindPlain);
    WindowObject* first = open<WindowObject>("B", kWindowKindPlain);
    WindowObject* second = open<WindowObject>("C", kWindowKindPlain);
    first->wants_idle = 1;
    second->wants_idle = 1;
    (void)plain;
    settle();
    WaitSteps steps({note_sleep, quit_now});
    main_event_loop();
    // The first wait does not sleep; its null event gives B idle time, whose
    // 7 ticks are the next wait's sleep; that wait's null event again goes
    // to B. The full idle pass never ran.
    EXPECT_EQ(calls(), (std::vector<std::string>{"idle B", "sleep 7", "idle B"}));
    EXPECT_EQ(last_mouse_point, kSentinel);
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(MainEventLoop, ANullEventBeforeTheSleepEndsWaitsAgainForTheRemainder)
{
    event_sleep_ticks = 30;
    uint32_t first_start = 0;
    WaitSteps steps({[&] {
                         note_sleep();
                         first_start = wait_start_tick;
                     },
                     [&] {
                         // No cursor pass ran between the two waits.
                         EXPECT_EQ(last_mouse_point, kSentinel);
                         EXPECT_GT(wait_sleep_ticks, 0u);
                         EXPECT_LE(wait_sleep_ticks, 30u - (wait_start_tick - first_start));
                         quit_now();
                     }});
    main_event_loop();
    EXPECT_EQ(calls(), (std::vector<std::string>{"sleep 30"}));
}

TEST_F(MainEventLoop, AfterTheSleepTheFullIdlePassRunsTheCursorPassAndAsksForThirtyTicks)
{
    WaitSteps steps({[] {
        note_sleep();
        calls().push_back("mouse " + window_object_fixture::point_text(last_mouse_point));
        quit_now();
    }});
    main_event_loop();
    EXPECT_EQ(calls(), (std::vector<std::string>{"sleep 30", "mouse 600,380"}));
}

TEST_F(MainEventLoop, AnIdleWantingRecordLowersTheSleepOnlyWhenItAsksForLess)
{
    WindowObject* record = open<WindowObject>("A", kWindowKindPlain);
    record->wants_idle = 1;
    window_object_fixture::idle_answer() = 45;
    event_sleep_ticks = 30;
    settle();
    // The short idle pass sets 30 before the record answers 45.
    WaitSteps steps({[] {}, note_sleep, quit_now});
    main_event_loop();
    EXPECT_EQ(calls(), (std::vector<std::string>{"idle A", "sleep 30", "idle A"}));
}

TEST_F(MainEventLoop, AClickGoesToTheRecordWithALocalPointAndItsMouseUpFollows)
{
    WindowObject* record = open<WindowObject>("A", kWindowKindPlain, OktRect{60, 40, 160, 240});
    open<WindowObject>("B", kWindowKindPlain, OktRect{200, 300, 300, 500});
    event_sleep_ticks = 30;
    settle();
    // The ticks count from the first time they are read; an event posted in
    // the first sixtieth of a second would carry tick 0.
    while (OktTickCount() == 0)
        std::this_thread::yield();
    WaitSteps steps({[] {
                         OktHeadlessPostMouse(50, 70, 1, true);
                         OktHeadlessPostMouse(50, 70, 1, false);
                     },
                     quit_now});
    main_event_loop();
    // The full idle pass after them sets the cursor of the window under it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"click A 10,10", "up A", "cursor A 10,10"}));
    EXPECT_EQ(mouse_up_target, record);
    EXPECT_NE(last_mouse_down_tick, 0u);
    EXPECT_GE(last_mouse_up_tick, last_mouse_down_tick);
}

TEST_F(MainEventLoop, AnUpdateIsDrawnBetweenBeginAndEndUpdate)
{
    open<WindowObject>("A", kWindowKindPlain);
    WaitSteps steps({quit_now});
    main_event_loop();
    // The new window's activation comes first, then its update.
    EXPECT_EQ(calls(), (std::vector<std::string>{"activate A 1", "update A 6 in"}));
}

TEST_F(MainEventLoop, ActivateEventsGoToTheRecordsOfBothWindows)
{
    WindowObject* back = open<WindowObject>("Back", kWindowKindPlain, OktRect{60, 40, 160, 240});
    open<WindowObject>("Front", kWindowKindPlain, OktRect{200, 300, 300, 500});
    settle();
    OktSelectWindow(back->window);
    event_sleep_ticks = 30;
    WaitSteps steps({quit_now});
    main_event_loop();
    EXPECT_EQ(calls(), (std::vector<std::string>{"activate Front 0", "activate Back 1"}));
}

TEST_F(MainEventLoop, AQuitRequestEndsTheLoopAtTheTopOfThePass)
{
    quit_requested = 1;
    EXPECT_FALSE(main_event_loop_pass());
    EXPECT_TRUE(calls().empty());
}

TEST_F(MainEventLoop, AScriptThatPlaysMakesTheWaitNotSleep)
{
    event_sleep_ticks = 30;
    playback_state().playing = 1;
    // Playing with no player: the playback step finds nothing and the play
    // state is cleared, so the next wait sleeps again.
    OktPPostEvent(kOktKeyUp, 0, nullptr);
    ASSERT_TRUE(main_event_loop_pass());
    EXPECT_EQ(wait_sleep_ticks, 0u);
}

TEST_F(MainEventLoop, KeyIsDownReadsTheKeyMap)
{
    OktHeadlessPostKey(kOktKeyS, 's', 0, true);
    OktEventRecord event;
    ASSERT_TRUE(OktGetNextEvent(kOktKeyDownMask, &event));
    EXPECT_TRUE(key_is_down(kOktKeyS));
    EXPECT_FALSE(key_is_down(kOktKeyA));
    EXPECT_FALSE(key_is_down(200));
    OktHeadlessPostKey(kOktKeyS, 's', 0, false);
    OktGetNextEvent(kOktKeyUpMask, &event);
    EXPECT_FALSE(key_is_down(kOktKeyS));
}

TEST_F(MainEventLoop, FlushingMouseEventsHandlesThemAsTheLoopWouldAndLeavesTheRest)
{
    open<WindowObject>("A", kWindowKindPlain, OktRect{60, 40, 160, 240});
    OktHeadlessPostMouse(45, 65, 1, true);
    OktHeadlessPostMouse(45, 65, 1, false);
    OktHeadlessPostKey(kOktKeyS, 's', 0, true);
    flush_mouse_events();
    EXPECT_EQ(calls(), (std::vector<std::string>{"click A 5,5", "up A"}));
    OktEventRecord event;
    EXPECT_FALSE(OktOSEventAvail(kOktMouseDownMask | kOktMouseUpMask, &event));
    EXPECT_TRUE(OktOSEventAvail(kOktKeyDownMask, &event));
}

// Regions the records answer, in their local coordinates.
int16_t add_left_half(WindowObject* object, OktPoint, bool, OktRegion* region)
{
    OktSetRectRgn(region, 0, 0, 100, 100);
    calls().push_back("region " + window_object_fixture::name_of(object));
    return kMouseRegionAdd;
}
int16_t final_region(WindowObject* object, OktPoint local, bool under_mouse, OktRegion* region)
{
    OktSetRectRgn(region, 10, 10, 20, 20);
    calls().push_back("final " + window_object_fixture::name_of(object) + " " +
                      window_object_fixture::point_text(local) + (under_mouse ? " under" : ""));
    return kMouseRegionFinal;
}

TEST_F(MainEventLoop, TheMouseRegionIsTheScreenLessTheAddedRegions)
{
    WindowObject* a = open<WindowObject>("A", kWindowKindPlain, OktRect{60, 40, 160, 240});
    a->mouse_region = add_left_half;
    update_mouse_region(OktPoint{380, 600});
    EXPECT_FALSE(OktPtInRgn(OktPoint{70, 50}, mouse_region));  // inside A's half: global (40..140, 60..160)
    EXPECT_TRUE(OktPtInRgn(OktPoint{70, 150}, mouse_region));  // A's other half
    EXPECT_TRUE(OktPtInRgn(OktPoint{10, 10}, mouse_region));   // the menu bar is screen too
    EXPECT_TRUE(OktPtInRgn(OktPoint{380, 600}, mouse_region)); // the desktop
}

TEST_F(MainEventLoop, AFinalRegionEndsTheWalkAndIsTheWholeMouseRegion)
{
    WindowObject* back = open<WindowObject>("Back", kWindowKindPlain, OktRect{60, 40, 160, 240});
    WindowObject* front = open<WindowObject>("Front", kWindowKindPlain, OktRect{200, 300, 300, 500});
    window_object_move_to_front(front);
    front->mouse_region = final_region;
    back->mouse_region = add_left_half;
    update_mouse_region(OktPoint{250, 350});
    EXPECT_EQ(calls(), (std::vector<std::string>{"final Front 50,50 under"}));
    OktRect bounds;
    OktGetRegionBounds(mouse_region, &bounds);
    EXPECT_EQ(bounds, (OktRect{210, 310, 220, 320}));
}

} // namespace
} // namespace main_event_loop_test
