// platform/plat_thread.h: the periodic timer and the millisecond clock.
//
// The tablet poller runs a callback every few milliseconds on a thread of
// its own; this is the timer it runs on. The thread sleeps to absolute
// deadlines on the monotonic clock, so the period does not drift with the
// callback's own run time; a callback that overruns its period makes the
// missed deadlines pass at once, without queueing them up. A timer with
// nothing to do can pause itself: its thread then sleeps without waking
// until it is resumed or stopped.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Milliseconds since the program started, from the monotonic clock; wraps
// at 32 bits. Any thread.
uint32_t plat_tick_ms();

// The periods a timer accepts, in milliseconds.
constexpr uint32_t kPlatTimerMinPeriodMs = 1;
constexpr uint32_t kPlatTimerMaxPeriodMs = 1000000;

class PlatPeriodicTimer {
  public:
    using Callback = void (*)(void* user);

    PlatPeriodicTimer() = default;
    ~PlatPeriodicTimer() { stop(); }
    PlatPeriodicTimer(const PlatPeriodicTimer&) = delete;
    PlatPeriodicTimer& operator=(const PlatPeriodicTimer&) = delete;

    // Calls `callback`(user) on the timer's thread every `period_ms` (one
    // period after the start first). False, and nothing started, when the
    // timer runs already, the period lies outside the accepted range or no
    // thread can be made.
    [[nodiscard]] bool start(uint32_t period_ms, Callback callback, void* user);
    // Ends the timer and joins its thread: when stop returns, no call is in
    // progress and none will come. Must not be called from the callback.
    void stop();
    bool running() const { return thread_.joinable(); }

    // From the callback: once it returns, no call comes until resume() (or
    // the timer ends at stop()).
    void pause();
    // Any thread: a paused timer calls again one period from now; nothing
    // when it is not paused.
    void resume();
    bool paused() const;

  private:
    void run(uint32_t period_ms, Callback callback, void* user);
    // After a call: sleeps while paused; false when the timer is stopping.
    bool wait_while_paused();

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex pause_lock_;
    std::condition_variable unpaused_;
    bool paused_ = false; // guarded by pause_lock_
};
