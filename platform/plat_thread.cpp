#include "platform/plat_thread.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;

int64_t monotonic_now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// How long stop() may wait at most for the sleeping thread to notice: the
// thread sleeps in slices no longer than this.
constexpr int64_t kStopSliceNs = 20 * kNsPerMs;

void sleep_until_ns(int64_t deadline)
{
    const timespec ts{time_t(deadline / kNsPerSecond), long(deadline % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Touched during static initialisation, so the clock counts from the start
// of the program, as the framework's tick clock does.
const int64_t g_platStartNs = monotonic_now_ns();

} // namespace

uint32_t plat_tick_ms()
{
    return uint32_t(uint64_t(monotonic_now_ns() - g_platStartNs) / uint64_t(kNsPerMs));
}

bool PlatPeriodicTimer::start(uint32_t period_ms, Callback callback, void* user)
{
    if (running() || !callback || period_ms < kPlatTimerMinPeriodMs || period_ms > kPlatTimerMaxPeriodMs)
        return false;
    stopping_.store(false, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> hold(pause_lock_);
        paused_ = false;
    }
    try {
        thread_ = std::thread(&PlatPeriodicTimer::run, this, period_ms, callback, user);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PlatPeriodicTimer::stop()
{
    if (!running())
        return;
    {
        const std::lock_guard<std::mutex> hold(pause_lock_);
        stopping_.store(true, std::memory_order_release);
    }
    unpaused_.notify_all();
    thread_.join();
}

void PlatPeriodicTimer::pause()
{
    const std::lock_guard<std::mutex> hold(pause_lock_);
    paused_ = true;
}

void PlatPeriodicTimer::resume()
{
    {
        const std::lock_guard<std::mutex> hold(pause_lock_);
        if (!paused_)
            return;
        paused_ = false;
    }
    unpaused_.notify_all();
}

bool PlatPeriodicTimer::paused() const
{
    const std::lock_guard<std::mutex> hold(pause_lock_);
    return paused_;
}

bool PlatPeriodicTimer::wait_while_paused()
{
    std::unique_lock<std::mutex> hold(pause_lock_);
    unpaused_.wait(hold, [this] { return !paused_ || stopping_.load(std::memory_order_acquire); });
    return !stopping_.load(std::memory_order_acquire);
}

void PlatPeriodicTimer::run(uint32_t period_ms, Callback callback, void* user)
{
    const int64_t period = int64_t(period_ms) * kNsPerMs;
    int64_t deadline = monotonic_now_ns() + period;
    for (;;) {
        // Long periods sleep in slices, so stop() never waits a period out.
        for (int64_t now = monotonic_now_ns(); now < deadline; now = monotonic_now_ns()) {
            if (stopping_.load(std::memory_order_acquire))
                return;
            sleep_until_ns(std::min(deadline, now + kStopSliceNs));
        }
        if (stopping_.load(std::memory_order_acquire))
            return;
        callback(user);
        if (paused()) {
            if (!wait_while_paused())
                return;
            deadline = monotonic_now_ns() + period;
            continue;
        }
        deadline += period;
        // Deadlines missed while the callback ran are dropped, not caught up.
        const int64_t now = monotonic_now_ns();
        if (deadline < now)
            deadline = now + period - (now - deadline) % period;
    }
}
