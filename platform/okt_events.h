// platform/okt_events.h: the framework's event queue.
//
// Raw input (headless: posted by tests) waits in the layer until the layer
// takes it: OktStillDown, OktGetNextEvent and OktOSEventAvail take it and
// append framework events to the queue. Callers may walk the queue from
// OktGetEvQHdr but only the layer changes it. The queue holds at most
// kOktEventQueueCapacity events; when it is full the oldest one is dropped.
// Update and activate events come with the window list.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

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

constexpr int kOktEventQueueCapacity = 64;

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

// Takes pending raw input, then answers whether the button is still down with
// no mouse-up queued.
bool OktStillDown();
// The current button state.
bool OktButton();

// While on, pointer input goes to the current window even outside it.
void OktSetMouseCapture(bool on);
bool OktMouseCaptured();

// The keyboard script. This target has the Roman script (0) only, so the
// request changes nothing; the last script asked for is kept for the tests
// (-1 before any request).
void OktKeyScript(int16_t script);
int16_t OktHeadlessLastKeyScript();

// Headless test hook: one raw key press (down) or release. The layer turns
// it into a key-down or key-up event with message (keycode << 8) | character
// when it next takes raw input; `modifiers` is the modifier word while the
// key is pressed.
void OktHeadlessPostKey(uint8_t keycode, uint8_t character, uint16_t modifiers, bool down);
// Test hook: back to the start state: no queued event, no raw input waiting,
// no capture, no key-script request.
void OktHeadlessResetEvents();
