/*
 * Exercises the periodic timer with callbacks that run on the timer's thread while the test thread
 * watches through atomics. Waits poll for a call count up to a generous deadline, so a slow
 * machine delays a test rather than failing it, while upper limits catch calls that come early,
 * after a stop or during a pause. The last test checks the millisecond tick against a sleep.
 */
#include "platform/plat_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Shared between the test thread and the timer's thread, hence the atomics. The starter id is
// taken where the probe is constructed, so construct it on the thread that calls start.
struct TimerProbe {
    std::atomic<int> calls{0};
    std::atomic<bool> elsewhere{false};
    std::thread::id starter = std::this_thread::get_id();
};

void count_call(void* user)
{
    auto* probe = static_cast<TimerProbe*>(user);
    probe->calls.fetch_add(1);
    if (std::this_thread::get_id() != probe->starter)
        probe->elsewhere.store(true);
}

TEST(PlatPeriodicTimer, CallsOnItsOwnThreadAtThePeriodUntilStopped)
{
    TimerProbe probe;
    PlatPeriodicTimer timer;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer.start(4, count_call, &probe));
    EXPECT_TRUE(timer.running());
    // Calls keep coming (a loaded machine may delay them, so wait for ten
    // rather than a fixed time), and none comes early: no more calls than
    // 4 ms periods have passed.
    const auto deadline = started + std::chrono::seconds(10);
    while (probe.calls.load() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    timer.stop();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Read after stop has returned, so this count must be final; the sleep of five periods below
    // would expose a late call.
    const int after_stop = probe.calls.load();
    EXPECT_GE(after_stop, 10);
    // Elapsed time runs from before start to after stop, so it covers the timer's whole run. With
    // 40 ms elapsed, at most 40 / 4 + 1 = 11 calls are accepted.
    EXPECT_LE(after_stop, int(elapsed / std::chrono::milliseconds(4)) + 1);
    EXPECT_TRUE(probe.elsewhere.load());
    EXPECT_FALSE(timer.running());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probe.calls.load(), after_stop) << "a call came after stop returned";
}

TEST(PlatPeriodicTimer, RefusesBadPeriodsAndASecondStart)
{
    TimerProbe probe;
    PlatPeriodicTimer timer;
    EXPECT_FALSE(timer.start(0, count_call, &probe));
    EXPECT_FALSE(timer.start(kPlatTimerMaxPeriodMs + 1, count_call, &probe));
    EXPECT_FALSE(timer.start(5, nullptr, &probe));
    EXPECT_FALSE(timer.running());
    // The maximum period itself is accepted; one more was refused above. The refused starts also
    // left the timer free to start here.
    ASSERT_TRUE(timer.start(kPlatTimerMaxPeriodMs, count_call, &probe));
    EXPECT_FALSE(timer.start(5, count_call, &probe));
    // A long period does not hold stop up: the thread sleeps in slices.
    const auto before = std::chrono::steady_clock::now();
    timer.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // The first call waits for a period to pass, so stopping this early leaves the count at zero.
    EXPECT_EQ(probe.calls.load(), 0);
    // Stopped, it starts again.
    ASSERT_TRUE(timer.start(2, count_call, &probe));
    timer.stop();
}

// The callback gets one pointer and needs both the count and the timer it pauses.
struct PausingProbe {
    PlatPeriodicTimer timer;
    std::atomic<int> calls{0};
};

// Pauses its timer on every third call.
void pause_every_third_call(void* user)
{
    auto* probe = static_cast<PausingProbe*>(user);
    // fetch_add returns the count before the call, so the third call sees 2, and 2 + 1 divides by
    // 3. The pause is made from inside the timer's own callback.
    if ((probe->calls.fetch_add(1) + 1) % 3 == 0)
        probe->timer.pause();
}

TEST(PlatPeriodicTimer, APausedTimerMakesNoCallUntilResumedAndStillStops)
{
    PausingProbe probe;
    ASSERT_TRUE(probe.timer.start(2, pause_every_third_call, &probe));
    // Gives up silently after five seconds; the count check that follows then reports the failure.
    const auto wait_for = [&](int calls) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (probe.calls.load() < calls && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    wait_for(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(probe.calls.load(), 3) << "30 periods passed while paused";
    EXPECT_TRUE(probe.timer.paused());
    probe.timer.resume();
    wait_for(6);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probe.calls.load(), 6) << "paused again at the sixth call";
    const auto before = std::chrono::steady_clock::now();
    // The timer is still paused from the sixth call, so stop must end a waiting thread without a
    // resume.
    probe.timer.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(PlatTickMs, FollowsTheMonotonicClock)
{
    const uint32_t first = plat_tick_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction stays right if the tick wraps between the readings: from 0xFFFFFFF0 to
    // 0x0000000E is still 30.
    const uint32_t elapsed = plat_tick_ms() - first;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);
}

} // namespace
