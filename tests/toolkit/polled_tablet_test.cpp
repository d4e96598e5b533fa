#include "toolkit/polled_tablet.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/plat_thread.h"
#include "tests/toolkit/fake_tablet_host.h"
#include "tests/toolkit/mem_fail_scope.h"

namespace {

PlatTabletPacket pen_at(int32_t x, int32_t y, bool tip, uint32_t time, int32_t pressure = 512)
{
    PlatTabletPacket p;
    p.cursor = 1;
    p.time = time;
    p.buttons = tip ? 1 : 0;
    p.x = x;
    p.y = y;
    p.normalPressure = pressure;
    p.tangentPressure = 256;
    p.azimuth = 900;
    p.altitude = 450;
    return p;
}

class PolledTablet : public testing::Test {
  protected:
    void TearDown() override
    {
        tablet_.reset();
        g_tabletUsesCursorPos = 0;
        g_tabletLastPacketTick = 0;
    }

    void make(int32_t capacity = 64)
    {
        tablet_.reset(new_tablet(250, capacity, std::make_unique<FakeTabletHost>(state_)));
        t_ = static_cast<TWIN_QZTablet*>(tablet_.get());
        ASSERT_NE(t_, nullptr);
    }
    std::shared_ptr<PlatTabletQueue> install_pen(PlatTabletQueue::Description d = pen_device_description())
    {
        auto queue = std::make_shared<PlatTabletQueue>(std::move(d));
        state_->driver = queue;
        return queue;
    }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            tablet_timer_proc(t_);
    }
    void point(int32_t x, int32_t y, bool button)
    {
        state_->x = x;
        state_->y = y;
        state_->button = button;
    }
    // A press's FindPacket while the timer is paused, as the program asks
    // it: the timer ticks once it is resumed.
    bool find_after_pause(uint32_t ticks, int32_t x, int32_t y)
    {
        std::thread timer([&] {
            while (state_->timerPaused)
                std::this_thread::yield();
            tick();
        });
        const bool found = t_->FindPacket(ticks, x, y);
        timer.join();
        return found;
    }
    int unread() const { return int((t_->ringHead - t_->ringRead + t_->ringCapacity) % t_->ringCapacity); }
    TabletSample sample()
    {
        TabletSample s;
        EXPECT_TRUE(t_->GetSample(s));
        return s;
    }

    std::shared_ptr<FakeTabletState> state_ = std::make_shared<FakeTabletState>();
    std::unique_ptr<TQZTablet> tablet_;
    TWIN_QZTablet* t_ = nullptr;
};

TEST_F(PolledTablet, WithoutADriverThePointerIsSampled)
{
    make();
    EXPECT_EQ(t_->open, 0);
    EXPECT_EQ(t_->polling, 1);
    EXPECT_EQ(t_->periodMs, 4u);
    EXPECT_EQ(state_->lastPeriod, 4u);
    EXPECT_EQ(g_tablet, t_);
    // Left of and above the screen: 32-bit positions keep the sign.
    point(-5, -70000, false);
    tick();
    const TabletSample s = sample();
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.down, 0);
    EXPECT_EQ(s.x, -5.0);
    EXPECT_EQ(s.y, -70000.0);
    EXPECT_EQ(s.pressure, 1.0);
    EXPECT_EQ(s.tangentPressure, 0.0);
    EXPECT_EQ(s.tilt, 0.0);
    EXPECT_EQ(s.time, 6u);          // the clock starts at 2 and the tick adds the period
    EXPECT_EQ(s.ticks, 1000u >> 4); // tick_ms() >> 4
    EXPECT_EQ(s.cursorKind, 7);     // no driver to ask
}

// Without a driver only a press needs samples: the timer sleeps from the
// recorded release until the next press asks for its first entry.
TEST_F(PolledTablet, WithoutADriverThePollerSleepsBetweenPresses)
{
    make();
    point(5, 5, true);
    tick();
    EXPECT_FALSE(state_->timerPaused) << "a press in progress is sampled";
    point(6, 5, false);
    tick();
    EXPECT_TRUE(state_->timerPaused);
    EXPECT_EQ(unread(), 2) << "the release was recorded before the pause";

    point(40, 30, true);
    ASSERT_TRUE(find_after_pause(0, 40, 30));
    EXPECT_EQ(state_->timerResumes, 1);
    const TabletSample s = sample();
    EXPECT_EQ(s.down, 1);
    EXPECT_EQ(s.rawX, 40);
}

// The layer translates the input that waited while the program was busy in
// one burst, so the pointer stands at the burst's end before the press is
// handled; each step of the burst is an entry of its own.
TEST_F(PolledTablet, WithoutADriverEachPointerStepIsAnEntry)
{
    make();
    point(0, 0, true);
    tick();
    ASSERT_EQ(sample().rawX, 0);
    state_->queue_steps({{0, 10, 0, true}, {0, 10, 10, true}, {0, 0, 10, true}});
    tick();
    const struct {
        int32_t x, y;
    } path[] = {{10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(unread(), int(std::size(path)));
    for (const auto& at : path) {
        const TabletSample s = sample();
        EXPECT_EQ(s.rawX, at.x);
        EXPECT_EQ(s.rawY, at.y);
        EXPECT_EQ(s.down, 1);
    }
}

// A press handled late, with the moves that came before it was handled,
// after clicks the paused poller has not taken yet: one on a palette and an
// older one at the same place (another tool's). It starts where and when its
// button went down, and the moves follow in order.
TEST_F(PolledTablet, APressHandledLateStartsWhereItsButtonWentDown)
{
    make();
    point(5, 5, true);
    tick();
    point(5, 5, false);
    tick();
    ASSERT_TRUE(state_->timerPaused);
    state_->queue_steps({{0, 20, 30, true, 100},
                         {0, 20, 30, false, 110},
                         {0, 300, 40, true, 300},
                         {0, 300, 40, false, 310},
                         {0, 20, 30, false, 500},
                         {0, 20, 30, true, 520}, // the press
                         {0, 30, 30, true, 521},
                         {0, 40, 30, true, 522}});
    ASSERT_TRUE(find_after_pause(520, 20, 30));
    const struct {
        int32_t x;
        uint32_t ticks;
    } path[] = {{20, 520}, {30, 521}, {40, 522}};
    for (const auto& at : path) {
        const TabletSample s = sample();
        EXPECT_EQ(s.rawX, at.x);
        EXPECT_EQ(s.rawY, 30);
        EXPECT_EQ(s.down, 1);
        EXPECT_EQ(s.ticks, at.ticks);
    }
}

// The last move and the release came between two ticks: the release is
// handled before the next tick, and the stroke still gets its last move
// (the reader takes the steps that came before it asks) and then the lift.
TEST_F(PolledTablet, TheLastMoveBeforeAReleaseIsReadBeforeTheNextTick)
{
    make();
    point(20, 30, true);
    tick();
    ASSERT_EQ(sample().rawX, 20);
    state_->queue_steps({{0, 40, 30, true, 600}, {0, 50, 30, false, 601}});
    state_->button = false;
    const TabletSample last = sample();
    EXPECT_EQ(last.rawX, 40);
    EXPECT_EQ(last.down, 1);
    const TabletSample lift = sample();
    EXPECT_EQ(lift.rawX, 50);
    EXPECT_EQ(lift.down, 0);
}

// The steps from before the tablet was made belong to no press: only the
// pointer as it stands is sampled.
TEST_F(PolledTablet, StepsBeforeTheTabletIsMadeAreNotTaken)
{
    state_->queue_steps({{0, 1, 1, true}, {0, 2, 1, true}, {0, 3, 1, false}});
    make();
    tick();
    ASSERT_EQ(unread(), 1);
    const TabletSample s = sample();
    EXPECT_EQ(s.rawX, 3);
    EXPECT_EQ(s.down, 0);
}

// The click that brings the program to the front arrives while the poller
// is stopped; it may begin a stroke.
TEST_F(PolledTablet, StepsWhileThePollerIsStoppedAreTakenWhenItStarts)
{
    make();
    point(5, 5, false);
    tick();
    t_->Disable();
    state_->queue_steps({{0, 20, 30, true, 50}, {0, 30, 30, true, 51}});
    t_->Enable();
    tick();
    ASSERT_TRUE(t_->FindPacket(50, 20, 30));
    EXPECT_EQ(sample().rawX, 20);
    EXPECT_EQ(sample().rawX, 30);
}

TEST_F(PolledTablet, WithADriverThePollerNeverSleeps)
{
    install_pen();
    make();
    ASSERT_EQ(t_->open, 1);
    point(5, 5, false);
    tick(3);
    EXPECT_FALSE(state_->timerPaused);
}

TEST_F(PolledTablet, AnEmptyRingRepeatsTheLastSampleUpOrGivesNothingWhileDown)
{
    make();
    point(30, 40, true);
    tick();
    EXPECT_EQ(sample().down, 1);
    TabletSample s;
    EXPECT_FALSE(t_->NextPacket(s)) << "a button is down: wait for the next entry";
    // The release is a step of its own, read at once; then the empty ring
    // repeats the last sample, up.
    state_->button = false;
    for (const char* read : {"the release", "the repeat"}) {
        ASSERT_TRUE(t_->NextPacket(s)) << read;
        EXPECT_EQ(s.down, 0) << read;
        EXPECT_EQ(s.rawX, 30) << read;
        EXPECT_EQ(s.rawY, 40) << read;
    }
    EXPECT_EQ(unread(), 0);
}

TEST_F(PolledTablet, ThePointerStandingStillAddsNothingAndHoverIsCoalesced)
{
    make();
    point(10, 10, true);
    tick(3);
    EXPECT_EQ(unread(), 1);
    state_->button = false;
    for (int x = 11; x <= 20; ++x) {
        state_->x = x;
        tick();
    }
    EXPECT_EQ(unread(), 2) << "hover updates share one entry";
    EXPECT_EQ(sample().rawX, 10);
    EXPECT_EQ(sample().rawX, 20);
}

struct IdleCase {
    const char* name;
    int hoverUpdates;
    int unreadAfter;
    uint8_t firstDown;
};
class PolledTabletIdle : public PolledTablet, public testing::WithParamInterface<IdleCase> {};

TEST_P(PolledTabletIdle, TheRingIsEmptiedAfter5000CoalescedUpdates)
{
    const IdleCase& c = GetParam();
    make();
    point(1, 1, true);
    tick(); // a press nobody reads
    point(2, 1, false);
    tick(); // the first hover entry takes a slot of its own
    for (int i = 0; i < c.hoverUpdates; ++i) {
        state_->x = 3 + i;
        tick();
    }
    EXPECT_EQ(unread(), c.unreadAfter);
    const TabletSample s = sample();
    EXPECT_EQ(s.down, c.firstDown);
}
const IdleCase kIdleCases[] = {
    {"one_short_keeps_the_press", 4999, 2, 1},
    {"the_5000th_empties_the_ring", 5000, 1, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, PolledTabletIdle, testing::ValuesIn(kIdleCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PolledTablet, AFullRingKeepsTheOldestEntriesAndCountsTheLost)
{
    make(4);
    for (int x = 1; x <= 5; ++x) {
        point(x, 0, true);
        tick();
    }
    EXPECT_EQ(unread(), 3);
    EXPECT_EQ(t_->ringOverflows(), 2u);
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(sample().rawX, x);
    // Room again: the next entry is readable.
    point(9, 0, true);
    tick();
    EXPECT_EQ(sample().rawX, 9);
    EXPECT_EQ(t_->ringOverflows(), 2u);
}

TEST_F(PolledTablet, OpeningAPenSetsTheContextScalesAndAxes)
{
    auto queue = install_pen();
    make();
    ASSERT_EQ(t_->open, 1);
    EXPECT_NE(t_->contextHandle, 0u);
    EXPECT_EQ(t_->specAtLeast11, 1);
    EXPECT_EQ(t_->specAtLeast12, 0);
    EXPECT_EQ(t_->typedCursors, 0);
    PlatTabletContext c;
    ASSERT_TRUE(queue->get_context(t_->contextHandle, c));
    EXPECT_EQ(c.lcOptions, 1u);
    EXPECT_EQ(c.lcMsgBase, 0x7FF0u);
    EXPECT_EQ(c.lcPktRate, 250u);
    EXPECT_EQ(c.lcPktData, 0x1FE6u);
    EXPECT_EQ(c.lcMoveMask, 0x1FE6u);
    EXPECT_EQ(c.lcBtnDnMask, 0x000Fu);
    EXPECT_EQ(c.lcBtnUpMask, 0x000Fu);
    EXPECT_EQ(c.lcOutExtX, 10000);
    EXPECT_EQ(c.lcOutExtY, -8000);
    EXPECT_EQ(queue->queue_size(t_->contextHandle), 1750u); // seven seconds at 250 a second
    EXPECT_EQ(t_->xScale, 0.1);
    EXPECT_EQ(t_->yScale, 0.1);
    EXPECT_EQ(t_->xOffset, 100.0);
    EXPECT_EQ(t_->yOffset, 50.0);
    const int32_t screen[4] = {100, 50, 1100, 850};
    const int32_t tablet[4] = {0, 0, 10000, 8000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t_->screenRect[i], screen[i]);
        EXPECT_EQ(t_->tabletRect[i], tablet[i]);
    }
    EXPECT_EQ(t_->devicePressure, 1);
    EXPECT_EQ(t_->pressureLevels, 1024);
    EXPECT_EQ(t_->pressureScale, 1.0 / 1023);
    EXPECT_EQ(t_->deviceTangentPressure, 1);
    EXPECT_EQ(t_->deviceOrientation, 1);
    EXPECT_EQ(t_->invAzimuthMax, 1.0 / 3600);
    EXPECT_EQ(t_->invAltitudeMax, 1.0 / 900);
    EXPECT_EQ(t_->deviceTwist, 0);
    EXPECT_EQ(t_->deviceZ, 0);
}

// Records the queue sizes offered.
class OfferRecordingQueue : public PlatTabletQueue {
  public:
    using PlatTabletQueue::PlatTabletQueue;
    bool set_queue_size(uintptr_t handle, uint32_t packets) override
    {
        offers.push_back(packets);
        return PlatTabletQueue::set_queue_size(handle, packets);
    }
    std::vector<uint32_t> offers;
};

struct QueueCase {
    const char* name;
    int32_t rate;
    uint32_t startSize, largest;
    std::vector<uint32_t> offers;
    uint32_t endSize;
};
class TabletQueueSize : public testing::TestWithParam<QueueCase> {};

TEST_P(TabletQueueSize, SevenSecondsOrTheLargestStepAccepted)
{
    const QueueCase& c = GetParam();
    PlatTabletQueue::Description d = pen_device_description();
    d.queueSize = c.startSize;
    d.largestQueue = c.largest;
    auto state = std::make_shared<FakeTabletState>();
    auto queue = std::make_shared<OfferRecordingQueue>(d);
    state->driver = queue;
    std::unique_ptr<TQZTablet> tablet(new_tablet(c.rate, 16, std::make_unique<FakeTabletHost>(state)));
    ASSERT_NE(tablet, nullptr);
    EXPECT_EQ(queue->offers, c.offers);
    EXPECT_EQ(queue->queue_size(static_cast<TWIN_QZTablet*>(tablet.get())->contextHandle), c.endSize);
}
const QueueCase kQueueCases[] = {
    {"accepted_at_once", 250, 32, 8192, {1750}, 1750},
    {"steps_down_by_ten", 250, 32, 1735, {1750, 1740, 1730}, 1730},
    {"large_enough_already", 250, 1750, 8192, {}, 1750},
    // 21, 11, 1: the search ends before a size of zero or below.
    {"none_accepted_ends", 3, 8, 0, {21, 11, 1}, 8},
};
INSTANTIATE_TEST_SUITE_P(Cases, TabletQueueSize, testing::ValuesIn(kQueueCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PolledTablet, PenPacketsBecomeScaledSamples)
{
    auto queue = install_pen();
    make();
    point(600, 450, true); // where the pen's mapping puts (5000, 4000)
    queue->post_packet(pen_at(5000, 4000, true, 100));
    queue->post_packet(pen_at(5010, 4000, true, 101, 2000)); // above the axis maximum
    tick();
    EXPECT_EQ(t_->pressFromMouse, 0);
    EXPECT_EQ(g_tabletUsesCursorPos.load(), 0);
    TabletSample s = sample();
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.down, 1);
    EXPECT_EQ(s.buttons, 1);
    EXPECT_EQ(s.cursorKind, 1); // fewer than three cursor types: a pen tip
    EXPECT_DOUBLE_EQ(s.x, 600.0);
    EXPECT_DOUBLE_EQ(s.y, 450.0);
    EXPECT_EQ(s.pressure, 512 * (1.0 / 1023));
    EXPECT_EQ(s.tangentPressure, 256 * (1.0 / 1023));
    EXPECT_DOUBLE_EQ(s.tilt, 0.5);
    EXPECT_DOUBLE_EQ(s.bearing, 0.0);
    EXPECT_EQ(s.twist, 0.0);
    EXPECT_EQ(s.time, 100u);
    EXPECT_EQ(s.ticks, 100u >> 4);
    s = sample();
    EXPECT_DOUBLE_EQ(s.x, 601.0);
    EXPECT_EQ(s.pressure, 1.0);
}

TEST_F(PolledTablet, AnEraserWithoutPressureOrWheelReadsFullPressure)
{
    PlatTabletQueue::Description d = pen_device_description();
    d.device.normalPressure = {};
    auto queue = install_pen(d);
    make();
    point(600, 450, true);
    PlatTabletPacket p = pen_at(5000, 4000, true, 100);
    p.cursor = 2; // reports no wheel
    p.status = TPS_INVERT;
    queue->post_packet(p);
    tick();
    const TabletSample s = sample();
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.inverted, 1);
    EXPECT_EQ(s.cursorKind, 2);
    EXPECT_EQ(s.hasPressure, 0);
    EXPECT_EQ(s.pressure, 1.0);
    EXPECT_EQ(s.hasTangentPressure, 0);
    EXPECT_EQ(s.tangentPressure, 1.0);
    EXPECT_EQ(s.hasOrientation, 1);
}

struct PressCase {
    const char* name;
    int packet; // 0 none queued, 1 tip up, 2 tip down
    uint32_t sinceLastPacket;
    uint8_t fromMouse;
};
class TabletPressCheck : public PolledTablet, public testing::WithParamInterface<PressCase> {};

TEST_P(TabletPressCheck, APressWithoutRecentPenPacketsIsTheMouse)
{
    const PressCase& c = GetParam();
    auto queue = install_pen();
    make();
    g_tabletLastPacketTick = state_->now - c.sinceLastPacket;
    point(600, 450, true);
    if (c.packet)
        queue->post_packet(pen_at(5000, 4000, c.packet == 2, 100));
    tick();
    EXPECT_EQ(t_->pressFromMouse, c.fromMouse);
    EXPECT_EQ(t_->pressChecked, 1);
    if (c.fromMouse) {
        const TabletSample s = sample();
        EXPECT_EQ(s.kind, 1);
        EXPECT_EQ(s.down, 1);
    }
}
const PressCase kPressCases[] = {
    {"none_for_100ms", 0, 100, 1}, {"none_for_99ms", 0, 99, 0},    {"hover_for_100ms", 1, 100, 1},
    {"hover_for_99ms", 1, 99, 0},  {"tip_after_100ms", 2, 100, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TabletPressCheck, testing::ValuesIn(kPressCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PolledTablet, APenAwayFromThePointerIsReportedAtThePointer)
{
    auto queue = install_pen();
    make();
    point(603, 450, true); // 3 pixels from where the pen maps
    queue->post_packet(pen_at(5000, 4000, true, 100));
    tick();
    EXPECT_EQ(g_tabletUsesCursorPos.load(), 1);
    const TabletSample s = sample();
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.down, 1);
    EXPECT_EQ(s.x, 603.0);
    EXPECT_EQ(s.pressure, 1.0);
    // Releasing the button ends the following of the pointer.
    state_->button = false;
    tick();
    EXPECT_EQ(g_tabletUsesCursorPos.load(), 0);
}

TEST_F(PolledTablet, APenHeldStillRepeatsEvery10msAndALostLiftEndsThePress)
{
    auto queue = install_pen();
    make();
    point(600, 450, true);
    queue->post_packet(pen_at(5000, 4000, true, 6));
    tick(); // clock 6: the packet's entry, time 6
    EXPECT_EQ(sample().time, 6u);
    tick(2); // clock 10 and 14: under 10 ms since the entry
    EXPECT_EQ(unread(), 0);
    tick(); // clock 18
    ASSERT_EQ(unread(), 1);
    TabletSample s = sample();
    EXPECT_EQ(s.time, 18u); // advanced by 18 - 6
    EXPECT_EQ(s.ticks, 18u >> 4);
    EXPECT_DOUBLE_EQ(s.x, 600.0);
    EXPECT_EQ(s.down, 1);
    // The button comes up and no packet says so: a made-up lift ends it.
    state_->button = false;
    tick();
    EXPECT_EQ(t_->penDown, 0);
    EXPECT_EQ(t_->pressChecked, 0);
    s = sample();
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.down, 0);
    EXPECT_EQ(s.hasPressure, 1);
    EXPECT_EQ(s.rawPressure, 0);
    EXPECT_EQ(s.time, 7u); // the last packet's time + 1
}

struct BearingCase {
    const char* name;
    int32_t azimuth, altitude;
    double tilt, bearing;
};
class TabletBearing : public PolledTablet, public testing::WithParamInterface<BearingCase> {};

TEST_P(TabletBearing, FromTheDevicesAzimuthAndAltitude)
{
    const BearingCase& c = GetParam();
    install_pen();
    make();
    TabletSample s;
    s.rawAzimuth = c.azimuth;
    s.rawAltitude = c.altitude;
    t_->ConvertOrientation(s);
    EXPECT_DOUBLE_EQ(s.tilt, c.tilt);
    EXPECT_DOUBLE_EQ(s.bearing, c.bearing);
    EXPECT_GE(s.bearing, 0.0);
    EXPECT_LT(s.bearing, 1.0);
}
const BearingCase kBearingCases[] = {
    {"azimuth_0_is_a_quarter_turn", 0, 900, 0.0, 0.25},
    {"a_quarter_of_the_axis_is_0", 900, 900, 0.0, 0.0},
    {"half_the_axis_wraps", 1800, 450, 0.5, 0.75},
    {"inverted_mirrors", 900, -450, 0.5, 0.5},
    {"inverted_wraps_past_a_turn", 3000, -900, 0.0, 0.25 + 3000.0 / 3600 - 1},
    {"flat", 0, 0, 1.0, 0.25},
};
INSTANTIATE_TEST_SUITE_P(Cases, TabletBearing, testing::ValuesIn(kBearingCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Mouse entries: an up one, a press at (10, 10) going on at (11, 10), an
// up one, a press at (50, 50). Their ticks are the host clock's >> 4.
class TabletFind : public PolledTablet {
  protected:
    void SetUp() override
    {
        make();
        const struct {
            int32_t x, y;
            bool down;
            uint32_t now;
        } steps[] = {{0, 0, false, 1600},
                     {10, 10, true, 3200},
                     {11, 10, true, 3216},
                     {12, 10, false, 3232},
                     {50, 50, true, 4800}};
        for (const auto& step : steps) {
            state_->now = step.now;
            point(step.x, step.y, step.down);
            tick();
        }
        state_->button = false;
        ASSERT_EQ(unread(), 5);
    }
};

TEST_F(TabletFind, MovesToTheStartOfTheNearestPress)
{
    EXPECT_TRUE(t_->FindPacket(200, 13, 12)); // d² = 13
    TabletSample s = sample();
    EXPECT_EQ(s.rawX, 10);
    EXPECT_EQ(s.down, 1);
    EXPECT_TRUE(t_->FindPacket(300, 50, 50));
    s = sample();
    EXPECT_EQ(s.rawX, 50);
}

TEST_F(TabletFind, TheContinuationOfAPressIsNeverItsStart)
{
    // (11, 10) is closest but continues the press begun at (10, 10).
    EXPECT_TRUE(t_->FindPacket(201, 11, 10));
    EXPECT_EQ(sample().rawX, 10);
}

TEST_F(TabletFind, NothingNearWithTheButtonUpDiscardsTheQueue)
{
    EXPECT_FALSE(t_->FindPacket(200, 14, 10)); // d² = 16
    EXPECT_EQ(unread(), 0);
}

TEST_F(TabletFind, WaitingForAnEntryEndsAfterATimeOut)
{
    // The button stays down but no timer runs: the wait gives up once the
    // host's clock, which runs on here, has passed its time.
    state_->button = true;
    const uint32_t before = state_->now;
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop) {
            state_->now += 10;
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(t_->FindPacket(200, 500, 500));
    const uint32_t waited = state_->now - before;
    stop = true;
    clock.join();
    EXPECT_GE(waited, TWIN_QZTablet::kFindPacketWaitMs);
}

TEST_F(TabletFind, WaitingTakesTheEntryATickOnAnotherThreadAdds)
{
    point(500, 500, true);
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop) {
            tablet_timer_proc(t_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const bool found = t_->FindPacket(9999, 0, 0);
    stop = true;
    timer.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(sample().rawX, 500);
}

TEST_F(PolledTablet, EnablingFollowsTheApplicationAndTheActiveFlag)
{
    auto queue = install_pen();
    make();
    EXPECT_EQ(state_->timersStarted, 1);
    t_->Disable();
    EXPECT_EQ(t_->polling, 0);
    EXPECT_EQ(state_->timersStopped, 1);
    queue->post_packet(pen_at(1, 1, true, 1));
    EXPECT_FALSE(queue->has_packets(t_->contextHandle)) << "a disabled context queues nothing";
    t_->SetActive(false);
    t_->Enable();
    EXPECT_EQ(t_->polling, 0) << "inactive: enabled but not polling";
    queue->post_packet(pen_at(1, 1, true, 1));
    EXPECT_TRUE(queue->has_packets(t_->contextHandle));
    t_->SetActive(true);
    EXPECT_EQ(t_->polling, 1);
    EXPECT_EQ(state_->timersStarted, 2);
    t_->SetActive(false);
    EXPECT_EQ(t_->polling, 0);
    EXPECT_EQ(state_->timersStopped, 2);
}

TEST_F(PolledTablet, WithoutATimerTheTabletStillExists)
{
    state_->timerWorks = false;
    make();
    EXPECT_EQ(t_->polling, 0);
    EXPECT_EQ(t_->timerId, 0u);
    EXPECT_EQ(t_->enabled, 1);
}

TEST(NewTablet, RefusesWhatCannotPoll)
{
    auto state = std::make_shared<FakeTabletState>();
    EXPECT_EQ(new_tablet(0, 10, std::make_unique<FakeTabletHost>(state)), nullptr);
    EXPECT_EQ(new_tablet(250, 0, std::make_unique<FakeTabletHost>(state)), nullptr);
    EXPECT_EQ(g_tablet, nullptr);
}

TEST(NewTablet, ARingThatCannotBeAllocatedGivesNoTablet)
{
    auto state = std::make_shared<FakeTabletState>();
    state->driver = std::make_shared<PlatTabletQueue>(pen_device_description());
    auto host = std::make_unique<FakeTabletHost>(state);
    TQZTablet* made = nullptr;
    bool on = false;
    {
        MemFailScope fail(kFailAlmostAlways, 1);
        on = fail.turned_on();
        made = new_tablet(250, 10000, std::move(host));
    }
    ASSERT_TRUE(on);
    EXPECT_EQ(made, nullptr);
    delete made;
    EXPECT_EQ(g_tablet, nullptr);
    // The context opened for it is closed again: a new one opens.
    PlatTabletContext c = state->driver->default_context();
    const uintptr_t handle = state->driver->open(c, true);
    EXPECT_NE(handle, 0u);
    state->driver->close(handle);
}

struct ProximityCase {
    const char* name;
    uint16_t spec;
    uint32_t cursor;
    uint32_t cursorType;
    bool queued;
    int32_t kind;
    uint32_t type, id;
};
class TabletProximityMessage : public PolledTablet, public testing::WithParamInterface<ProximityCase> {};

TEST_P(TabletProximityMessage, NamesTheCursorThatCameNear)
{
    const ProximityCase& c = GetParam();
    PlatTabletQueue::Description d = pen_device_description();
    d.specVersion = c.spec;
    d.cursors[0].type = c.cursorType;
    d.cursors[1].type = c.cursorType;
    auto queue = install_pen(d);
    make();
    PlatTabletPacket p = pen_at(1, 1, false, 5);
    p.cursor = c.cursor;
    if (c.queued)
        queue->post_packet(p);
    else
        t_->packet = p; // the last packet fetched stands in
    TabletProximity out;
    ASSERT_TRUE(tablet_window_message(nullptr, 0x7FF5, t_->contextHandle, 0x00010001, out));
    EXPECT_EQ(out.event, 1);
    EXPECT_EQ(out.cursor, c.cursor);
    EXPECT_EQ(out.cursorKind, c.kind);
    EXPECT_EQ(out.cursorType, c.type);
    EXPECT_EQ(out.physicalId, c.id);
}
const ProximityCase kProximityCases[] = {
    {"tip_untyped", 0x0101, 1, 0x0802, true, 1, 0, 0},
    {"eraser_by_capability", 0x0101, 2, 0x0802, true, 2, 0, 0},
    {"eraser_from_last_packet", 0x0101, 2, 0, false, 2, 0, 0},
    {"typed_tip", 0x0102, 1, 0x0802, true, 1, 0x0802, 11},
    {"typed_second_family_eraser", 0x0102, 2, 0x0902, true, 6, 0x0902, 12},
    {"typed_puck", 0x0102, 1, 0x0006, true, 3, 0x0006, 11},
    {"unknown_cursor", 0x0101, 9, 0, true, 1, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TabletProximityMessage, testing::ValuesIn(kProximityCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PolledTablet, ProximityOfOtherContextsOrMessagesIsNotHandled)
{
    TabletProximity out;
    EXPECT_FALSE(tablet_window_message(nullptr, 0x7FF5, 1, 1, out)) << "no tablet";
    install_pen();
    make();
    const uintptr_t h = t_->contextHandle;
    EXPECT_FALSE(tablet_window_message(nullptr, 0x7FF5, h + 1, 1, out));
    EXPECT_FALSE(tablet_window_message(nullptr, 0x7FF0, h, 1, out));
    ASSERT_TRUE(tablet_window_message(nullptr, 0x7FF5, h, 0x00010000, out)); // low word 0: it left
    EXPECT_EQ(out.event, 2);
    EXPECT_EQ(out.cursor, 0);
    EXPECT_EQ(out.cursorKind, 7);
}

// A driver that opens no context.
class RefusingQueue : public PlatTabletQueue {
  public:
    using PlatTabletQueue::PlatTabletQueue;
    uintptr_t open(const PlatTabletContext&, bool) override { return 0; }
};

TEST_F(PolledTablet, AContextThatCannotOpenLeavesThePointerAndNoProximity)
{
    state_->driver = std::make_shared<RefusingQueue>(pen_device_description());
    make();
    EXPECT_EQ(t_->open, 0);
    // The handle is 0: a message naming 0 is still not this tablet's.
    TabletProximity out;
    EXPECT_FALSE(tablet_window_message(nullptr, 0x7FF5, 0, 1, out));
    point(3, 4, false);
    tick();
    EXPECT_EQ(sample().kind, 1);
}

TEST(PolledTabletThreads, TheTimerThreadAndTheReaderShareTheRing)
{
    // The system timer against a reader on this thread: entries arrive in
    // order and none is torn (run under ThreadSanitizer too).
    class ThreadedHost final : public TabletHost {
      public:
        uint32_t tick_ms() override { return plat_tick_ms(); }
        void cursor_pos(int32_t& x, int32_t& y) override { x = y = int32_t(++moves); }
        bool button_down() override { return true; }
        // No steps: each tick samples the pointer as it stands.
        bool pointer_step(uint64_t, PlatPointerStep&) override { return false; }
        uint64_t last_pointer_step() override { return 0; }
        std::shared_ptr<PlatTabletDriver> driver() override { return nullptr; }
        bool start_timer(uint32_t period, Tick tick, void* tablet) override
        {
            return timer.start(period, tick, tablet);
        }
        void stop_timer() override { timer.stop(); }
        void pause_timer() override { timer.pause(); }
        void resume_timer() override { timer.resume(); }
        std::atomic<uint32_t> moves{0};
        PlatPeriodicTimer timer;
    };
    std::unique_ptr<TQZTablet> tablet(new_tablet(500, 16, std::make_unique<ThreadedHost>()));
    ASSERT_NE(tablet, nullptr);
    int read = 0;
    int32_t last = 0;
    bool ordered = true, whole = true;
    // Until the timer has added a good many entries, however slowly a
    // loaded machine runs it.
    constexpr int kEnough = 40;
    while (read < kEnough) {
        TabletSample s;
        if (!tablet->GetSample(s)) {
            std::this_thread::yield();
            continue;
        }
        ordered = ordered && s.rawX > last;
        whole = whole && s.rawX == s.rawY && s.down == 1;
        last = s.rawX;
        ++read;
    }
    tablet.reset();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(whole);
}

} // namespace

namespace {

// On the layer with its own timer: a press the headless backend queued with
// the moves after it reaches the poller from the press on, each move as the
// program takes it (one a look at the held button, as a stroke's loop looks).
TEST(PolledTabletOnTheLayer, APressTranslatedWithItsMovesStartsAtThePress)
{
    OktSetBackend(nullptr);
    OktHeadlessResetEvents();
    plat_tablet_install(nullptr);
    std::unique_ptr<TQZTablet> tablet(new_tablet(250, 64));
    ASSERT_NE(tablet, nullptr);
    ASSERT_EQ(tablet->open, 0);
    OktHeadlessPostMouse(20, 30, 1, true);
    OktHeadlessPostMove(30, 30);
    OktHeadlessPostMove(40, 31);
    OktEventRecord down;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    ASSERT_EQ(down.where, (OktPoint{30, 20}));
    ASSERT_EQ(OktInputPointer(), (OktPoint{30, 20})) << "the pointer ran ahead of the press";

    ASSERT_TRUE(tablet->FindPacket(down.when, down.where.h, down.where.v));
    const struct {
        int32_t x, y;
    } path[] = {{20, 30}, {30, 30}, {40, 31}};
    for (size_t i = 0; i < std::size(path); ++i) {
        const auto& at = path[i];
        if (i > 0) {
            ASSERT_TRUE(OktStillDown());
        }
        // The poller's timer takes the step up, however slowly a loaded
        // machine runs it.
        TabletSample s;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool sampled = false;
        while (!(sampled = tablet->GetSample(s)) && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(sampled) << "no sample of step " << i;
        EXPECT_EQ(s.rawX, at.x);
        EXPECT_EQ(s.rawY, at.y);
        EXPECT_EQ(s.down, 1);
    }
    tablet.reset();
    OktHeadlessResetEvents();
}

} // namespace
