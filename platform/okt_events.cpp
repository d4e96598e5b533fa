#include "platform/okt_events.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_native.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"
#include "platform/okt_time.h"

namespace {

// The framework's queue type for event elements.
constexpr int16_t kEventQueueType = 4;

struct EventState {
    OktEventQueueHeader header;
    std::array<OktEventQueueElement, kOktEventQueueCapacity> pool{};
    OktEventQueueElement* freeList = nullptr;
    // Raw input taken from the backend and not yet translated. Translating
    // runs window procedures, which may poll again: each poll translates the
    // oldest input first, so the order holds however deep the nesting.
    std::deque<OktRawInput> pending;
    // Raw inputs translated and posted messages delivered so far: tells a
    // wait whether anything new came.
    uint64_t taken = 0;
    uint64_t messages = 0; // native messages delivered
    OktWindowEventSource windowSource = nullptr;
    OktMessageFilter filter = nullptr;
    void* filterContext = nullptr;
    OktIdleHook idleHook = nullptr;
    bool captured = false;
    int16_t lastKeyScript = -1;
    // The time of the raw input being translated; 0 between inputs.
    uint32_t inputWhen = 0;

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
        pending.clear();
        filter = nullptr;
        filterContext = nullptr;
        idleHook = nullptr;
        captured = false;
        lastKeyScript = -1;
        inputWhen = 0;
    }
};

EventState& events()
{
    static EventState s;
    return s;
}

// Unlinks `e` (whose predecessor is `prev`, null for the head) and returns it to the pool.
void unlink(OktEventQueueElement* prev, OktEventQueueElement* e)
{
    EventState& s = events();
    (prev ? prev->next : s.header.head) = e->next;
    if (s.header.tail == e)
        s.header.tail = prev;
    e->next = s.freeList;
    s.freeList = e;
}

OktEventQueueElement* enqueue(int16_t code, uint32_t message)
{
    EventState& s = events();
    if (!s.freeList)
        unlink(nullptr, s.header.head); // full: the oldest event gives way
    OktEventQueueElement* e = s.freeList;
    s.freeList = e->next;
    *e = {};
    e->queueType = kEventQueueType;
    e->what = code;
    e->message = message;
    e->when = s.inputWhen != 0 ? s.inputWhen : OktTickCount();
    e->where = OktInputPointer();
    e->modifiers = OktInputModifiers();
    if (s.header.tail)
        s.header.tail->next = e;
    else
        s.header.head = e;
    s.header.tail = e;
    return e;
}

bool is_pointer_input(const OktRawInput& input)
{
    using Kind = OktRawInput::Kind;
    return input.kind == Kind::PointerMove || input.kind == Kind::Button;
}

// While a button is held, the press and each step of the pointer are handed
// over one at a time: a program that polls the button and the pointer (a
// drag's tracking loop) sees every step of the drag, and the release only
// after them, however late it got round to the press.
bool hold_back_after(const OktRawInput& input, const std::deque<OktRawInput>& rest)
{
    return is_pointer_input(input) && OktInputButton() && !rest.empty() && is_pointer_input(rest.front());
}

void translate_pending()
{
    EventState& s = events();
    while (!s.pending.empty()) {
        const OktRawInput input = std::move(s.pending.front());
        s.pending.pop_front();
        ++s.taken;
        // The events it makes carry the time the input happened, not the
        // time a busy program got round to it: two clicks far apart stay
        // two clicks however late both are taken.
        const uint32_t outer = s.inputWhen;
        s.inputWhen = input.when;
        OktTranslateInput(input);
        s.inputWhen = outer;
        if (hold_back_after(input, s.pending))
            break;
    }
}

// Shows what was drawn, then waits up to `timeout_ms` (0: only looks) for
// raw input, translates it and delivers the posted native messages. Input
// held back from an earlier take is there already: nothing is waited for.
void take_input(int32_t timeout_ms)
{
    OktScreenPresent();
    std::vector<OktRawInput> arrived;
    EventState& s = events();
    OktCurrentBackend().wait_input(s.pending.empty() ? timeout_ms : 0, arrived);
    for (OktRawInput& input : arrived)
        s.pending.push_back(std::move(input));
    translate_pending();
    const uint64_t delivered = uint64_t(OktDeliverPostedMessages());
    s.taken += delivered;
    s.messages += delivered;
}

// The idle hook, when it stands in for blocking: headless only.
OktIdleHook idle_hook()
{
    const OktIdleHook hook = events().idleHook;
    return hook && OktCurrentHeadlessBackend() ? hook : nullptr;
}

// Runs the idle hook and takes what it posted: false when it said stop.
bool run_idle_hook(OktIdleHook hook)
{
    if (hook() == kOktIdleStop)
        return false;
    take_input(0);
    return true;
}

int32_t ticks_to_ms(uint32_t ticks)
{
    constexpr uint32_t kMaxTicks = 0x7FFFFFFF / 1000u * 60u;
    return int32_t((uint64_t(ticks < kMaxTicks ? ticks : kMaxTicks) * 1000u + 59u) / 60u);
}

bool in_mask(int16_t what, uint16_t mask)
{
    return what >= 0 && what < 16 && (mask & (1u << what)) != 0;
}

// The oldest queued event of the mask and its predecessor.
OktEventQueueElement* find_queued(uint16_t mask, OktEventQueueElement** prevOut)
{
    OktEventQueueElement* prev = nullptr;
    for (OktEventQueueElement* e = events().header.head; e; prev = e, e = e->next) {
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

// The queued input first, then the window list's update and activate events.
bool next_event(uint16_t mask, bool remove, OktEventRecord* event)
{
    OktEventQueueElement* prev = nullptr;
    if (OktEventQueueElement* e = find_queued(mask, &prev)) {
        copy_event(*e, event);
        if (remove)
            unlink(prev, e);
        return true;
    }
    const OktWindowEventSource source = events().windowSource;
    return source && source(mask, remove, event);
}

// A mouse-moved event when the pointer is outside the wait's region.
bool mouse_moved(uint16_t mask, const OktRegion* mouseRgn, OktEventRecord* event)
{
    if (!mouseRgn || !(mask & kOktOSMask) || OktPtInRgn(OktInputPointer(), mouseRgn))
        return false;
    OktStampEvent(kOktOSEvt, kOktMouseMovedMessage, event);
    return true;
}

} // namespace

const OktEventQueueHeader* OktGetEvQHdr()
{
    return &events().header;
}

bool OktGetNextEvent(uint16_t mask, OktEventRecord* event)
{
    take_input(0);
    // Input held back behind a drag's steps is taken until an event comes.
    for (;;) {
        if (next_event(mask, true, event))
            return true;
        if (events().pending.empty())
            break;
        take_input(0);
    }
    OktStampEvent(kOktNullEvent, 0, event);
    return false;
}

bool OktOSEventAvail(uint16_t mask, OktEventRecord* event)
{
    take_input(0);
    if (next_event(mask, false, event))
        return true;
    OktStampEvent(kOktNullEvent, 0, event);
    return false;
}

bool OktWaitNextEvent(uint16_t mask, OktEventRecord* event, uint32_t sleepTicks, const OktRegion* mouseRgn)
{
    const uint32_t start = OktTickCount();
    const uint64_t messages = events().messages;
    take_input(0);
    for (;;) {
        if (next_event(mask, true, event) || mouse_moved(mask, mouseRgn, event))
            return true;
        // A native message delivered at the first look ends the wait, as one
        // delivered during it does: the program answers what it changed at once.
        if (events().messages != messages)
            break;
        const uint32_t elapsed = OktTickCount() - start;
        if (elapsed >= sleepTicks)
            break;
        if (const OktIdleHook hook = idle_hook()) {
            // The hook stands in for the wait: what it posted is answered,
            // and nothing else is waited for.
            if (run_idle_hook(hook) && (next_event(mask, true, event) || mouse_moved(mask, mouseRgn, event)))
                return true;
            break;
        }
        const uint64_t before = events().taken;
        take_input(ticks_to_ms(sleepTicks - elapsed));
        if (events().taken != before && !next_event(mask, false, event) &&
            !mouse_moved(mask, mouseRgn, event))
            break;
    }
    OktStampEvent(kOktNullEvent, 0, event);
    return false;
}

OktErr OktPPostEvent(int16_t code, uint32_t message, OktEventQueueElement** element)
{
    OktEventQueueElement* e = enqueue(code, message);
    if (element)
        *element = e;
    return kOktNoErr;
}

void OktFlushEvents(uint16_t mask, uint16_t stopMask)
{
    do
        take_input(0);
    while (!events().pending.empty());
    OktEventQueueElement* prev = nullptr;
    for (OktEventQueueElement* e = events().header.head; e && !in_mask(e->what, stopMask);) {
        OktEventQueueElement* next = e->next;
        if (in_mask(e->what, mask))
            unlink(prev, e);
        else
            prev = e;
        e = next;
    }
}

void OktStampEvent(int16_t what, uint32_t message, OktEventRecord* event)
{
    *event = {};
    event->what = what;
    event->message = message;
    event->when = OktTickCount();
    event->where = OktInputPointer();
    event->modifiers = OktInputModifiers();
}

void OktSetWindowEventSource(OktWindowEventSource source)
{
    events().windowSource = source;
}

bool OktWaitForInput(uint32_t ticks)
{
    EventState& s = events();
    const uint64_t before = s.taken;
    take_input(0);
    if (ticks == 0 || s.taken != before)
        return true;
    if (const OktIdleHook hook = idle_hook())
        return run_idle_hook(hook);
    take_input(ticks_to_ms(ticks));
    return true;
}

bool OktIsCancelKey(const OktEventRecord& event)
{
    if (event.what != kOktKeyDown)
        return false;
    const auto ch = uint8_t(event.message & 0xFF);
    return ch == kOktCharEscape || (ch == '.' && (event.modifiers & kOktCmdKey));
}

bool OktStillDown()
{
    EventState& s = events();
    const uint64_t before = s.taken;
    take_input(0);
    if (OktInputButton() && s.taken == before)
        if (const OktIdleHook hook = idle_hook())
            if (!run_idle_hook(hook))
                return false;
    OktEventQueueElement* prev = nullptr;
    return OktInputButton() && !find_queued(kOktMouseUpMask, &prev);
}

uint32_t OktMouseUpTicks()
{
    OktEventQueueElement* prev = nullptr;
    const OktEventQueueElement* up = find_queued(kOktMouseUpMask, &prev);
    return up ? up->when : OktTickCount();
}

void OktAwaitInputWhileHeld()
{
    EventState& s = events();
    const uint64_t before = s.taken;
    take_input(0);
    if (s.taken == before && OktInputButton() && !idle_hook())
        take_input(ticks_to_ms(1));
}

bool OktButton()
{
    take_input(0);
    return OktInputButton();
}

void OktGetMouse(OktPoint* pt)
{
    *pt = OktInputPointer();
    OktGlobalToLocal(pt);
}

void OktGetKeys(uint8_t map[16])
{
    OktInputKeyMap(map);
}

void OktSetMouseCapture(bool on)
{
    events().captured = on;
}

bool OktMouseCaptured()
{
    return events().captured;
}

void OktSetMessageFilter(OktMessageFilter filter, void* context)
{
    events().filter = filter;
    events().filterContext = context;
}

bool OktFilterNativeMessage(const OktNativeMessage& message)
{
    const EventState& s = events();
    return !s.filter || s.filter(s.filterContext, &message);
}

void OktKeyScript(int16_t script)
{
    events().lastKeyScript = script;
}

int16_t OktHeadlessLastKeyScript()
{
    return events().lastKeyScript;
}

void OktHeadlessSetIdleHook(OktIdleHook hook)
{
    events().idleHook = hook;
}

void OktHeadlessResetEvents()
{
    events().reset();
    OktResetInput();
    OktResetNativeMessages();
    if (OktHeadlessBackend* headless = OktCurrentHeadlessBackend())
        headless->clear_input();
}
