// The window list: making and disposing windows, their order, which one is
// active, and the update and activate events they answer.
#include "platform/okt_windows_internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_screen.h"
#include "platform/okt_time.h"

namespace {

// Rows 0 to 19 belong to the menu bar. The desktop region starts at row 20 and windows are only
// shown within it, and OktFindWindow tests the bar before any window.
constexpr int16_t kMenuBarHeight = 20;

// The entry names its window by handle, which is what the event carries and what OktDisposeWindow
// uses to drop entries of a window going away.
struct Activation {
    OktNativeHandle native;
    bool on;
};

struct WindowList {
    std::vector<OktWindowRecord*> order; // front to back
    // This follows the order only when update_activation runs, so it can lag behind after
    // OktBringToFront or OktShowHide.
    OktWindowRecord* active = nullptr;
    // Activate and deactivate events not yet handed out, oldest first; at
    // most one per window, the latest.
    std::deque<Activation> activations;
    OktDragWindowHook dragHook = nullptr;
    // Handles count up from 1 and are not taken back on disposal, which leaves zero free to mean
    // no window.
    OktNativeHandle lastNative = 0;
    OktPort desktopPort{}; // what OktGetWMgrPort gives out
    OktPort chromePort{};
    OktRegion gray;
    // It starts at zero so that the first call of list() finds a difference and sizes the ports
    // and the desktop.
    OktPoint screenSize{};

    WindowList()
    {
        // The two ports live as long as the process, on regions of their own.
        desktopPort.visRgn = &desktopVis;
        desktopPort.clipRgn = &desktopClip;
        chromePort.visRgn = &chromeVis;
        chromePort.clipRgn = &chromeClip;
        OktInitPort(&desktopPort);
        OktInitPort(&chromePort);
    }

    // Follows the screen's size: the ports cover it, the desktop lies below
    // the menu bar. The ports' pixels follow the framebuffer by themselves.
    void follow_screen()
    {
        const OktRect screen = OktScreenBounds();
        screenSize = OktScreenSize();
        for (OktPort* port : {&desktopPort, &chromePort}) {
            port->portRect = screen;
            OktRectRgn(port->visRgn, &screen);
        }
        // On a screen 640 wide and 480 high this gives rows 20 to 479 over the full width.
        OktSetRectRgn(&gray, 0, kMenuBarHeight, screen.right, screen.bottom);
    }

  private:
    OktRegion desktopVis, desktopClip, chromeVis, chromeClip;
};

bool window_events(uint16_t mask, bool remove, OktEventRecord* event);

// The list, its ports following the screen's size.
WindowList& list()
{
    static WindowList* s = [] {
        auto* made = new WindowList; // lives as long as the process: its ports may be current at exit
        // Only addresses are passed on here. Calling list() inside this initialiser would enter
        // the static's initialisation again, which is undefined.
        OktSetWindowEventSource(&window_events);
        OktSetScreenRedrawProc(&OktWindowsScreenChanged);
        return made;
    }();
    // The size is compared on each access, so callers see ports and a desktop region that fit the
    // screen even before OktWindowsScreenChanged has run.
    if (s->screenSize != OktScreenSize())
        s->follow_screen();
    return *s;
}

bool is_floating(const OktWindowRecord* w)
{
    return w->procID == kOktFloatingProc || w->procID == kOktDockedPaletteProc;
}

bool is_document(const OktWindowRecord* w)
{
    return w->procID == kOktDocumentProc;
}

// Floating windows and pop-ups sit beside the active window, never replace it.
bool can_be_active(const OktWindowRecord* w)
{
    return !is_floating(w) && w->procID != kOktPopUpProc;
}

// A window that is not in the list gets the list's size, one past the last index.
std::ptrdiff_t index_of(const OktWindowRecord* w)
{
    const auto& order = list().order;
    return std::find(order.begin(), order.end(), w) - order.begin();
}

// The nextWindow links repeat what the vector says, so every insertion and removal has to end
// here.
void relink()
{
    auto& order = list().order;
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->nextWindow = i + 1 < order.size() ? order[i + 1] : nullptr;
}

// Puts `w` (not in the list) at `index`, then keeps floating windows in front
// of document windows by moving `w` only.
void insert_at(OktWindowRecord* w, std::ptrdiff_t index)
{
    auto& order = list().order;
    index = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(order.size()));
    if (is_document(w)) {
        const auto last_floating = std::find_if(order.rbegin(), order.rend(), is_floating);
        // The reverse iterator's distance from rend is the index just past the last floating
        // window. With two floating windows ahead of a document, a new document asked to go to 0
        // lands at 2.
        if (last_floating != order.rend())
            index = std::max(index, std::ptrdiff_t(order.rend() - last_floating));
    } else if (is_floating(w)) {
        const auto first_document = std::find_if(order.begin(), order.end(), is_document);
        // A floating window is held to the first document's index at most. Dialogs, plain boxes
        // and pop-ups meet neither limit and may stand anywhere.
        index = std::min(index, first_document - order.begin());
    }
    order.insert(order.begin() + index, w);
    relink();
}

void take_out(OktWindowRecord* w)
{
    auto& order = list().order;
    // The window must be in the list, because erasing at end() is undefined; callers check is_live
    // first.
    order.erase(std::find(order.begin(), order.end(), w));
    relink();
}

// Where a window placed behind `behind` goes: kOktInFront, a live window, or
// anything else for the back.
std::ptrdiff_t place_behind(const OktWindowRecord* behind)
{
    // The front marker is tested before is_live because it stands for a place, not for a window in
    // the list.
    if (behind == kOktInFront)
        return 0;
    return is_live(behind) ? index_of(behind) + 1 : std::ptrdiff_t(list().order.size());
}

void reorder(OktWindowRecord* w, const OktWindowRecord* behind)
{
    // The snapshot has to be taken before the list changes, since finish() redraws only the
    // difference from it.
    Rearrangement change;
    take_out(w);
    // The place is worked out after the removal, so the index fits the shortened list. Moving A
    // behind B in A, B, C finds B at 0 and inserts at 1, giving B, A, C; the index from before
    // would give B, C, A.
    insert_at(w, place_behind(behind));
    change.finish();
}

void post_activation(OktWindowRecord* w, bool on)
{
    auto& pending = list().activations;
    // An older entry for the same window is dropped, so a quick off and on reaches the program as
    // a single activation, queued last.
    std::erase_if(pending, [w](const Activation& a) { return a.native == w->native; });
    pending.push_back(Activation{w->native, on});
}

// The active window is the front-most visible window that can be; when that
// changed, the old one is unhighlighted and deactivated, the new one
// highlighted and activated.
void update_activation()
{
    WindowList& s = list();
    const auto it = std::find_if(s.order.begin(), s.order.end(),
                                 [](const OktWindowRecord* w) { return w->visible && can_be_active(w); });
    OktWindowRecord* now = it == s.order.end() ? nullptr : *it;
    if (now == s.active)
        return;
    // The old window goes first so that its deactivate event is queued ahead of the new window's
    // activate event.
    if (s.active)
        OktActivateWindow(s.active, false);
    s.active = now;
    if (now)
        OktActivateWindow(now, true);
}

void set_visible(OktWindowRecord* w, bool show)
{
    // Activation is left to the caller: OktShowWindow and OktHideWindow update it afterwards,
    // OktShowHide does not.
    if (w->visible == show)
        return;
    Rearrangement change;
    w->visible = show;
    change.finish();
}

// The zoomed-out place: the desktop inset by 3 pixels, less the frame.
OktRect standard_state(const OktWindowRecord* w)
{
    const FrameStyle& f = frame_style(w->procID);
    const OktRect desk = list().gray.bounds;
    // For a document on a 640 by 480 screen the content becomes top 20 + 3 + 20 = 43, left 4,
    // bottom 475, right 635.
    return OktRect{int16_t(desk.top + 3 + f.top), int16_t(desk.left + 3 + f.left),
                   int16_t(desk.bottom - 3 - f.bottom), int16_t(desk.right - 3 - f.right)};
}

bool window_events(uint16_t mask, bool remove, OktEventRecord* event)
{
    WindowList& s = list();
    // Activations are handed out before updates. Without `remove` the entry stays queued and is
    // answered again next time.
    if ((mask & kOktActivateMask) && !s.activations.empty()) {
        const Activation a = s.activations.front();
        if (remove)
            s.activations.pop_front();
        OktStampEvent(kOktActivateEvt, a.native, event);
        event->modifiers =
            uint16_t(a.on ? event->modifiers | kOktActiveFlag : event->modifiers & ~kOktActiveFlag);
        return true;
    }
    if (!(mask & kOktUpdateMask))
        return false;
    // An update stays pending until OktBeginUpdate takes the region.
    for (const OktWindowRecord* w : s.order) {
        // The search runs front to back, so a front window that never clears its update region
        // holds back the updates of those behind it. Hidden windows are passed over but keep their
        // region.
        if (w->visible && !OktEmptyRgn(w->updateRgn)) {
            OktStampEvent(kOktUpdateEvt, w->native, event);
            return true;
        }
    }
    return false;
}

void free_window(OktWindowRecord* w)
{
    // After a failed creation some of these regions can be null.
    for (OktRegion* r : {w->strucRgn, w->contRgn, w->updateRgn, w->visStruc, w->savedVis, w->updateArea})
        OktDisposeRgn(r);
    OktClosePort(w);
    // Storage handed in by the caller is only destroyed in place; its memory stays the caller's to
    // free.
    if (w->ownsStorage)
        delete w;
    else
        w->~OktWindowRecord();
}

} // namespace

// The reference is to the list itself, so creating, disposing or reordering windows while
// iterating over it invalidates the iteration.
const std::vector<OktWindowRecord*>& window_order()
{
    return list().order;
}

// The pointer is only compared, not followed, so it may be asked about a window already disposed
// of. A new window at the same address would count as live.
bool is_live(const OktWindowRecord* w)
{
    const auto& order = list().order;
    return w && std::find(order.begin(), order.end(), w) != order.end();
}

OktWindowRecord* window_of_port(OktPort* port)
{
    for (OktWindowRecord* w : list().order)
        if (static_cast<OktPort*>(w) == port)
            return w;
    return nullptr;
}

OktPort* chrome_port()
{
    return &list().chromePort;
}

OktDragWindowHook drag_window_hook()
{
    return list().dragHook;
}

void refresh_screen_ports()
{
    WindowList& s = list();
    s.follow_screen();
    // Each window holds its own copy of the screen's pixel map, which has to be taken again when
    // the framebuffer changes, even at the same size.
    for (OktWindowRecord* w : s.order)
        aim_port(w);
}

OktRect clamp_content(int32_t top, int32_t left, int32_t height, int32_t width)
{
    // Window pixel maps place the screen relative to the content in 16-bit
    // bounds: positions and sizes stay where those cannot overflow.
    constexpr int32_t kMinPlace = -16384, kMaxPlace = 16383, kMaxSide = 16384;
    top = std::clamp(top, kMinPlace, kMaxPlace);
    left = std::clamp(left, kMinPlace, kMaxPlace);
    // Position and size are limited separately, so a rectangle out of range is shifted rather than
    // cut, and a negative side becomes 0. The largest edge is 16383 + 16384 = 32767, which just
    // fits 16 bits.
    height = std::clamp(height, 0, kMaxSide);
    width = std::clamp(width, 0, kMaxSide);
    return OktRect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}

OktRect clamp_content(const OktRect& r)
{
    return clamp_content(r.top, r.left, int32_t(r.bottom) - r.top, int32_t(r.right) - r.left);
}

OktWindowRecord* OktNewCWindow(void* storage, const OktRect* bounds, const uint8_t* title, bool visible,
                               int16_t definition, OktWindowRecord* behind, bool goAwayFlag, int32_t refCon)
{
    WindowList& s = list();
    OktWindowRecord* w = storage ? new (storage) OktWindowRecord : new (std::nothrow) OktWindowRecord;
    if (!w)
        return nullptr;
    // Ownership is recorded before anything can fail, because free_window reads it to choose how
    // to release the record.
    w->ownsStorage = storage == nullptr;
    const bool opened = OktOpenPort(w);
    // All six are assigned before the check, so free_window finds each pointer set whichever
    // allocation failed.
    for (OktRegion** r :
         {&w->strucRgn, &w->contRgn, &w->updateRgn, &w->visStruc, &w->savedVis, &w->updateArea})
        *r = OktNewRgn();
    if (!opened || !w->strucRgn || !w->contRgn || !w->updateRgn || !w->visStruc || !w->savedVis ||
        !w->updateArea) {
        free_window(w);
        return nullptr;
    }
    // The definition has to be in place before set_window_regions and standard_state, which take
    // their margins from it.
    w->procID = definition;
    w->goAwayFlag = goAwayFlag;
    w->refCon = refCon;
    if (title)
        std::memcpy(w->titleText, title, size_t(title[0]) + 1);
    w->native = ++s.lastNative;
    set_window_regions(w, clamp_content(bounds ? *bounds : OktRect{}));
    w->userState = content_rect(w);
    w->stdState = standard_state(w);
    aim_port(w);

    // The window joins the list after the snapshot, so finish() finds no earlier state for it and
    // treats its visible content and frame as newly exposed.
    Rearrangement change;
    insert_at(w, place_behind(behind));
    w->visible = visible;
    change.finish();
    if (visible)
        update_activation();
    return w;
}

void OktDisposeWindow(OktWindowRecord* w)
{
    if (!is_live(w))
        return;
    OktKillControls(w);
    WindowList& s = list();
    // Hiding comes while the window is still listed and its regions exist, so what lay behind it
    // is exposed and redrawn before the record goes.
    set_visible(w, false);
    take_out(w);
    // Pending entries go too, so no activate event names a window that is gone.
    std::erase_if(s.activations, [w](const Activation& a) { return a.native == w->native; });
    if (s.active == w) {
        // Clearing this first means the disposed window gets no deactivate event; only its
        // successor is activated.
        s.active = nullptr;
        update_activation();
    }
    OktPort* current = nullptr;
    OktGetPort(&current);
    // The port is part of the record about to be freed, so it must not stay current.
    if (current == w)
        OktSetPort(nullptr);
    free_window(w);
}

OktWindowRecord* OktFrontWindow()
{
    // Floating windows and pop-ups count here, so the answer can differ from the active window.
    const auto& order = list().order;
    const auto it =
        std::find_if(order.begin(), order.end(), [](const OktWindowRecord* w) { return w->visible; });
    return it == order.end() ? nullptr : *it;
}

OktWindowRecord* OktNextWindow(OktWindowRecord* w)
{
    // Null starts the walk at the front, and hidden windows are included.
    if (!w)
        return list().order.empty() ? nullptr : list().order.front();
    return is_live(w) ? w->nextWindow : nullptr;
}

int16_t OktFindWindow(OktPoint global, OktWindowRecord** w)
{
    OktWindowRecord* found = nullptr;
    int16_t part = kOktInDesk;
    const OktRect screen = OktScreenBounds();
    // A point above the screen has a row below 20 too, so the screen test keeps it from counting
    // as the menu bar.
    if (global.v < kMenuBarHeight && OktPtInRect(global, &screen)) {
        part = kOktInMenuBar;
    } else {
        const auto& order = list().order;
        const auto it = std::find_if(order.begin(), order.end(), [global](const OktWindowRecord* x) {
            return x->visible && OktPtInRgn(global, x->strucRgn);
        });
        if (it != order.end()) {
            found = *it;
            part = window_part(found, global);
        }
    }
    if (w)
        *w = found;
    return part;
}

void OktSelectWindow(OktWindowRecord* w)
{
    if (!is_live(w))
        return;
    // The front is as far as insert_at allows: a selected document still lands behind the floating
    // windows.
    reorder(w, kOktInFront);
    update_activation();
}

void OktBringToFront(OktWindowRecord* w)
{
    // Neither highlight nor activation changes here; they catch up at the next call that runs
    // update_activation.
    if (is_live(w))
        reorder(w, kOktInFront);
}

void OktSendBehind(OktWindowRecord* w, OktWindowRecord* behind)
{
    // A window cannot go behind itself: once taken out it would no longer be live, and
    // place_behind would send it to the back.
    if (!is_live(w) || w == behind)
        return;
    reorder(w, behind);
    update_activation();
}

void OktShowWindow(OktWindowRecord* w)
{
    if (!is_live(w))
        return;
    set_visible(w, true);
    update_activation();
}

void OktHideWindow(OktWindowRecord* w)
{
    if (!is_live(w))
        return;
    set_visible(w, false);
    update_activation();
}

void OktShowHide(OktWindowRecord* w, bool show)
{
    if (is_live(w))
        set_visible(w, show);
}

void OktHiliteWindow(OktWindowRecord* w, bool on)
{
    if (!is_live(w) || w->hilited == on)
        return;
    w->hilited = on;
    OktRegion decor;
    window_decor(w, &decor);
    // A hidden window has an empty visible structure, so this leaves nothing to draw and only the
    // flag changes.
    OktSectRgn(&decor, w->visStruc, &decor);
    draw_decor(w, &decor);
}

void OktActivateWindow(OktWindowRecord* w, bool on)
{
    if (!is_live(w))
        return;
    OktHiliteWindow(w, on);
    // The event is posted even when the highlight already had this state and OktHiliteWindow
    // returned early.
    post_activation(w, on);
}

void OktGetWTitle(OktWindowRecord* w, uint8_t* out)
{
    if (!is_live(w)) {
        out[0] = 0;
        return;
    }
    // The caller's buffer needs room for the length byte and up to 255 characters.
    std::memcpy(out, w->titleText, size_t(w->titleText[0]) + 1);
}

void OktSetWTitle(OktWindowRecord* w, const uint8_t* title)
{
    if (!is_live(w) || !title)
        return;
    std::memcpy(w->titleText, title, size_t(title[0]) + 1);
    OktRegion decor;
    window_decor(w, &decor);
    OktSectRgn(&decor, w->visStruc, &decor);
    draw_decor(w, &decor);
}

int32_t OktGetWRefCon(OktWindowRecord* w)
{
    return is_live(w) ? w->refCon : 0;
}

void OktSetWRefCon(OktWindowRecord* w, int32_t refCon)
{
    if (is_live(w))
        w->refCon = refCon;
}

int16_t OktGetWindowKind(OktWindowRecord* w)
{
    return is_live(w) ? w->windowKind : 0;
}

void OktGetWMgrPort(OktPort** port)
{
    *port = &list().desktopPort;
}

int16_t OktGetMBarHeight()
{
    return kMenuBarHeight;
}

const OktRegion* OktGetGrayRgn()
{
    return &list().gray;
}

OktNativeHandle OktGetWindowHWND(OktWindowRecord* w)
{
    return is_live(w) ? w->native : 0;
}

OktWindowRecord* OktWindowFromHWND(OktNativeHandle native)
{
    if (native == 0)
        return nullptr;
    for (OktWindowRecord* w : list().order)
        if (w->native == native)
            return w;
    return nullptr;
}

bool OktIsDialogWindow(OktNativeHandle native)
{
    const OktWindowRecord* w = OktWindowFromHWND(native);
    return w && w->windowKind == kOktDialogKind;
}

void plat_set_window_user_data(OktNativeHandle native, uint32_t value)
{
    if (OktWindowRecord* w = OktWindowFromHWND(native))
        w->userData = value;
}

uint32_t plat_get_window_user_data(OktNativeHandle native)
{
    const OktWindowRecord* w = OktWindowFromHWND(native);
    return w ? w->userData : 0;
}

void OktSetDragWindowHook(OktDragWindowHook hook)
{
    list().dragHook = hook;
}

OktHeadlessPixels OktHeadlessWindowPixels(const OktWindowRecord* window)
{
    if (!is_live(window))
        return {};
    const OktRect screen = OktScreenBounds();
    OktRect shown;
    // A content starting 10 columns left of the screen and 100 wide yields 90 columns from column
    // 0. The pixels are the screen's own, so windows in front show in them.
    if (!OktSectRect(&window->contentRect, &screen, &shown))
        return {};
    const int32_t rowWords = OktScreenRowWords();
    return OktHeadlessPixels{OktScreenPixels() + shown.top * rowWords + shown.left, rowWords,
                             OktPoint{int16_t(shown.bottom - shown.top), int16_t(shown.right - shown.left)}};
}

void OktHeadlessResetWindows()
{
    WindowList& s = list();
    // Each disposal takes the front window out of the list, which is what ends the loop.
    while (!s.order.empty())
        OktDisposeWindow(s.order.front());
    s.activations.clear();
    s.active = nullptr;
    s.dragHook = nullptr;
    // A test may have put other hooks in the list's place.
    OktSetWindowEventSource(&window_events);
    OktSetScreenRedrawProc(&OktWindowsScreenChanged);
    // With the list empty this repaints the whole desktop, so the next test starts from a known
    // screen.
    OktWindowsScreenChanged();
}
