#include "platform/okt_native.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_screen.h"
#include "platform/okt_startup.h"
#include "platform/plat_codepage.h"

namespace {

struct PostedMessages {
    std::mutex lock;
    std::deque<OktNativeMessage> queue;
};

PostedMessages& posted()
{
    static PostedMessages p;
    return p;
}

// The drops not yet finished. A program may leave a drop unread; the list
// goes with the layer's shutdown then.
std::vector<std::unique_ptr<OktDropList>>& live_drops()
{
    static std::vector<std::unique_ptr<OktDropList>> drops;
    return drops;
}

bool is_live(OktDropHandle drop)
{
    const auto& drops = live_drops();
    return drop && std::any_of(drops.begin(), drops.end(), [drop](const auto& d) { return d.get() == drop; });
}

// What the layer does with a message when the program has no procedure for
// it: the framework side, as the program's procedure would ask for it.
intptr_t handle_without_procedure(const OktNativeMessage& m)
{
    switch (m.message) {
    case kOktMsgKeyDown:
    case kOktMsgKeyUp:
        return OktOnKeyMessage(m.window, m.message, m.wparam, m.lparam);
    case kOktMsgMouseMove:
    case kOktMsgButtonDown:
    case kOktMsgButtonUp:
        return OktOnMouseMessage(m.window, m.message, m.wparam, m.lparam);
    case kOktMsgActivate:
        return OktOnActivateMessage(m.window, m.message, m.wparam, m.lparam);
    case kOktMsgActivateApp:
        return OktOnActivateApp(m.wparam != 0);
    case kOktMsgClipboardChanged:
        return OktOnClipboardChanged();
    case kOktMsgDropFiles:
        OktDropFinish(OktDropHandle(m.wparam)); // nobody to open the files
        return 0;
    default:
        return 0;
    }
}

// Queues an event with the time of now and the given place and modifiers.
void queue_event(int16_t what, uint32_t message, OktPoint where, uint16_t modifiers)
{
    OktEventQueueElement* e = nullptr;
    OktPPostEvent(what, message, &e);
    e->where = where;
    e->modifiers = modifiers;
}

// The clipboard callback of the start record, or null.
OktClipboardCallback clipboard_callback()
{
    const OktStartupRecord* record = OktStartupRecordInUse();
    return record ? record->clipboardCallback : nullptr;
}

} // namespace

intptr_t OktSendNativeMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    const OktNativeMessage m{window ? window : OktFrameWindow(), message, wparam, lparam};
    if (!OktFilterNativeMessage(m)) {
        if (message == kOktMsgDropFiles)
            OktDropFinish(OktDropHandle(wparam));
        return 0;
    }
    if (m.window && m.window->proc)
        return m.window->proc(m.window, m.message, m.wparam, m.lparam);
    return handle_without_procedure(m);
}

void OktPostNativeMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    PostedMessages& p = posted();
    const std::lock_guard<std::mutex> hold(p.lock);
    p.queue.push_back(OktNativeMessage{window, message, wparam, lparam});
}

int32_t OktDeliverPostedMessages()
{
    // One at a time: a procedure that polls again delivers the next ones in
    // their order, and messages posted meanwhile join the end.
    PostedMessages& p = posted();
    int32_t delivered = 0;
    for (;;) {
        OktNativeMessage m;
        {
            const std::lock_guard<std::mutex> hold(p.lock);
            if (p.queue.empty())
                return delivered;
            m = p.queue.front();
            p.queue.pop_front();
        }
        ++delivered;
        OktSendNativeMessage(m.window, m.message, m.wparam, m.lparam);
    }
}

void OktResetNativeMessages()
{
    {
        PostedMessages& p = posted();
        const std::lock_guard<std::mutex> hold(p.lock);
        p.queue.clear();
    }
    live_drops().clear();
}

OktDropHandle OktNewDrop(std::vector<std::string> paths)
{
    auto drop = std::make_unique<OktDropList>();
    drop->paths = std::move(paths);
    live_drops().push_back(std::move(drop));
    return live_drops().back().get();
}

int32_t OktDropCount(OktDropHandle drop)
{
    return is_live(drop) ? int32_t(drop->paths.size()) : 0;
}

int32_t OktDropName(OktDropHandle drop, int32_t index, char* out, int32_t size)
{
    if (!is_live(drop) || index < 0 || size_t(index) >= drop->paths.size() || size < 1)
        return 0;
    bool exact = true;
    const std::string name = plat_utf8_to_system(drop->paths[size_t(index)], &exact);
    const size_t length = std::min(name.size(), size_t(size) - 1);
    std::memcpy(out, name.data(), length);
    out[length] = 0;
    return int32_t(length);
}

void OktDropFinish(OktDropHandle drop)
{
    auto& drops = live_drops();
    std::erase_if(drops, [drop](const auto& d) { return d.get() == drop; });
}

void OktNoteFilesDropped()
{
    if (!OktInputAppActive()) {
        OktRawInput activate;
        activate.kind = OktRawInput::Kind::Activate;
        activate.down = true;
        OktTranslateInput(activate);
    }
}

intptr_t OktOnKeyMessage(OktNativeWindow*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message != kOktMsgKeyDown && message != kOktMsgKeyUp)
        return 0;
    int16_t what = kOktKeyUp;
    if (message == kOktMsgKeyDown)
        what = (lparam & kOktKeyRepeat) ? kOktAutoKey : kOktKeyDown;
    queue_event(what, uint32_t(wparam & 0xFFFF), OktInputPointer(), uint16_t(lparam & 0xFFFF));
    return 1;
}

intptr_t OktOnMouseMessage(OktNativeWindow*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    switch (message) {
    case kOktMsgMouseMove:
        return 1; // the pointer is kept by the translator; moves are no queued events
    case kOktMsgButtonDown:
    case kOktMsgButtonUp:
        queue_event(message == kOktMsgButtonDown ? kOktMouseDown : kOktMouseUp, 0,
                    OktPointFromWord(uint32_t(lparam)), uint16_t(wparam >> 16));
        return 1;
    default:
        return 0;
    }
}

intptr_t OktOnActivateMessage(OktNativeWindow*, uint32_t message, uintptr_t wparam, intptr_t)
{
    if (message != kOktMsgActivate)
        return 0;
    const uint32_t resume = wparam ? uint32_t(kOktResumeFlag) : 0u;
    OktPPostEvent(kOktOSEvt, kOktSuspendResumeMessage | resume, nullptr);
    return 1;
}

intptr_t OktOnActivateApp(bool active)
{
    // Operation 4 (to the front) says the clipboard may have changed meanwhile.
    if (const OktClipboardCallback callback = clipboard_callback())
        callback(active ? 4 : 3, active ? 1 : 0, nullptr, nullptr, 0, nullptr, nullptr);
    return 1;
}

intptr_t OktOnClipboardChanged()
{
    // The clipboard formats the program takes: a device-independent bitmap (8) and text (1).
    if (const OktClipboardCallback callback = clipboard_callback())
        for (const intptr_t format : {8, 1})
            callback(2, format, nullptr, nullptr, 0, nullptr, nullptr);
    return 1;
}

intptr_t OktOnEnterIdle(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    OktScreenPresent(); // what the modal loop drew shows while it waits
    return 1;
}

intptr_t OktDefChildWindowProc(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    // The layer places and draws its windows itself: nothing is left to do.
    return 0;
}

intptr_t OktOnNonClientMessage(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnSysCommand(int16_t, OktNativeWindow*, uint32_t)
{
    return 0;
}

intptr_t OktOnChildPaint(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnOwnerDraw(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnChildOwnerDraw(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnInitMenuPopup(void*)
{
    return 0;
}

intptr_t OktOnChildInitMenuPopup(OktNativeWindow*, void*)
{
    return 0;
}

intptr_t OktOnMenuSelect(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnChildCommand(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnChildMinMaxInfo(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnQueryNewPalette(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnPaletteChanged(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t OktOnSysColorChange()
{
    return 0;
}

intptr_t OktOnWinIniChange(intptr_t)
{
    return 0;
}
