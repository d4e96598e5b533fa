// tests/toolkit/fake_tablet_host.h: a tablet host whose clock, pointer,
// button and driver the test sets. Its timer never runs by itself: the test
// calls tablet_timer_proc to tick, so every step is deterministic.
//
// Pointer steps: a burst the test queues (queue_steps) comes first, as the
// inputs the layer translated at once; once they are taken, the poller that
// asks for a step finds the pointer and the button as the test last set
// them, a step of their own (stamped with the clock >> 4) when they changed.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/plat_tablet.h"
#include "toolkit/polled_tablet.h"

struct FakeTabletState {
    std::atomic<uint32_t> now{1000};
    std::atomic<int32_t> x{0}, y{0};
    std::atomic<bool> button{false};
    std::shared_ptr<PlatTabletDriver> driver;
    bool timerWorks = true;
    std::atomic<int> timersStarted{0}, timersStopped{0};
    std::atomic<bool> timerPaused{false};
    std::atomic<int> timerResumes{0};
    uint32_t lastPeriod = 0;

    std::mutex stepLock;
    std::vector<PlatPointerStep> steps; // every step given or queued, oldest first

    // Queues steps at the given points; the pointer and the button end as
    // the last one leaves them.
    void queue_steps(std::initializer_list<PlatPointerStep> burst)
    {
        const std::lock_guard<std::mutex> hold(stepLock);
        for (PlatPointerStep step : burst) {
            step.number = steps.size() + 1;
            steps.push_back(step);
            x = step.x;
            y = step.y;
            button = step.down;
        }
    }
    bool step_after(uint64_t after, PlatPointerStep& out)
    {
        const std::lock_guard<std::mutex> hold(stepLock);
        const PlatPointerStep current{steps.size() + 1, x.load(), y.load(), button.load(), now.load() >> 4};
        if (after >= steps.size() && (steps.empty() || current.x != steps.back().x ||
                                      current.y != steps.back().y || current.down != steps.back().down))
            steps.push_back(current);
        if (after >= steps.size())
            return false;
        out = steps[after];
        return true;
    }
    uint64_t last_step()
    {
        const std::lock_guard<std::mutex> hold(stepLock);
        return steps.size();
    }
};

class FakeTabletHost final : public TabletHost {
  public:
    explicit FakeTabletHost(std::shared_ptr<FakeTabletState> state) : s_(std::move(state)) {}
    uint32_t tick_ms() override { return s_->now.load(); }
    void cursor_pos(int32_t& x, int32_t& y) override
    {
        x = s_->x.load();
        y = s_->y.load();
    }
    bool button_down() override { return s_->button.load(); }
    bool pointer_step(uint64_t after, PlatPointerStep& out) override { return s_->step_after(after, out); }
    uint64_t last_pointer_step() override { return s_->last_step(); }
    std::shared_ptr<PlatTabletDriver> driver() override { return s_->driver; }
    bool start_timer(uint32_t period_ms, Tick, void*) override
    {
        s_->lastPeriod = period_ms;
        if (!s_->timerWorks)
            return false;
        ++s_->timersStarted;
        return true;
    }
    void stop_timer() override { ++s_->timersStopped; }
    void pause_timer() override { s_->timerPaused = true; }
    void resume_timer() override
    {
        if (s_->timerPaused.exchange(false))
            ++s_->timerResumes;
    }

  private:
    std::shared_ptr<FakeTabletState> s_;
};

// A pen device of 10000 x 8000 counts over a 1000 x 800 pixel screen area at
// (100, 50): pressure 0..1023, the wheel 0..1023, azimuth 0..3600 and
// altitude 0..900 in tenths of a degree, no height, no twist. Cursor 1 is
// the tip, 2 the eraser.
inline PlatTabletQueue::Description pen_device_description()
{
    PlatTabletQueue::Description d;
    d.specVersion = 0x0101;
    d.context.lcDevice = 0;
    d.context.lcInExtX = 10000;
    d.context.lcInExtY = 8000;
    d.context.lcSysOrgX = 100;
    d.context.lcSysOrgY = 50;
    d.context.lcSysExtX = 1000;
    d.context.lcSysExtY = 800;
    d.device.pktData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    d.device.csrData = PK_TANGENT_PRESSURE | PK_ORIENTATION;
    d.device.firstCursor = 1;
    d.device.cursorTypes = 2;
    d.device.normalPressure = {0, 1023, 0, 0};
    d.device.tangentPressure = {0, 1023, 0, 0};
    d.device.orientation[0] = {0, 3600, 2, 0x000A0000};
    d.device.orientation[1] = {-900, 900, 2, 0x000A0000};
    d.cursors = {{PK_ORIENTATION | PK_TANGENT_PRESSURE, 0, 11, 0}, {PK_ORIENTATION, 0, 12, CRC_INVERT}};
    d.queueSize = 32;
    return d;
}
