// platform/okt_events.h: the framework's event queue and the event calls.
//
// Raw input waits in the backend until the layer takes it: every event call
// (OktGetNextEvent, OktOSEventAvail, OktWaitNextEvent, OktStillDown, the
// layer's modal loops through OktWaitForInput) first shows what was drawn
// (OktScreenPresent), then takes the pending raw input through the
// translator (okt_input.h) and delivers the posted native messages
// (okt_native.h); their bridges append framework events to the queue.
// While the button is held, each step of the pointer is taken by a call of
// its own, so a loop that follows the held button sees every step and the
// release after them however late it took the press; OktGetNextEvent goes
// on taking until an event it asked for comes.
// Callers may walk the queue from OktGetEvQHdr but only the layer changes it.
// The queue holds at most kOktEventQueueCapacity events; when it is full the
// oldest one is dropped. Update and activate events are not queued: the
// window list makes them after the queued input (OktSetWindowEventSource).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktNativeMessage;
struct OktRegion;

// Event codes.
enum : int16_t {
    kOktNullEvent = 0,
    kOktMouseDown = 1,
    kOktMouseUp = 2,
    kOktKeyDown = 3,
    kOktKeyUp = 4,
    kOktAutoKey = 5,
    kOktUpdateEvt = 6,
    kOktActivateEvt = 8,
    kOktOSEvt = 15,
};

// The high byte of an operating-system event's message.
enum : uint32_t {
    kOktMouseMovedMessage = 0xFA000000u,    // the pointer left the wait's mouse region
    kOktSuspendResumeMessage = 0x01000000u, // bit 0 set: resume (to the front), clear: suspend
    kOktResumeFlag = 0x00000001u,
};

// Event masks: 1 << code.
enum : uint16_t {
    kOktMouseDownMask = 1u << kOktMouseDown,
    kOktMouseUpMask = 1u << kOktMouseUp,
    kOktKeyDownMask = 1u << kOktKeyDown,
    kOktKeyUpMask = 1u << kOktKeyUp,
    kOktAutoKeyMask = 1u << kOktAutoKey,
    kOktUpdateMask = 1u << kOktUpdateEvt,
    kOktActivateMask = 1u << kOktActivateEvt,
    kOktOSMask = 1u << kOktOSEvt,
    kOktEveryEvent = 0xFFFF,
};

// Modifier bits.
enum : uint16_t {
    kOktActiveFlag = 0x0001,
    kOktButtonUp = 0x0080, // set while the mouse button is up
    kOktCmdKey = 0x0100,   // the Ctrl key
    kOktShiftKey = 0x0200,
    kOktOptionKey = 0x0800,  // the Alt key
    kOktControlKey = 0x1000, // set on a context (right-button) click
};

// Room for all a person types while the program is busy (each key is two
// events): a queue that overflowed dropped typed keys.
constexpr int kOktEventQueueCapacity = 1024;

// For key events message = (key code << 8) | character.
struct OktEventRecord {
    int16_t what = kOktNullEvent;
    uint32_t message = 0;
    uint32_t when = 0; // ticks
    OktPoint where{};  // global
    uint16_t modifiers = 0;
};

// One queued event; elements are linked by their first field.
struct OktEventQueueElement {
    OktEventQueueElement* next = nullptr;
    int16_t queueType = 0;
    int16_t what = kOktNullEvent;
    uint32_t message = 0;
    uint32_t when = 0;
    OktPoint where{};
    uint16_t modifiers = 0;
};

struct OktEventQueueHeader {
    int16_t flags = 0;
    OktEventQueueElement* head = nullptr; // oldest event, null when empty
    OktEventQueueElement* tail = nullptr;
};

// The queue as it stands (raw input not yet taken is not in it).
const OktEventQueueHeader* OktGetEvQHdr();

// Removes the oldest queued event whose code is in the mask and copies it to
// *event: true. Otherwise false, with a null event carrying the current
// modifiers and pointer.
bool OktGetNextEvent(uint16_t mask, OktEventRecord* event);
// True for the keys that cancel: Escape, and command-period.
bool OktIsCancelKey(const OktEventRecord& event);
// Like OktGetNextEvent but leaves the event queued.
bool OktOSEventAvail(uint16_t mask, OktEventRecord* event);

// Queues an event stamped with the current time, pointer and modifiers:
// 0, and *element (when asked for) is the queued element, whose fields the
// caller may still change.
OktErr OktPPostEvent(int16_t code, uint32_t message, OktEventQueueElement** element);

// Update and activate events are not queued: the window list makes them on
// demand, after the queued input, as OktGetNextEvent and OktOSEventAvail ask
// for them. okt_windows installs its source here (null: no windows). The
// source answers whether it has such an event of the mask, copies it to
// *event, and forgets it when `remove` is set.
using OktWindowEventSource = bool (*)(uint16_t mask, bool remove, OktEventRecord* event);
void OktSetWindowEventSource(OktWindowEventSource source);

// Fills *event with code `what` and `message`, stamped with the time, the
// pointer and the modifiers now, as every event the layer makes is.
void OktStampEvent(int16_t what, uint32_t message, OktEventRecord* event);

// Like OktGetNextEvent, but when no event of the mask is there it waits up
// to `sleepTicks` for one. With a mouse region (global; null: none) it
// answers a mouse-moved operating-system event (message kOktMouseMovedMessage)
// as soon as the pointer is outside the region and the mask takes
// operating-system events. Headless with an idle hook it runs the hook
// instead of sleeping: it then answers the event the hook's input made, or a
// null event (also at once when the hook says stop).
bool OktWaitNextEvent(uint16_t mask, OktEventRecord* event, uint32_t sleepTicks, const OktRegion* mouseRgn);

// Removes the queued events of `mask`, from the oldest on, stopping at the
// first event of `stopMask`, which stays.
void OktFlushEvents(uint16_t mask, uint16_t stopMask);

// The layer's one place that waits for input, for its modal loops: takes
// what is pending and, when nothing new came, waits up to `ticks` (0: only
// looks; headless with an idle hook: runs the hook instead). False when the
// idle hook said stop: the loop then ends as if cancelled.
bool OktWaitForInput(uint32_t ticks);

// Takes pending raw input and native messages, then answers whether the
// button is still down with no mouse-up queued. Headless with an idle hook,
// a call that finds the button down and no new input runs the hook first;
// when it says stop the answer is false.
bool OktStillDown();
// When the button came up, for telling a click from a press held: the
// queued mouse-up's time (when the input happened), or now without one.
uint32_t OktMouseUpTicks();
// For a loop that follows the held button: when nothing new came since the
// last look, waits up to a tick for input instead of spinning. Headless with
// an idle hook it only looks (OktStillDown ran the hook already).
void OktAwaitInputWhileHeld();
// The button state as the layer last took it.
bool OktButton();
// The pointer in the current port's local coordinates.
void OktGetMouse(OktPoint* pt);
// The 128-bit key map: bit k % 8 of byte k / 8 is set while key k is down
// (space, key 49, is bit 0x20000 of the second little-endian 32-bit word).
void OktGetKeys(uint8_t map[16]);

// While on, pointer input goes to the current window even outside it. The
// layer's pointer input is global, so the flag changes no event; backends
// that can confine the pointer read it.
void OktSetMouseCapture(bool on);
bool OktMouseCaptured();

// The filter sees each native message before the layer or the frame handles
// it; answering false swallows the message. Null removes it.
using OktMessageFilter = bool (*)(void* context, const OktNativeMessage* message);
void OktSetMessageFilter(OktMessageFilter filter, void* context);
// Offers `message` to the installed filter: false when the filter swallowed
// it (true without a filter). The native-message delivery calls it.
bool OktFilterNativeMessage(const OktNativeMessage& message);

// The keyboard script. This target has the Roman script (0) only, so the
// request changes nothing; the last script asked for is kept for the tests
// (OktHeadlessLastKeyScript).
void OktKeyScript(int16_t script);
