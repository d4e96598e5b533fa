#include "platform/okt_events.h"

#include <array>
#include <deque>

#include "platform/okt_time.h"

namespace {

// The framework's queue type for event elements.
constexpr int16_t kEventQueueType = 4;

struct RawKey {
    uint8_t keycode;
    uint8_t character;
    uint16_t modifiers;
    bool down;
};

struct EventState {
    OktEventQueueHeader header;
    std::array<OktEventQueueElement, kOktEventQueueCapacity> pool{};
    OktEventQueueElement* freeList = nullptr;
    std::deque<RawKey> rawInput;
    uint16_t keyModifiers = 0; // modifier keys held, as the last raw key left them
    OktPoint pointer{};
    bool captured = false;
    int16_t lastKeyScript = -1;

    EventState() { reset(); }

    void reset()
    {
        header = {};
        freeList = nullptr;
        for (OktEventQueueElement& e : pool) {
            e = {};
            e.next = freeList;
            freeList = &e;
        }
        rawInput.clear();
        keyModifiers = 0;
        captured = false;
        lastKeyScript = -1;
    }
};

EventState& state()
{
    static EventState s;
    return s;
}

// The modifier word of an event: the keys' bits and the button-up bit.
uint16_t with_button_state(uint16_t keys)
{
    return uint16_t(keys | (OktButton() ? 0 : kOktButtonUp));
}

uint16_t current_modifiers()
{
    return with_button_state(state().keyModifiers);
}

// Unlinks `e` (whose predecessor is `prev`, null for the head) and returns it to the pool.
void unlink(OktEventQueueElement* prev, OktEventQueueElement* e)
{
    EventState& s = state();
    (prev ? prev->next : s.header.head) = e->next;
    if (s.header.tail == e)
        s.header.tail = prev;
    e->next = s.freeList;
    s.freeList = e;
}

OktEventQueueElement* enqueue(int16_t code, uint32_t message, uint16_t modifiers)
{
    EventState& s = state();
    if (!s.freeList)
        unlink(nullptr, s.header.head); // full: the oldest event gives way
    OktEventQueueElement* e = s.freeList;
    s.freeList = e->next;
    *e = {};
    e->queueType = kEventQueueType;
    e->what = code;
    e->message = message;
    e->when = OktTickCount();
    e->where = s.pointer;
    e->modifiers = modifiers;
    if (s.header.tail)
        s.header.tail->next = e;
    else
        s.header.head = e;
    s.header.tail = e;
    return e;
}

void take_raw_input()
{
    EventState& s = state();
    while (!s.rawInput.empty()) {
        const RawKey k = s.rawInput.front();
        s.rawInput.pop_front();
        s.keyModifiers = k.down ? k.modifiers : 0;
        const uint32_t message = (uint32_t(k.keycode) << 8) | k.character;
        enqueue(k.down ? kOktKeyDown : kOktKeyUp, message, with_button_state(k.modifiers));
    }
}

bool in_mask(int16_t what, uint16_t mask)
{
    return what >= 0 && what < 16 && (mask & (1u << what)) != 0;
}

// The oldest queued event of the mask and its predecessor.
OktEventQueueElement* find(uint16_t mask, OktEventQueueElement** prevOut)
{
    OktEventQueueElement* prev = nullptr;
    for (OktEventQueueElement* e = state().header.head; e; prev = e, e = e->next) {
        if (in_mask(e->what, mask)) {
            *prevOut = prev;
            return e;
        }
    }
    return nullptr;
}

void copy_event(const OktEventQueueElement& e, OktEventRecord* event)
{
    event->what = e.what;
    event->message = e.message;
    event->when = e.when;
    event->where = e.where;
    event->modifiers = e.modifiers;
}

void null_event(OktEventRecord* event)
{
    *event = {};
    event->when = OktTickCount();
    event->where = state().pointer;
    event->modifiers = current_modifiers();
}

} // namespace

const OktEventQueueHeader* OktGetEvQHdr()
{
    return &state().header;
}

bool OktGetNextEvent(uint16_t mask, OktEventRecord* event)
{
    take_raw_input();
    OktEventQueueElement* prev = nullptr;
    OktEventQueueElement* e = find(mask, &prev);
    if (!e) {
        null_event(event);
        return false;
    }
    copy_event(*e, event);
    unlink(prev, e);
    return true;
}

bool OktOSEventAvail(uint16_t mask, OktEventRecord* event)
{
    take_raw_input();
    OktEventQueueElement* prev = nullptr;
    const OktEventQueueElement* e = find(mask, &prev);
    if (!e) {
        null_event(event);
        return false;
    }
    copy_event(*e, event);
    return true;
}

OktErr OktPPostEvent(int16_t code, uint32_t message, OktEventQueueElement** element)
{
    OktEventQueueElement* e = enqueue(code, message, current_modifiers());
    if (element)
        *element = e;
    return kOktNoErr;
}

void OktSetWindowEventSource(OktWindowEventSource)
{
    // The queue's own events come first; the window list's join them with
    // the window module.
}

bool OktStillDown()
{
    take_raw_input();
    OktEventQueueElement* prev = nullptr;
    return OktButton() && !find(kOktMouseUpMask, &prev);
}

bool OktButton()
{
    // No pointer input reaches the layer until a display backend delivers it.
    return false;
}

void OktSetMouseCapture(bool on)
{
    state().captured = on;
}

bool OktMouseCaptured()
{
    return state().captured;
}

void OktKeyScript(int16_t script)
{
    state().lastKeyScript = script;
}

int16_t OktHeadlessLastKeyScript()
{
    return state().lastKeyScript;
}

void OktHeadlessPostKey(uint8_t keycode, uint8_t character, uint16_t modifiers, bool down)
{
    state().rawInput.push_back(RawKey{keycode, character, modifiers, down});
}

void OktHeadlessResetEvents()
{
    state().reset();
}
