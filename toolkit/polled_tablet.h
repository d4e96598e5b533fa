// toolkit/polled_tablet.h: the tablet that polls a pen driver into a ring.
//
// TWIN_QZTablet polls the installed pen driver (platform/plat_tablet.h) on a
// periodic timer into a ring of TabletPacket entries; without a driver it
// takes the pointer's steps, so the object always exists and always gives
// samples. The steps are the inputs as they came, not the pointer at the
// tick: a press handled late still starts where the button went down, and
// moves that arrived together are each an entry. Without a driver there is
// nothing to sample while no button is down, so the timer pauses once a
// release is recorded and a press's FindPacket resumes it and waits until
// the steps that came before it are in the ring: an idle program does not
// wake 250 times a second. Hover updates between presses are coalesced into
// one entry so that they do not fill the ring; a pen held still while
// pressed keeps producing entries. The shell makes one with
// new_tablet(250, 10000), enables it while the application is in front and
// reads `open` to learn whether a pen is present.
//
// Threads: the timer's tick runs on the timer's thread, everything else on
// the user-interface thread. The two share the ring under the tablet's
// lock; a tick that finds the reader holding it only advances the clock.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/plat_tablet.h"
#include "toolkit/pen_tablet.h"

// What the tablet takes from the system. Tests give one with their own
// clock, pointer and driver, and call tablet_timer_proc themselves.
class TabletHost {
  public:
    using Tick = void (*)(void* tablet);
    virtual ~TabletHost() = default;
    // Milliseconds from a monotonic clock. Any thread.
    virtual uint32_t tick_ms() = 0;
    // The pointer in global screen pixels and whether the left or the right
    // button is down. Any thread.
    virtual void cursor_pos(int32_t& x, int32_t& y) = 0;
    virtual bool button_down() = 0;
    // The pointer's steps in the order they came (plat_tablet.h): the oldest
    // one kept after step `after` (false: none), and the last one's number.
    // Any thread.
    virtual bool pointer_step(uint64_t after, PlatPointerStep& out) = 0;
    virtual uint64_t last_pointer_step() = 0;
    // The pen driver; null when there is none.
    virtual std::shared_ptr<PlatTabletDriver> driver() = 0;
    // A periodic call of `tick`(tablet) every `period_ms`: false when no
    // timer could be made. stop_timer returns when no call runs any more.
    virtual bool start_timer(uint32_t period_ms, Tick tick, void* tablet) = 0;
    virtual void stop_timer() = 0;
    // From a tick: no tick comes until resume_timer. Any thread: the
    // paused timer ticks again; nothing when it is not paused.
    virtual void pause_timer() = 0;
    virtual void resume_timer() = 0;
};

// The host of the running program: plat_tick_ms, the layer's pointer, the
// installed driver and a plat_thread timer.
std::unique_ptr<TabletHost> make_system_tablet_host();

class TWIN_QZTablet final : public TQZTablet {
  public:
    // Use new_tablet.
    TWIN_QZTablet(int32_t packetRate, std::unique_ptr<TabletHost> host);
    ~TWIN_QZTablet() override;

    bool NextPacket(TabletSample& sample) override;
    void ConvertOrientation(TabletSample& sample) override;
    bool FindPacket(uint32_t eventTicks, int32_t x, int32_t y) override;
    void Enable() override;
    void Disable() override;
    void SetActive(bool on) override;
    void ResetRing() override;

    // 1 pen tip, 2 eraser, 5 and 6 those of a second pen family, 3 a puck,
    // 4 the other typed kind, 7 unknown.
    int32_t CursorKind(uint32_t cursor, uint32_t cursorType, bool isInverted);

    // One tick of the poller (tablet_timer_proc). Timer thread.
    void Tick();

    // How long FindPacket waits at most for an entry while a button is down,
    // in the host's milliseconds.
    static constexpr uint32_t kFindPacketWaitMs = 250;

    // Entries lost because the ring was full (the reader fell behind).
    uint64_t ringOverflows() const;

    uint8_t polling = 0;
    uint32_t timerId = 0; // 1 while a timer runs
    uint32_t periodMs = 0;
    uint32_t clockMs = 2; // advanced by the tick only
    PlatTabletPacket packet;
    PlatTabletContext context;
    uintptr_t contextHandle = 0;
    PlatTabletAxis orientationAxes[3]; // azimuth, altitude, twist
    uint8_t specAtLeast11 = 0, specAtLeast12 = 0;
    uint8_t pressFromMouse = 0, pressChecked = 0, penDown = 0;
    uint8_t devicePressure = 0, deviceOrientation = 0, deviceTangentPressure = 0, deviceTwist = 0,
            deviceZ = 0;
    uint8_t inverted = 0;
    uint8_t cursorPressure = 0, cursorOrientation = 0, cursorTangentPressure = 0, cursorTwist = 0,
            cursorZ = 0;
    double invAzimuthMax = 0, invAltitudeMax = 0;
    int32_t packetRate = 0;
    int32_t ringCapacity = 0;
    int32_t idleCountdown = 0;
    uint32_t lastPacketTime = 0;
    TabletPacket* ringStart = nullptr; // owned: memmgr block of ringCapacity entries
    TabletPacket* ringEnd = nullptr;
    TabletPacket* ringHead = nullptr;
    TabletPacket* ringLast = nullptr;
    TabletPacket* ringRead = nullptr;
    int32_t lastMouseX = -1, lastMouseY = -1;
    uint64_t pointerStepTaken = 0; // the last pointer step in the ring (no driver)
    TabletRawSample lastSample;

  private:
    friend TQZTablet* new_tablet(int32_t, int32_t, std::unique_ptr<TabletHost>);
    friend bool tablet_window_message(void*, uint32_t, uintptr_t, intptr_t, TabletProximity&);

    void Open();
    void ReadAxes(const PlatTabletDevice& device);
    bool StartTimer();
    void StopTimer();
    void ResetRingLocked();
    bool PeekNewest(PlatTabletPacket& out) const;
    void CheckPress();
    void Drain(bool mouseDown);
    void BuildEntry();
    // Without a driver, an entry for each pointer step not taken yet: true
    // when there was one, with `mouseDown` as the button stands after them.
    bool AddPointerSteps(bool& mouseDown);
    bool AddMouseEntries(bool mouseDown);
    void AddMouseEntry(int32_t x, int32_t y, bool mouseDown, uint32_t ticks);
    void RepeatLastEntry();
    TabletPacket* SlotFor(bool down, bool& coalesced);
    void Written(TabletPacket* entry, bool coalesced);
    TabletPacket* After(TabletPacket* entry) const;
    bool WaitForEntry(std::unique_lock<std::mutex>& hold);
    void WaitForPointerSteps(std::unique_lock<std::mutex>& hold);

    std::unique_ptr<TabletHost> host_;
    std::shared_ptr<PlatTabletDriver> driver_;
    // Guards the ring, the press state and `packet` between the tick and
    // the reader; `entryAdded_` wakes a reader waiting for an entry.
    mutable std::mutex lock_;
    std::condition_variable entryAdded_;
    uint64_t ringOverflows_ = 0;
};

// The tablet in use (set by its constructor, cleared by its destructor).
extern TWIN_QZTablet* g_tablet;
// Pen entries take their position from the pointer (the driver moves the
// pointer by a mapping of its own). Timer thread.
extern std::atomic<uint8_t> g_tabletUsesCursorPos;
// tick_ms() when the last packet was taken from the driver. Timer thread.
extern std::atomic<uint32_t> g_tabletLastPacketTick;

// Makes the tablet, allocates its ring of `ringCapacity` entries and starts
// polling `packetRate` times a second. Null when the rate or the capacity
// is not positive or the ring cannot be allocated. Null host: the system
// host.
TQZTablet* new_tablet(int32_t packetRate, int32_t ringCapacity, std::unique_ptr<TabletHost> host = nullptr);

// The tick the timer calls with the tablet as its user value.
void tablet_timer_proc(void* tablet);

// Handles a native message 0x7FF0..0x7FFF sent to the frame window: true,
// with `out` filled, for a proximity message of this tablet's context.
bool tablet_window_message(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           TabletProximity& out);

// Whether `device` reports the items of `mask`: for every cursor, or (any
// cursor false) for `cursor`.
bool tablet_device_capability(const PlatTabletDriver* driver, uint32_t device, uint32_t mask, uint32_t cursor,
                              bool anyCursor);
