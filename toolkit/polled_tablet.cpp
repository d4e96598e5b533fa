#include "toolkit/polled_tablet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "platform/plat_thread.h"
#include "toolkit/mem_mgr.h"

TWIN_QZTablet* g_tablet = nullptr;
std::atomic<uint8_t> g_tabletUsesCursorPos{0};
std::atomic<uint32_t> g_tabletLastPacketTick{0};

namespace {

constexpr uint32_t kTabletMessageBase = 0x7FF0;
constexpr uint32_t kTabletPacketData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_Z |
                                       PK_NORMAL_PRESSURE | PK_TANGENT_PRESSURE | PK_ORIENTATION;
static_assert(kTabletPacketData == 0x1FE6);
constexpr uint32_t kTabletButtonMask = 0x000F; // the pen's buttons 0 to 3
// Seven seconds of packets in the driver's queue.
constexpr uint32_t kQueueSeconds = 7;
constexpr uint32_t kQueueStep = 10;

class SystemTabletHost final : public TabletHost {
  public:
    uint32_t tick_ms() override { return plat_tick_ms(); }
    void cursor_pos(int32_t& x, int32_t& y) override { plat_tablet_pointer(x, y); }
    bool button_down() override { return plat_tablet_button_down(); }
    bool pointer_step(uint64_t after, PlatPointerStep& out) override
    {
        return plat_tablet_pointer_step(after, out);
    }
    uint64_t last_pointer_step() override { return plat_tablet_last_pointer_step(); }
    std::shared_ptr<PlatTabletDriver> driver() override { return plat_tablet_driver(); }
    bool start_timer(uint32_t period_ms, Tick tick, void* tablet) override
    {
        return timer_.start(period_ms, tick, tablet);
    }
    void stop_timer() override { timer_.stop(); }
    void pause_timer() override { timer_.pause(); }
    void resume_timer() override { timer_.resume(); }

  private:
    PlatPeriodicTimer timer_;
};

bool has_axis(const PlatTabletAxis& axis)
{
    return axis.axMax > axis.axMin;
}

} // namespace

std::unique_ptr<TabletHost> make_system_tablet_host()
{
    return std::make_unique<SystemTabletHost>();
}

TWIN_QZTablet::TWIN_QZTablet(int32_t rate, std::unique_ptr<TabletHost> host) : host_(std::move(host))
{
    packetRate = rate;
    periodMs = uint32_t(1000 / rate);
    // The pointer's steps from before the tablet was made belong to no press
    // it is asked about; those while it is stopped (the program in the
    // background) are taken when it starts again: the click that brings the
    // program to the front may begin a stroke.
    pointerStepTaken = host_->last_pointer_step();
    g_tablet = this;
    Open();
}

void TWIN_QZTablet::Open()
{
    driver_ = host_->driver();
    if (!driver_)
        return;
    const uint16_t version = driver_->spec_version();
    specAtLeast11 = version >= 0x0101;
    specAtLeast12 = typedCursors = version >= 0x0102;

    context = driver_->default_context();
    context.lcOptions = CXO_SYSTEM;
    context.lcMsgBase = kTabletMessageBase;
    context.lcPktRate = uint32_t(packetRate);
    context.lcPktData = context.lcMoveMask = kTabletPacketData;
    context.lcPktMode = 0; // every item absolute
    context.lcBtnDnMask = context.lcBtnUpMask = kTabletButtonMask;
    context.lcOutOrgX = context.lcOutOrgY = 0;
    context.lcOutExtX = context.lcInExtX;
    context.lcOutExtY = -context.lcInExtY; // y grows downward, as on the screen
    context.lcSysMode = 0;
    // The tablet starts enabled (new_tablet), so its context does too: one
    // opened disabled would stay so until the program went to the background
    // and came back, Enable doing nothing while `enabled` is already set.
    contextHandle = driver_->open(context, true);
    if (contextHandle == 0) {
        driver_.reset();
        return;
    }
    driver_->get_context(contextHandle, context);

    // The driver's queue must hold seven seconds of packets; smaller steps
    // are offered until one is accepted or the size would reach zero.
    const uint32_t rate_u = uint32_t(packetRate);
    if (driver_->queue_size(contextHandle) / rate_u < kQueueSeconds)
        for (int64_t size = int64_t(kQueueSeconds) * rate_u; size > 0; size -= kQueueStep)
            if (driver_->set_queue_size(contextHandle, uint32_t(size)))
                break;

    xScale = double(context.lcSysExtX) / context.lcInExtX;
    yScale = double(context.lcSysExtY) / context.lcInExtY;
    xOffset = context.lcSysOrgX;
    yOffset = context.lcSysOrgY;
    screenRect[0] = context.lcSysOrgX;
    screenRect[1] = context.lcSysOrgY;
    screenRect[2] = context.lcSysOrgX + context.lcSysExtX;
    screenRect[3] = context.lcSysOrgY + context.lcSysExtY;
    tabletRect[2] = context.lcInExtX;
    tabletRect[3] = context.lcInExtY;

    PlatTabletDevice device;
    if (driver_->device(context.lcDevice, device))
        ReadAxes(device);
    open = 1;
}

void TWIN_QZTablet::ReadAxes(const PlatTabletDevice& device)
{
    if (has_axis(device.normalPressure)) {
        devicePressure = 1;
        pressureLevels = uint16_t(device.normalPressure.axMax + 1);
        pressureScale = 1.0 / device.normalPressure.axMax;
    }
    if (has_axis(device.tangentPressure)) {
        deviceTangentPressure = 1;
        tangentScale = 1.0 / device.tangentPressure.axMax;
    }
    std::copy(std::begin(device.orientation), std::end(device.orientation), orientationAxes);
    const PlatTabletAxis& azimuth = orientationAxes[0];
    const PlatTabletAxis& altitude = orientationAxes[1];
    const PlatTabletAxis& twist = orientationAxes[2];
    if (azimuth.axResolution != 0 && altitude.axResolution != 0) {
        deviceOrientation = 1;
        invAzimuthMax = 1.0 / azimuth.axMax;
        invAltitudeMax = 1.0 / altitude.axMax;
    }
    if (twist.axResolution != 0) {
        deviceTwist = 1;
        twistScale = 1.0 / twist.axMax;
    }
    if (has_axis(device.z)) {
        deviceZ = 1;
        zScale = 1.0 / device.z.axMax;
    }
}

TWIN_QZTablet::~TWIN_QZTablet()
{
    SetActive(false);
    if (open)
        driver_->close(contextHandle);
    memmgr_free(ringStart);
    if (g_tablet == this)
        g_tablet = nullptr;
}

TQZTablet* new_tablet(int32_t packetRate, int32_t ringCapacity, std::unique_ptr<TabletHost> host)
{
    if (packetRate <= 0 || ringCapacity <= 0)
        return nullptr;
    if (!host)
        host = make_system_tablet_host();
    auto* tablet = new (std::nothrow) TWIN_QZTablet(packetRate, std::move(host));
    if (!tablet)
        return nullptr;
    tablet->ringCapacity = ringCapacity;
    tablet->ringStart =
        static_cast<TabletPacket*>(memmgr_alloc_zeroed(uint32_t(ringCapacity), sizeof(TabletPacket)));
    if (!tablet->ringStart) {
        delete tablet;
        return nullptr;
    }
    tablet->ResetRing();
    tablet->enabled = 1;
    tablet->SetActive(true);
    return tablet;
}

void TWIN_QZTablet::Enable()
{
    if (enabled)
        return;
    enabled = 1;
    if (open) {
        driver_->enable(contextHandle, true);
        driver_->overlap(contextHandle, true);
    }
    if (active && !polling)
        StartTimer();
}

void TWIN_QZTablet::Disable()
{
    if (!enabled)
        return;
    enabled = 0;
    if (polling)
        StopTimer();
    if (open)
        driver_->enable(contextHandle, false);
}

void TWIN_QZTablet::SetActive(bool on)
{
    if (active == uint8_t(on))
        return;
    active = on;
    if (on && enabled && !polling)
        StartTimer();
    if ((!active || !enabled) && polling)
        StopTimer();
}

bool TWIN_QZTablet::StartTimer()
{
    if (polling)
        return false;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ResetRingLocked();
        polling = 1;
        idleCountdown = 5000;
        lastMouseX = lastMouseY = -1;
    }
    periodMs = std::clamp(periodMs, kPlatTimerMinPeriodMs, kPlatTimerMaxPeriodMs);
    if (host_->start_timer(periodMs, tablet_timer_proc, this)) {
        timerId = 1;
    } else {
        // No timer: polling stays off, and the tablet still reports success.
        const std::lock_guard<std::mutex> hold(lock_);
        polling = 0;
    }
    return true;
}

void TWIN_QZTablet::StopTimer()
{
    if (!polling)
        return;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        polling = 0;
    }
    if (timerId) {
        host_->stop_timer();
        timerId = 0;
    }
}

void TWIN_QZTablet::ResetRing()
{
    const std::lock_guard<std::mutex> hold(lock_);
    ResetRingLocked();
}

void TWIN_QZTablet::ResetRingLocked()
{
    ringRead = ringHead = ringLast = ringStart;
    ringEnd = ringStart + ringCapacity;
}

uint64_t TWIN_QZTablet::ringOverflows() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return ringOverflows_;
}

TabletPacket* TWIN_QZTablet::After(TabletPacket* entry) const
{
    return entry + 1 == ringEnd ? ringStart : entry + 1;
}

bool TWIN_QZTablet::NextPacket(TabletSample& sample)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // The steps that came before this read are not left for the next tick:
    // at the release the stroke ends with the moves it has, and the last
    // ones would be lost.
    bool down_after = false;
    if (ringRead == ringHead && polling && !open)
        (void)AddPointerSteps(down_after);
    if (ringRead == ringHead) {
        if (host_->button_down())
            return false;
        static_cast<TabletRawSample&>(sample) = lastSample;
        sample.down = 0;
        return true;
    }
    const TabletPacket e = *ringRead;
    ringRead = After(ringRead);
    TabletRawSample& s = sample;
    s.kind = (e.flags & kTabletEntry) ? 2 : 1;
    s.down = (e.flags & kTabletDown) != 0;
    s.inverted = (e.flags & kTabletInverted) != 0;
    s.hasPressure = (e.flags & kTabletHasPressure) != 0;
    s.hasTangentPressure = (e.flags & kTabletHasTangentPressure) != 0;
    s.hasOrientation = (e.flags & kTabletHasOrientation) != 0;
    s.hasZ = (e.flags & kTabletHasZ) != 0;
    s.hasTwist = (e.flags & kTabletHasTwist) != 0;
    s.buttons = uint16_t(e.flags >> 12);
    s.reserved = 0;
    s.cursorKind = CursorKind(e.cursor, 0, inverted != 0);
    s.rawX = e.x;
    s.rawY = e.y;
    s.rawZ = e.z;
    s.ticks = e.ticks;
    s.time = e.time;
    s.rawPressure = e.pressure;
    s.rawTangentPressure = e.tangentPressure;
    s.rawTwist = e.twist;
    s.rawAltitude = e.altitude;
    s.rawAzimuth = e.azimuth;
    lastSample = s;
    idleCountdown = 5000;
    return true;
}

void TWIN_QZTablet::ConvertOrientation(TabletSample& s)
{
    const double a = s.rawAltitude;
    const double turn = s.rawAzimuth * invAzimuthMax;
    // The bearing runs against the azimuth; the inverted end mirrors it.
    const double bearing = a >= 0 ? 0.25 - turn : 0.25 + turn;
    s.bearing = bearing - std::floor(bearing);
    s.tilt = std::clamp(1.0 - std::abs(a) * invAltitudeMax, 0.0, 1.0);
}

// The waits below are measured on the host's clock, the one every entry is
// stamped with: a test's host decides when they are out, not the load of
// the machine it runs on.
bool TWIN_QZTablet::WaitForEntry(std::unique_lock<std::mutex>& hold)
{
    // The tick adds an entry every period while a button is down; without a
    // running timer none comes, so the wait ends after a while.
    const uint32_t start = host_->tick_ms();
    while (ringRead == ringHead) {
        if (!host_->button_down() || host_->tick_ms() - start >= kFindPacketWaitMs)
            return false;
        entryAdded_.wait_for(hold, std::chrono::milliseconds(std::max<uint32_t>(periodMs, 1)));
    }
    return true;
}

void TWIN_QZTablet::WaitForPointerSteps(std::unique_lock<std::mutex>& hold)
{
    const uint64_t known = host_->last_pointer_step();
    const uint32_t start = host_->tick_ms();
    while (pointerStepTaken < known && host_->tick_ms() - start < kFindPacketWaitMs)
        entryAdded_.wait_for(hold, std::chrono::milliseconds(std::max<uint32_t>(periodMs, 1)));
}

bool TWIN_QZTablet::FindPacket(uint32_t eventTicks, int32_t x, int32_t y)
{
    std::unique_lock<std::mutex> hold(lock_);
    idleCountdown = 5000;
    if (polling && !open) {
        // The mouse poller sleeps between presses, and the press looked for
        // may be among the steps it has not taken yet.
        host_->resume_timer();
        WaitForPointerSteps(hold);
    }
    // The first down entry of each run of them is where a press began.
    TabletPacket* found = nullptr;
    double found_d2 = 9999999999.0;
    int64_t found_dt = 9999999;
    bool previous_down = false;
    for (TabletPacket* p = ringRead; p != ringHead; p = After(p)) {
        const bool down = (p->flags & kTabletDown) != 0;
        if (down && !previous_down) {
            const bool pen = (p->flags & kTabletEntry) != 0;
            const double px = pen ? p->x * xScale + xOffset : p->x;
            const double py = pen ? p->y * yScale + yOffset : p->y;
            const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
            const int64_t dt = std::abs(int64_t(int32_t(p->ticks - eventTicks)));
            if (d2 < 15 && (!found || (d2 >= 2.5 && d2 < found_d2) || (d2 < 2.5 && dt < found_dt))) {
                found = p;
                found_d2 = d2;
                found_dt = dt;
            }
        }
        previous_down = down;
    }
    if (found) {
        ringRead = found;
        return true;
    }
    ringRead = ringHead; // nothing of this press: the queue is discarded
    if (!WaitForEntry(hold))
        return false;
    if (ringRead->flags & kTabletDown)
        return true;
    ringRead = After(ringRead);
    if (!WaitForEntry(hold))
        return false;
    return (ringRead->flags & kTabletDown) != 0;
}

int32_t TWIN_QZTablet::CursorKind(uint32_t cursor, uint32_t cursorType, bool isInverted)
{
    if (typedCursors && (cursorType & 0xFFFF) != 0) {
        switch (cursorType & 0x0F06) {
        case 0x0004:
            return 4;
        case 0x0006:
            return 3; // a puck
        case 0x0902:
            return isInverted ? 6 : 5;
        default:
            return isInverted ? 2 : 1;
        }
    }
    if (isInverted)
        return 2;
    PlatTabletDevice device;
    if (!driver_ || !driver_->device(context.lcDevice, device))
        return 7;
    if (device.cursorTypes < 3)
        return 1;
    const uint32_t index = cursor & 0xFFFF;
    return index == 0 || index == 3 ? 3 : 1;
}

bool TWIN_QZTablet::PeekNewest(PlatTabletPacket& out) const
{
    return driver_ && driver_->peek_newest(contextHandle, out);
}

bool tablet_device_capability(const PlatTabletDriver* driver, uint32_t deviceIndex, uint32_t mask,
                              uint32_t cursor, bool anyCursor)
{
    PlatTabletDevice device;
    if (!driver || !driver->device(deviceIndex, device))
        return false;
    if (device.pktData & mask)
        return true;
    if (!(device.csrData & mask))
        return false;
    if (anyCursor)
        return true;
    if (cursor < device.firstCursor || cursor - device.firstCursor >= device.cursorTypes)
        return false;
    PlatTabletCursor c;
    return driver->cursor(cursor, c) && (c.pktData & mask) != 0;
}

bool tablet_window_message(void*, uint32_t message, uintptr_t wParam, intptr_t lParam, TabletProximity& out)
{
    TWIN_QZTablet* t = g_tablet;
    if (!t || !t->open || message != t->context.lcMsgBase + kPlatTabletProximityOffset ||
        wParam != t->contextHandle)
        return false;
    out = TabletProximity{};
    if ((lParam & 0xFFFF) == 0) {
        out.event = 2; // the cursor left
        return true;
    }
    out.event = 1;
    PlatTabletPacket p;
    if (!t->PeekNewest(p)) {
        const std::lock_guard<std::mutex> hold(t->lock_);
        p = t->packet;
    }
    PlatTabletCursor c;
    const bool known = t->driver_->cursor(p.cursor, c);
    if (t->specAtLeast12 && known) {
        out.cursorType = c.type & 0xFFFF;
        out.physicalId = c.physicalId;
    }
    const bool tilted_back = t->deviceOrientation && p.altitude < 0;
    const bool isInverted = t->specAtLeast11 && known ? (c.capabilities & CRC_INVERT) != 0 : tilted_back;
    out.cursorKind = t->CursorKind(p.cursor, out.cursorType, isInverted);
    out.cursor = uint16_t(p.cursor);
    return true;
}
