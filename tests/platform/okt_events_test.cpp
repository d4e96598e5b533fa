/*
 * Checks how posted input becomes queued event records and how callers look at them, take them out
 * or wait for them. Keys and mouse actions posted through the headless calls stay pending until a
 * poll such as OktStillDown takes them in, while OktPPostEvent appends straight to the linked
 * queue. Idle hooks, a message filter and a window event source plug into those polls, so each is
 * installed before the call it should affect. That state outlives a single test, so the fixture
 * resets the event layer around each one, and the tests that install a filter or window source
 * remove it themselves.
 */
#include "platform/okt_events.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/backend/headless_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_native.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"

namespace {

class EventQueue : public testing::Test {
  protected:
    void SetUp() override
    {
        // With no explicit backend the tests run on the headless one; the presentation test at the
        // end depends on finding it current.
        OktSetBackend(nullptr);
        OktHeadlessResetEvents();
    }
    void TearDown() override { OktHeadlessResetEvents(); }

    // Counts by walking the links from the head, so it sees only events already taken into the
    // queue, not input that is still pending.
    static int queued()
    {
        int n = 0;
        for (const OktEventQueueElement* e = OktGetEvQHdr()->head; e; e = e->next)
            ++n;
        return n;
    }
};

} // namespace

TEST_F(EventQueue, RawKeysBecomeEventsWhenTheLayerTakesInput)
{
    OktHeadlessPostKey(0x2F, '.', kOktCmdKey | kOktShiftKey, true);
    OktHeadlessPostKey(0x2F, '.', 0, false);
    EXPECT_EQ(queued(), 0); // not taken yet
    // This poll is what moves both pending keys into the queue. Its answer is false because no
    // mouse button was pressed.
    EXPECT_FALSE(OktStillDown());
    ASSERT_EQ(queued(), 2);

    const OktEventQueueElement* down = OktGetEvQHdr()->head;
    EXPECT_EQ(down->what, kOktKeyDown);
    // The key code sits in the high byte and the character in the low byte: 0x2F and '.' (0x2E)
    // give 0x2F2E.
    EXPECT_EQ(down->message, 0x2F2Eu);
    // No button is down, so the button-up bit joins the keys' modifiers.
    EXPECT_EQ(down->modifiers, 0x0380);
    EXPECT_EQ(down->next->what, kOktKeyUp);
    EXPECT_EQ(down->next->message, 0x2F2Eu);
    EXPECT_EQ(OktGetEvQHdr()->tail, down->next);
}

TEST_F(EventQueue, GetNextEventRemovesTheOldestOfTheMask)
{
    OktPPostEvent(kOktMouseDown, 1, nullptr);
    OktPPostEvent(kOktKeyDown, 2, nullptr);
    OktPPostEvent(kOktMouseUp, 3, nullptr);
    OktPPostEvent(kOktKeyDown, 4, nullptr);

    OktEventRecord event;
    // Message 1 is older but is a mouse-down, so the mask skips it and the call unlinks message 2
    // from the middle of the queue.
    ASSERT_TRUE(OktGetNextEvent(kOktKeyDownMask, &event));
    EXPECT_EQ(event.what, kOktKeyDown);
    EXPECT_EQ(event.message, 2u);
    // Both 3 and 4 match this mask; the older one wins, whatever the order of the mask bits.
    ASSERT_TRUE(OktGetNextEvent(kOktMouseUpMask | kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 3u);
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(OktGetEvQHdr()->head->message, 1u);
    EXPECT_EQ(OktGetEvQHdr()->tail->message, 4u);

    // A call that finds nothing still fills the record with a null event, so the values of the
    // previous event must not survive in it.
    EXPECT_FALSE(OktGetNextEvent(kOktAutoKeyMask, &event));
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(event.message, 0u);
    EXPECT_EQ(event.modifiers, kOktButtonUp);

    // Messages 1 and 4 are left. Taking the last one must clear the tail as well as the head, or a
    // later post would link behind a removed element.
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_EQ(event.message, 4u);
    EXPECT_EQ(OktGetEvQHdr()->head, nullptr);
    EXPECT_EQ(OktGetEvQHdr()->tail, nullptr);
}

TEST_F(EventQueue, EventAvailLooksWithoutRemoving)
{
    OktHeadlessPostKey(0x0C, 'q', kOktOptionKey, true);
    OktEventRecord event;
    // The event is copied out but stays linked, which the count of one below confirms. The poll
    // also takes in the pending key first.
    ASSERT_TRUE(OktOSEventAvail(kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 0x0C71u);
    EXPECT_EQ(event.modifiers, kOktOptionKey | kOktButtonUp);
    EXPECT_EQ(queued(), 1);
    // While the key is held the null event carries its modifiers.
    EXPECT_FALSE(OktOSEventAvail(kOktMouseDownMask, &event));
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(event.modifiers, kOktOptionKey | kOktButtonUp);
}

TEST_F(EventQueue, PostedElementMayBeChangedByTheCaller)
{
    OktEventQueueElement* element = nullptr;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 0x51, &element), kOktNoErr);
    ASSERT_NE(element, nullptr);
    // The returned pointer refers to the element in the queue itself, so a change made before the
    // event is removed shows up in the record the caller gets.
    element->modifiers = kOktCmdKey;
    OktEventRecord event;
    ASSERT_TRUE(OktGetNextEvent(kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 0x51u);
    EXPECT_EQ(event.modifiers, kOktCmdKey);
}

TEST_F(EventQueue, AFullQueueDropsItsOldestEvent)
{
    // The bound is inclusive, so this posts one event more than fits, numbered 0 to the capacity.
    // Event 0 has to give way: the head becomes 1 and the newest is kept at the tail.
    for (uint32_t i = 0; i <= uint32_t(kOktEventQueueCapacity); ++i)
        OktPPostEvent(kOktKeyDown, i, nullptr);
    EXPECT_EQ(queued(), kOktEventQueueCapacity);
    EXPECT_EQ(OktGetEvQHdr()->head->message, 1u);
    EXPECT_EQ(OktGetEvQHdr()->tail->message, uint32_t(kOktEventQueueCapacity));
}

// A busy program takes what was typed meanwhile at once: a name typed over
// (32 backspaces and the new name) arrives whole, key for key.
TEST_F(EventQueue, ABurstOfTypingArrivesWhole)
{
    // Each key adds a down and an up, so 400 events must fit in the queue together. With less room
    // the oldest would be dropped and the count of downs would fall short of 200.
    constexpr int kKeys = 200;
    for (int i = 0; i < kKeys; ++i) {
        OktHeadlessPostKey(0x33, 8, 0, true);
        OktHeadlessPostKey(0x33, 8, 0, false);
    }
    EXPECT_FALSE(OktStillDown()); // takes the pending input
    int downs = 0;
    OktEventRecord event;
    while (OktGetNextEvent(kOktKeyDownMask | kOktKeyUpMask, &event))
        downs += event.what == kOktKeyDown ? 1 : 0;
    EXPECT_EQ(downs, kKeys);
}

TEST_F(EventQueue, NoButtonWithoutInputAndCaptureIsAFlag)
{
    EXPECT_FALSE(OktButton());
    EXPECT_FALSE(OktStillDown());
    EXPECT_FALSE(OktMouseCaptured());
    OktSetMouseCapture(true);
    EXPECT_TRUE(OktMouseCaptured());
    OktKeyScript(0);
    EXPECT_EQ(OktHeadlessLastKeyScript(), 0);
}

namespace {

using Clock = std::chrono::steady_clock;

// The waits below ask for 600 ticks: one that ends sooner did not sleep them out.
constexpr int64_t kTenSeconds = 10000;

// Uses the steady clock, so a change of the system time during a test cannot distort the result.
// Fractions of a millisecond are cut off.
int64_t ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A drag the idle hook plays out step by step: two moves, then the release.
int g_hookCalls = 0;
// The call counter selects the step. Every call from the third on posts the release, so a loop on
// the button ends even if the hook runs more often than planned.
OktIdleAnswer drag_script()
{
    switch (g_hookCalls++) {
    case 0:
        OktHeadlessPostMove(60, 70);
        break;
    case 1:
        OktHeadlessPostMove(61, 72);
        break;
    default:
        OktHeadlessPostMouse(61, 72, 1, false);
    }
    return kOktIdleContinue;
}

OktIdleAnswer stop_at_once()
{
    ++g_hookCalls;
    return kOktIdleStop;
}

// Posts a key on its first call only; later calls return with nothing posted, which lets a test
// see how a wait ends when the hook brings no input.
OktIdleAnswer post_key_once()
{
    if (g_hookCalls++ == 0)
        OktHeadlessPostKey(kOktKeyK, 'k', 0, true);
    return kOktIdleContinue;
}

} // namespace

TEST_F(EventQueue, StillDownFollowsADragUntilTheRelease)
{
    OktHeadlessPostMouse(50, 60, 1, true);
    EXPECT_TRUE(OktStillDown());
    EXPECT_TRUE(OktButton());
    OktHeadlessPostMove(55, 66);
    EXPECT_TRUE(OktStillDown());
    OktPoint local;
    // OktGetMouse answers in the coordinates of the current port, so the screen port is set to
    // make them agree with the posted position.
    OktSetPort(OktScreenPort());
    OktGetMouse(&local);
    // Points hold the vertical value first: a move to x 55, y 66 reads back as {66, 55}.
    EXPECT_EQ(local, (OktPoint{66, 55}));
    OktHeadlessPostMouse(56, 67, 1, false);
    EXPECT_FALSE(OktStillDown());
    EXPECT_FALSE(OktButton());
    // Only the press and the release are queued; the move changed the pointer without adding an
    // event.
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(OktGetEvQHdr()->tail->what, kOktMouseUp);
    EXPECT_EQ(OktGetEvQHdr()->tail->where, (OktPoint{67, 56}));
}

TEST_F(EventQueue, StillDownLoopIsDrivenByTheIdleHook)
{
    g_hookCalls = 0;
    OktHeadlessSetIdleHook(drag_script);
    OktHeadlessPostMouse(50, 60, 1, true);
    std::vector<OktPoint> seen;
    // The first pass takes the posted press without the hook. The next two passes find no input,
    // call the hook and get a move each; the fourth gets the release and ends the loop. That makes
    // three points seen and three hook calls.
    while (OktStillDown()) {
        // Stops a loop that never sees the release, so that a failure shows up as an error and not
        // as a hang.
        ASSERT_LT(seen.size(), 10u);
        seen.push_back(OktInputPointer());
    }
    EXPECT_EQ(g_hookCalls, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (OktPoint{70, 60}));
    EXPECT_EQ(seen[2], (OktPoint{72, 61}));

    // A hook that says stop ends a held button's loop at once.
    g_hookCalls = 0;
    OktHeadlessSetIdleHook(stop_at_once);
    OktFlushEvents(kOktEveryEvent, 0); // the drag's mouse-up would answer false
    OktHeadlessPostMouse(50, 60, 1, true);
    EXPECT_TRUE(OktStillDown()); // the press itself is new input: no hook
    EXPECT_FALSE(OktStillDown());
    EXPECT_EQ(g_hookCalls, 1);
}

TEST_F(EventQueue, WaitNextEventSleepsItsTimeWithoutInput)
{
    const Clock::time_point start = Clock::now();
    OktEventRecord event;
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 6, nullptr)); // 6 ticks: 100 ms
    const int64_t elapsed = ms_since(start);
    // The limit is 5 ms below the nominal 100 ms to allow for rounding. There is no upper limit,
    // because a busy machine may wake the test late.
    EXPECT_GE(elapsed, 95);
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(event.modifiers, kOktButtonUp);
}

TEST_F(EventQueue, WaitNextEventAnswersPendingInputWithoutSleeping)
{
    OktHeadlessPostKey(kOktKeyA, 'a', 0, true);
    const Clock::time_point start = Clock::now();
    OktEventRecord event;
    ASSERT_TRUE(OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr));
    EXPECT_LT(ms_since(start), kTenSeconds); // short of the 600 ticks asked for
    EXPECT_EQ(event.what, kOktKeyDown);
}

TEST_F(EventQueue, LeavingTheMouseRegionWakesTheWait)
{
    OktRegion* region = OktNewRgn();
    OktSetRectRgn(region, 0, 0, 100, 100);
    OktHeadlessPostMove(50, 50);
    OktEventRecord event;
    // The pointer is inside the region, so a wait of zero ticks returns without an event. This
    // sets the starting point for the move out.
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 0, region));

    OktHeadlessPostMove(150, 20);
    const Clock::time_point start = Clock::now();
    // x 150 lies beyond the right edge at 100, so the wait ends early with an operating-system
    // event that carries the new pointer position.
    ASSERT_TRUE(OktWaitNextEvent(kOktEveryEvent, &event, 600, region));
    EXPECT_LT(ms_since(start), kTenSeconds); // short of the 600 ticks asked for
    EXPECT_EQ(event.what, kOktOSEvt);
    EXPECT_EQ(event.message, 0xFA000000u);
    EXPECT_EQ(event.where, (OktPoint{20, 150}));
    // A mask without operating-system events does not take it.
    EXPECT_FALSE(OktWaitNextEvent(kOktKeyDownMask, &event, 0, region));
    // Without a region there is nothing to leave, so the pointer's position alone no longer
    // produces an event.
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 0, nullptr));
    OktDisposeRgn(region);
}

TEST_F(EventQueue, IdleHookStandsInForTheWait)
{
    g_hookCalls = 0;
    OktHeadlessSetIdleHook(post_key_once);
    const Clock::time_point start = Clock::now();
    OktEventRecord event;
    // The hook runs in place of the sleep, and the key it posts is answered by the same call.
    ASSERT_TRUE(OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr));
    EXPECT_EQ(event.what, kOktKeyDown);
    EXPECT_EQ(event.message, 0x286Bu);
    // Nothing posted: a null event at once instead of ten seconds of sleep.
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr));
    EXPECT_EQ(g_hookCalls, 2);

    OktHeadlessSetIdleHook(stop_at_once);
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr));
    EXPECT_EQ(event.what, kOktNullEvent);
    // The plain wait for input obeys the hook too. This is the fourth hook call: two of
    // post_key_once and two of stop_at_once.
    EXPECT_FALSE(OktWaitForInput(600));
    EXPECT_LT(ms_since(start), kTenSeconds); // short of the 600 ticks asked for
    EXPECT_EQ(g_hookCalls, 4);
}

namespace {

// A window list with one pending update event for window 0x77.
bool g_updatePending = false;
// Follows the contract of a window event source: answer false when nothing matches the mask,
// otherwise fill the record, and give up the pending event only when asked to remove it. Looking
// twice therefore yields the same event.
bool update_source(uint16_t mask, bool remove, OktEventRecord* event)
{
    if (!g_updatePending || !(mask & kOktUpdateMask))
        return false;
    *event = {};
    event->what = kOktUpdateEvt;
    event->message = 0x77;
    if (remove)
        g_updatePending = false;
    return true;
}

} // namespace

TEST_F(EventQueue, WindowEventsComeAfterTheQueuedInput)
{
    g_updatePending = true;
    OktSetWindowEventSource(update_source);
    OktPPostEvent(kOktKeyDown, 1, nullptr);
    OktEventRecord event;
    // The update was pending before the key was posted, yet the key comes first: queued input has
    // priority over window events, whatever their age.
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_EQ(event.what, kOktKeyDown);
    ASSERT_TRUE(OktOSEventAvail(kOktEveryEvent, &event));
    EXPECT_EQ(event.what, kOktUpdateEvt);
    EXPECT_TRUE(g_updatePending); // only looked at
    EXPECT_FALSE(OktGetNextEvent(kOktKeyDownMask, &event));
    // A wait takes the event for good, so the source is called with remove set and the pending
    // flag drops.
    ASSERT_TRUE(OktWaitNextEvent(kOktEveryEvent, &event, 0, nullptr));
    EXPECT_EQ(event.message, 0x77u);
    EXPECT_FALSE(g_updatePending);
    OktSetWindowEventSource(nullptr);
}

TEST_F(EventQueue, FlushRemovesTheMaskUpToTheStopEvent)
{
    OktPPostEvent(kOktMouseDown, 1, nullptr);
    OktPPostEvent(kOktKeyDown, 2, nullptr);
    OktPPostEvent(kOktMouseUp, 3, nullptr);
    OktPPostEvent(kOktMouseDown, 4, nullptr);
    // Removal goes from the oldest event on and ends at the first one in the stop mask. Events 1
    // and 2 go, 3 stops the run, and 4 stays although its type is in the mask.
    OktFlushEvents(kOktMouseDownMask | kOktKeyDownMask, kOktMouseUpMask);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(OktGetEvQHdr()->head->message, 3u);
    EXPECT_EQ(OktGetEvQHdr()->tail->message, 4u);
    // With an empty stop mask nothing ends the run, so the whole queue is emptied.
    OktFlushEvents(kOktEveryEvent, 0);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(OktGetEvQHdr()->tail, nullptr);
}

namespace {

uint32_t g_swallow = 0;
std::vector<uint32_t> g_filtered;
// Records each message before deciding, so swallowed ones are listed too. Returning false swallows
// the message; the context check shows that the registered pointer arrives unchanged.
bool swallow_filter(void* context, const OktNativeMessage* message)
{
    EXPECT_EQ(context, &g_swallow);
    g_filtered.push_back(message->message);
    return message->message != g_swallow;
}

} // namespace

TEST_F(EventQueue, MessageFilterSeesEachMessageFirstAndMaySwallowIt)
{
    g_filtered.clear();
    g_swallow = kOktMsgKeyDown;
    OktSetMessageFilter(swallow_filter, &g_swallow);
    OktHeadlessPostKey(kOktKeyS, 's', 0, true);
    OktHeadlessPostMouse(3, 4, 1, true);
    OktHeadlessPostKey(kOktKeyS, 's', 0, false);
    // One poll takes in all three messages, in the order they were posted. The button press passes
    // the filter, so the answer is true.
    EXPECT_TRUE(OktStillDown());
    EXPECT_EQ(g_filtered, (std::vector<uint32_t>{kOktMsgKeyDown, kOktMsgButtonDown, kOktMsgKeyUp}));
    // The key-down is gone; the key map saw the key all the same.
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(OktGetEvQHdr()->head->what, kOktMouseDown);
    EXPECT_EQ(OktGetEvQHdr()->tail->what, kOktKeyUp);

    OktSetMessageFilter(nullptr, nullptr);
    OktHeadlessPostKey(kOktKeyS, 's', 0, true);
    // An empty mask removes nothing, but the call still takes in the pending key, which raises the
    // queue from two events to three.
    OktFlushEvents(0, 0);
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(g_filtered.size(), 3u);
}

TEST_F(EventQueue, EveryPollPresentsWhatWasDrawn)
{
    OktHeadlessBackend* headless = OktCurrentHeadlessBackend();
    ASSERT_NE(headless, nullptr);
    // Presents whatever earlier drawing left over, so the count read next is a clean starting
    // value. Later checks compare against it, since the backend may have presented before.
    OktScreenPresent();
    const int32_t before = headless->present_count();
    OktEventRecord event;
    OktGetNextEvent(kOktEveryEvent, &event);
    EXPECT_EQ(headless->present_count(), before); // nothing drawn, nothing presented
    OktScreenInvalidate(OktRect{10, 10, 20, 20});
    OktGetNextEvent(kOktEveryEvent, &event);
    EXPECT_EQ(headless->present_count(), before + 1);
    OktScreenInvalidate(OktRect{10, 10, 20, 20});
    EXPECT_FALSE(OktStillDown());
    EXPECT_EQ(headless->present_count(), before + 2);
    // Presenting also has to empty the dirty area, or the next poll would present the same pixels
    // again.
    const OktRect dirty = OktScreenDirtyBounds();
    EXPECT_EQ(dirty, OktRect{});
}
