// The poller's tick: it runs on the timer's thread and is the ring's only
// writer. It takes the tablet's lock without waiting: a tick that finds the
// reader holding it only advances the clock, so the timer never stalls.
#include <cmath>
#include <mutex>

#include "toolkit/polled_tablet.h"

namespace {

constexpr int32_t kIdleUpdates = 5000; // coalesced hover updates before the ring is emptied
constexpr uint32_t kRepeatAfterMs = 10;
constexpr uint32_t kMouseAfterMs = 100; // without a pen packet this long, a press is the mouse's
constexpr double kCursorSlack = 2.5;    // pixels between the pen's mapping and the pointer

} // namespace

void tablet_timer_proc(void* tablet)
{
    static_cast<TWIN_QZTablet*>(tablet)->Tick();
}

void TWIN_QZTablet::Tick()
{
    clockMs += periodMs;
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock() || !polling)
        return;
    const bool ringWasEmpty = ringHead == ringRead;
    const bool lastDown = (ringLast->flags & kTabletDown) != 0;
    const bool mouseDown = host_->button_down();
    if (!mouseDown)
        g_tabletUsesCursorPos = 0;

    if (penDown && open) {
        if (driver_->has_packets(contextHandle)) {
            Drain(mouseDown);
            return;
        }
        if (ringWasEmpty && mouseDown && lastDown && clockMs - lastPacketTime >= kRepeatAfterMs) {
            RepeatLastEntry(); // a pen held still keeps producing samples
            return;
        }
        if (!mouseDown) {
            // The pen left without a packet that says so: end the press.
            packet.buttons = 0;
            packet.normalPressure = 0;
            packet.time += 1;
            BuildEntry();
            Drain(mouseDown);
            return;
        }
    }
    if (!open) {
        // The release is recorded; the pointer alone needs no sampling.
        if (!AddMouseEntries(mouseDown))
            host_->pause_timer();
        return;
    }
    if (mouseDown && !pressChecked)
        CheckPress();
    if (pressFromMouse)
        AddMouseEntries(mouseDown);
    else
        Drain(mouseDown);
}

void TWIN_QZTablet::CheckPress()
{
    PlatTabletPacket newest;
    const bool peeked = PeekNewest(newest);
    const PlatTabletPacket& p = peeked ? newest : packet;
    const uint32_t elapsed = host_->tick_ms() - g_tabletLastPacketTick.load();
    pressFromMouse = peeked ? (elapsed >= kMouseAfterMs && !(p.buttons & 1)) : elapsed >= kMouseAfterMs;
    pressChecked = 1;
    if (pressFromMouse)
        return;
    const PlatTabletDriver* d = driver_.get();
    const uint32_t device = context.lcDevice;
    cursorPressure =
        devicePressure && tablet_device_capability(d, device, PK_NORMAL_PRESSURE, p.cursor, false);
    cursorOrientation =
        deviceOrientation && tablet_device_capability(d, device, PK_ORIENTATION, p.cursor, false);
    cursorTangentPressure =
        deviceTangentPressure && tablet_device_capability(d, device, PK_TANGENT_PRESSURE, p.cursor, false);
    cursorTwist = deviceTwist && tablet_device_capability(d, device, PK_ORIENTATION, p.cursor, false);
    cursorZ = deviceZ && tablet_device_capability(d, device, PK_Z, p.cursor, false);
    if (specAtLeast11)
        inverted = (p.status & TPS_INVERT) != 0;
    else if (cursorOrientation)
        inverted = p.altitude < 0;
    else
        inverted = p.cursor == 2 || p.cursor == 5;
    // A driver that moves the pointer by a mapping of its own: follow the pointer.
    int32_t cx = 0, cy = 0;
    host_->cursor_pos(cx, cy);
    const double sx = p.x * xScale + xOffset;
    const double sy = p.y * yScale + yOffset;
    if (std::abs(sx - cx) > kCursorSlack || std::abs(sy - cy) > kCursorSlack)
        g_tabletUsesCursorPos = 1;
}

void TWIN_QZTablet::Drain(bool mouseDown)
{
    while (driver_->take_oldest(contextHandle, packet)) {
        g_tabletLastPacketTick = host_->tick_ms();
        BuildEntry();
    }
    if (!mouseDown)
        pressFromMouse = pressChecked = penDown = 0;
}

void TWIN_QZTablet::BuildEntry()
{
    const bool tip = (packet.buttons & 1) != 0;
    TabletPacket e;
    uint16_t flags = kTabletEntry;
    if (tip) {
        penDown = 1;
        flags |= kTabletDown;
        idleCountdown = kIdleUpdates;
    }
    bool coalesced = false;
    TabletPacket* slot = SlotFor(tip, coalesced);
    if (g_tabletUsesCursorPos) {
        flags &= uint16_t(~kTabletEntry);
        host_->cursor_pos(e.x, e.y);
    } else {
        e.x = packet.x;
        e.y = packet.y;
    }
    if (cursorPressure) {
        flags |= kTabletHasPressure;
        e.pressure = int16_t(packet.normalPressure);
    }
    if (cursorOrientation) {
        flags |= kTabletHasOrientation;
        e.altitude = packet.altitude;
        e.azimuth = packet.azimuth;
    }
    if (cursorTangentPressure) {
        flags |= kTabletHasTangentPressure;
        e.tangentPressure = int16_t(packet.tangentPressure);
    }
    if (cursorTwist) {
        flags |= kTabletHasTwist;
        e.twist = int16_t(packet.twist);
    }
    if (cursorZ) {
        flags |= kTabletHasZ;
        e.z = uint16_t(packet.z);
    }
    if (inverted)
        flags |= kTabletInverted;
    e.flags = uint16_t(flags | (packet.buttons << 12));
    e.cursor = uint16_t(packet.cursor);
    e.time = packet.time;
    e.ticks = packet.time >> 4;
    lastPacketTime = packet.time;
    *slot = e;
    Written(slot, coalesced);
}

bool TWIN_QZTablet::AddPointerSteps(bool& mouseDown)
{
    PlatPointerStep step;
    bool took = false;
    while (!open && host_->pointer_step(pointerStepTaken, step)) {
        pointerStepTaken = step.number;
        AddMouseEntry(step.x, step.y, step.down, step.ticks);
        mouseDown = step.down;
        took = true;
    }
    if (took)
        entryAdded_.notify_all(); // steps that added nothing still count for FindPacket
    return took;
}

// Without a driver, an entry for each pointer step since the last tick;
// otherwise, or when no step came, one for the pointer as it stands. Whether
// the button is down after them.
bool TWIN_QZTablet::AddMouseEntries(bool mouseDown)
{
    if (AddPointerSteps(mouseDown))
        return mouseDown;
    int32_t x = 0, y = 0;
    host_->cursor_pos(x, y);
    AddMouseEntry(x, y, mouseDown, host_->tick_ms() >> 4);
    return mouseDown;
}

void TWIN_QZTablet::AddMouseEntry(int32_t x, int32_t y, bool mouseDown, uint32_t ticks)
{
    const bool ringWasEmpty = ringHead == ringRead;
    const bool lastDown = (ringLast->flags & kTabletDown) != 0;
    if (!ringWasEmpty && mouseDown == lastDown && x == lastMouseX && y == lastMouseY)
        return;
    lastMouseX = x;
    lastMouseY = y;
    TabletPacket e;
    if (mouseDown) {
        e.flags = kTabletDown;
        idleCountdown = kIdleUpdates;
    } else {
        pressFromMouse = pressChecked = 0;
    }
    bool coalesced = false;
    TabletPacket* slot = SlotFor(mouseDown, coalesced);
    e.x = x;
    e.y = y;
    e.time = clockMs;
    e.ticks = ticks;
    *slot = e;
    Written(slot, coalesced);
}

void TWIN_QZTablet::RepeatLastEntry()
{
    TabletPacket e = *ringLast;
    e.time += clockMs - lastPacketTime;
    e.ticks = uint32_t(int32_t(e.time) >> 4);
    lastPacketTime = e.time;
    *ringHead = e;
    Written(ringHead, false);
}

TabletPacket* TWIN_QZTablet::SlotFor(bool down, bool& coalesced)
{
    coalesced = false;
    if (down || ringHead == ringRead || (ringLast->flags & kTabletDown))
        return ringHead;
    // Hover between presses overwrites the last hover entry; after a long
    // time unread the stale ring is dropped.
    if (idleCountdown > 0)
        --idleCountdown;
    if (idleCountdown == 0) {
        ringRead = ringHead = ringLast = ringStart;
        return ringStart;
    }
    coalesced = true;
    return ringLast;
}

void TWIN_QZTablet::Written(TabletPacket* entry, bool coalesced)
{
    ringLast = entry;
    if (!coalesced) {
        TabletPacket* next = After(entry);
        if (next != ringRead)
            ringHead = next;
        else
            ++ringOverflows_; // full: this entry is overwritten by the next one
    }
    entryAdded_.notify_all();
}
