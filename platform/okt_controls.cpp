// Control records and their lists, the calls every kind shares, and the
// dispatch to each kind's drawing, hit testing and tracking.
//
// The lists are kept here, by the owner's native handle: a handle is never
// reused within a run, so a window made where a disposed one was never
// inherits its controls. Controls of windows that are gone are freed the next
// time a control is made.
#include "platform/okt_controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/okt_colors.h"
#include "platform/okt_controls_internal.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme_internal.h"
#include "platform/okt_time.h"

namespace {

using ControlList = std::vector<std::unique_ptr<OktControl>>;

// Each record sits behind its own unique_ptr, so an OktControl pointer given to the program stays
// good while its list grows or other windows gain lists.
std::map<OktNativeHandle, ControlList>& lists()
{
    static std::map<OktNativeHandle, ControlList> byWindow;
    return byWindow;
}

// What a control holds besides its record: a pop-up's own menu.
void release_kind_data(OktControl* c)
{
    // Destroying an OktControl does not release its menu, so each path that drops records has to
    // call this first, while the record can still be read.
    if (kind_of(*c) == ControlKind::PopUp)
        release_popup_menu(c);
}

void release_all_kind_data(const ControlList& list)
{
    for (const auto& c : list)
        release_kind_data(c.get());
}

// Frees the controls of windows that are gone.
void sweep()
{
    std::erase_if(lists(), [](auto& entry) {
        if (OktWindowFromHWND(entry.first))
            return false;
        // The entry is destroyed once the predicate answers true, so the menus have to go here.
        release_all_kind_data(entry.second);
        return true;
    });
}

// The list holding `c` when its window is live, found by the pointer alone so
// that a stale pointer is never read.
ControlList* owning_list(const OktControl* c)
{
    if (!c)
        return nullptr;
    // Every list is scanned because the owner cannot be read from `c` before `c` is known to be
    // held. A control whose window is gone counts as dead even while its record waits for the next
    // sweep.
    for (auto& [native, list] : lists())
        for (const auto& held : list)
            if (held.get() == c)
                return OktWindowFromHWND(native) ? &list : nullptr;
    return nullptr;
}

bool control_is_live(const OktControl* c)
{
    return owning_list(c) != nullptr;
}

ControlList* list_of(OktWindowRecord* owner)
{
    const OktNativeHandle native = OktGetWindowHWND(owner);
    if (native == 0)
        return nullptr;
    // Uses find rather than the subscript, so that merely asking about a window does not create an
    // empty list for it.
    const auto it = lists().find(native);
    return it == lists().end() ? nullptr : &it->second;
}

void copy_title(uint8_t* dst, const uint8_t* src)
{
    if (!src) {
        dst[0] = 0;
        return;
    }
    // Copies the length byte and the characters, up to 256 bytes, which is what `dst` must have
    // room for.
    std::memcpy(dst, src, size_t(src[0]) + 1);
}

// Holds the value within the range, a maximum below the minimum being taken
// as the minimum.
void clamp_value(OktControl* c)
{
    // The maximum is raised first because std::clamp needs its bounds in order. Minimum 5, maximum
    // 2 and value 9 become maximum 5 and value 5.
    c->maximum = std::max(c->maximum, c->minimum);
    c->value = std::clamp(c->value, c->minimum, c->maximum);
}

// The owner's pixels under the control are erased and left for the program
// to draw again.
void erase_control(const OktControl& c)
{
    // Callers erase before they change the bounds or the visibility, since this goes by what the
    // record says is on screen now.
    if (!c.visible)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The bounds are local to the owner, so the owner's port has to be current for the erase and
    // the invalidation.
    OktSetPort(c.owner);
    OktEraseRect(&c.bounds);
    OktInvalRect(&c.bounds);
    OktSetPort(saved);
}

void draw_control(const OktControl& c)
{
    switch (kind_of(c)) {
    case ControlKind::PushButton:
        draw_push_button(c);
        return;
    case ControlKind::CheckBox:
        draw_check_box(c);
        return;
    case ControlKind::RadioButton:
        draw_radio_button(c);
        return;
    case ControlKind::BevelButton:
        draw_bevel_button(c);
        return;
    case ControlKind::Separator:
        draw_separator(c);
        return;
    case ControlKind::ScrollBar:
        draw_scroll_bar(c, kThumbFromValue);
        return;
    case ControlKind::SmallTabs:
        draw_tabs(c);
        return;
    case ControlKind::PopUp:
        draw_popup(c);
        return;
    }
}

// Changes the value or the range, keeping the value within it, and redraws
// when anything changed.
template <class Change> void change_values(OktControl* c, Change change)
{
    if (!control_is_live(c))
        return;
    // The comparison is made after clamping, so a request that ends where it began draws nothing:
    // with value and maximum both 10, setting 12 gives 10 again.
    const int16_t value = c->value, min = c->minimum, max = c->maximum;
    change(c);
    clamp_value(c);
    if (c->value != value || c->minimum != min || c->maximum != max)
        redraw_control(*c);
}

// Moves or resizes a control to `r`, out of sight meanwhile.
void place_control(OktControl* c, const OktRect& r)
{
    if (!control_is_live(c) || r == c->bounds)
        return;
    // Has to come before the new bounds are stored, or the old place would stay on screen.
    erase_control(*c);
    c->bounds = r;
    redraw_control(*c);
}

// Action repeats: the first 33 ticks after the press, then every 3 ticks.
constexpr uint32_t kFirstRepeatTicks = 33;
constexpr uint32_t kRepeatTicks = 3;

bool tick_reached(uint32_t now, uint32_t due)
{
    // The signed difference stays right when the tick counter wraps: with now 0xFFFFFFF0 and due 5
    // it is -21, so not yet reached. It holds while the two are less than 2^31 ticks apart.
    return int32_t(now - due) >= 0;
}

OktPoint pointer_in_port()
{
    OktPoint pt;
    OktGetMouse(&pt);
    return pt;
}

// Where the button came up, in the current port: the queued mouse-up's own
// point (left queued), since the pointer may have moved on by the time the
// release is noticed; without one, the pointer.
OktPoint release_in_port()
{
    OktEventRecord up;
    if (!OktOSEventAvail(kOktMouseUpMask, &up))
        return pointer_in_port();
    // The event's point is global and is converted through the current port, so the control's
    // owner must be the current port here.
    OktPoint pt = up.where;
    OktGlobalToLocal(&pt);
    return pt;
}

// 'CNTL': bounds, value, visible, filler, max, min, procID, refCon, title.
constexpr size_t kCntlFixedSize = 22;

struct CntlFields {
    OktRect bounds;
    int16_t value, min, max, procID;
    bool visible;
    int32_t refCon;
    uint8_t title[256];
};

int16_t be16(const uint8_t* p)
{
    // The inner cast gives the 16 bits their sign: bytes FF FE become -2.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The fields of a stored 'CNTL'; false when it is damaged.
bool read_cntl(const uint8_t* p, size_t size, CntlFields* out)
{
    // The first test makes the title's length byte readable, the second makes the whole title fit.
    // In 26 bytes a title of 3 fits exactly (22 + 1 + 3), and one of 4 is refused.
    if (size < kCntlFixedSize + 1 || kCntlFixedSize + 1 + p[kCntlFixedSize] > size)
        return false;
    out->bounds = OktRect{be16(p), be16(p + 2), be16(p + 4), be16(p + 6)};
    out->value = be16(p + 8);
    out->visible = p[10] != 0;
    // The resource stores the maximum ahead of the minimum, the reverse of OktNewControl's
    // arguments.
    out->max = be16(p + 12);
    out->min = be16(p + 14);
    out->procID = be16(p + 16);
    // Each half goes through uint16_t first; a low word of 0x8000 would otherwise be sign-extended
    // and overwrite the high word with ones.
    out->refCon = int32_t(uint32_t(uint16_t(be16(p + 18))) << 16 | uint16_t(be16(p + 20)));
    std::memcpy(out->title, p + kCntlFixedSize, size_t(p[kCntlFixedSize]) + 1);
    ControlKind kind;
    // Empty rectangles pass, only upside-down ones fail. The kind is looked up just to refuse an
    // unknown procID.
    return out->bounds.top <= out->bounds.bottom && out->bounds.left <= out->bounds.right &&
           kind_of_proc(out->procID, &kind);
}

} // namespace

// Answers false and leaves *kind alone for an unknown number. Both push button numbers give the
// same kind, so the rest of the code need not tell them apart.
bool kind_of_proc(int16_t procID, ControlKind* kind)
{
    switch (procID) {
    case kOktPushButProc:
    case kOktPushButtonProc:
        *kind = ControlKind::PushButton;
        return true;
    case kOktCheckBoxProc:
        *kind = ControlKind::CheckBox;
        return true;
    case kOktRadioButProc:
        *kind = ControlKind::RadioButton;
        return true;
    case kOktBevelButtonProc:
        *kind = ControlKind::BevelButton;
        return true;
    case kOktSeparatorProc:
        *kind = ControlKind::Separator;
        return true;
    case kOktScrollBarProc:
        *kind = ControlKind::ScrollBar;
        return true;
    case kOktSmallTabsProc:
        *kind = ControlKind::SmallTabs;
        return true;
    case kOktPopupMenuProc:
        *kind = ControlKind::PopUp;
        return true;
    default:
        return false;
    }
}

ControlKind kind_of(const OktControl& c)
{
    // This starting value stands only when procID is unknown. OktNewControl refuses such numbers,
    // so that takes a record changed afterwards.
    ControlKind kind = ControlKind::PushButton;
    kind_of_proc(c.procID, &kind);
    return kind;
}

bool control_inactive(const OktControl& c)
{
    return c.hilite == kOktControlInactive;
}

// The order matters: the caller's port is saved first, then the drawing state and the clip are
// read with the owner's port current. The new clip is the overlap of the control's rectangle and
// the clip already set, so drawing cannot reach outside either.
ControlDrawScope::ControlDrawScope(const OktControl& c)
{
    OktGetPort(&savedPort_);
    OktSetPort(c.owner);
    OktGetThemeDrawingState(&savedState_);
    OktGetClip(&savedClip_);
    OktRegion clip;
    OktRectRgn(&clip, &c.bounds);
    OktSectRgn(&clip, &savedClip_, &clip);
    OktSetClip(&clip);
    OktPenNormal();
}

// The clip and the drawing state go back while the owner's port is still current; the caller's
// port comes last.
ControlDrawScope::~ControlDrawScope()
{
    OktSetClip(&savedClip_);
    OktSetThemeDrawingState(&savedState_);
    OktSetPort(savedPort_);
}

void redraw_control(const OktControl& c)
{
    if (!c.visible)
        return;
    const ControlDrawScope scope(c);
    draw_control(c);
}

void set_hilite(OktControl* c, uint8_t hilite)
{
    // track_part calls this on every pass, so an unchanged highlight must not redraw. The control
    // is taken to be live.
    if (c->hilite == hilite)
        return;
    c->hilite = hilite;
    redraw_control(*c);
}

void draw_control_text(const uint8_t* text, const OktRect& r, TextAlign align, bool disabled)
{
    if (text[0] == 0)
        return;
    OktFontInfo font;
    OktGetFontInfo(&font);
    const int32_t width = OktStringWidth(text);
    int32_t h = r.left;
    // Text too wide for the rectangle starts at the left edge, so its beginning is what shows.
    // Otherwise a width of 30 between 10 and 90 starts at 10 + (80 - 30) / 2 = 35.
    if (align == TextAlign::Centre && width < r.right - r.left)
        h = r.left + (r.right - r.left - width) / 2;
    // Centres the line's height and then goes down to the baseline: in 20 rows, ascent 9 and
    // descent 3 put it at top + 4 + 9.
    const int32_t v = r.top + (r.bottom - r.top - font.ascent - font.descent) / 2 + font.ascent;
    const OktRGBColor color = theme_rgb(disabled ? kOktThemeDisabledMark : kOktThemeMark);
    OktRGBForeColor(&color);
    OktMoveTo(int16_t(h), int16_t(v));
    OktDrawString(text);
}

// Expects a live control, a part just found by OktTestControl and the owner's port current. The
// highlight follows the mouse in and out of the part, and the last test decides the answer.
int16_t track_part(OktControl* c, int16_t part, OktControlActionProc action)
{
    OktWindowRecord* owner = c->owner;
    set_hilite(c, uint8_t(part));
    uint32_t due = 0;
    if (action) {
        action(c, part);
        // The action may have set another port, and the mouse is read in the current port's
        // coordinates.
        OktSetPort(owner);
        due = OktTickCount() + kFirstRepeatTicks;
    }
    bool inside = true;
    for (;;) {
        const bool down = OktStillDown();
        // The part is looked up afresh on each pass because an action may have changed the value,
        // and with it what lies under a mouse that has not moved.
        inside = OktTestControl(c, down ? pointer_in_port() : release_in_port()) == part;
        set_hilite(c, inside ? uint8_t(part) : uint8_t(kOktControlActive));
        if (!down)
            break;
        if (!action)
            continue;
        const uint32_t now = OktTickCount();
        // Outside the part no action runs and `due` can fall behind `now`, where due - now would
        // wrap to a huge wait; the wait below is then a flat 3 ticks.
        if (inside && tick_reached(now, due)) {
            action(c, part);
            OktSetPort(owner);
            // Counted from before the action, so one that takes longer than 3 ticks repeats on the
            // next pass. Repeats missed meanwhile are not made up.
            due = now + kRepeatTicks;
        } else if (!OktWaitForInput(inside ? due - now : kRepeatTicks)) {
            // A wait that answers false ends the tracking as a release would, with the result of
            // the last test.
            break;
        }
    }
    set_hilite(c, kOktControlActive);
    return inside ? part : int16_t(kOktNoPart);
}

OktControl* OktNewControl(OktWindowRecord* owner, const OktRect* bounds, const uint8_t* title, bool visible,
                          int16_t value, int16_t min, int16_t max, int16_t procID, int32_t refCon)
{
    ControlKind kind;
    const OktNativeHandle native = OktGetWindowHWND(owner);
    if (native == 0 || !kind_of_proc(procID, &kind))
        return nullptr;
    // Runs before the new record is made, so windows that are gone do not pile up lists.
    sweep();
    auto c = std::make_unique<OktControl>();
    c->owner = owner;
    c->ownerNative = native;
    c->bounds = *bounds;
    c->value = value;
    c->minimum = min;
    c->maximum = max;
    c->procID = procID;
    c->refCon = refCon;
    copy_title(c->title, title);
    // A pop-up's minimum and maximum arrive as its menu id and title width, so this follows the
    // fields above and comes before the clamp, which must see the real range.
    if (kind == ControlKind::PopUp)
        init_popup(c.get());
    clamp_value(c.get());
    // Taken before the move empties `c`; the record itself stays where it is.
    OktControl* made = c.get();
    lists()[native].push_back(std::move(c));
    // The record starts hidden and is already in its list, and OktShowControl needs both: it
    // ignores a control that is not held or is already visible.
    if (visible)
        OktShowControl(made);
    return made;
}

OktControl* OktGetNewControl(int16_t id, OktWindowRecord* owner)
{
    const OktHandle h = OktGetResource(OktFourCC("CNTL"), id);
    if (!h)
        return nullptr;
    // The handle may exist without its data in memory; it is loaded once more, and a handle still
    // empty gives null.
    if (!*h)
        OktLoadResource(h);
    if (!*h)
        return nullptr;
    // The fields are copied out, title included, so nothing points into the resource's block once
    // OktNewControl runs.
    CntlFields f;
    if (!read_cntl(reinterpret_cast<const uint8_t*>(*h), size_t(OktGetHandleSize(h)), &f))
        return nullptr;
    return OktNewControl(owner, &f.bounds, f.title, f.visible, f.value, f.min, f.max, f.procID, f.refCon);
}

void OktDisposeControl(OktControl* control)
{
    ControlList* list = owning_list(control);
    if (!list)
        return;
    // Erasing and releasing the menu both read the record, so removing it from the list, which
    // frees it, comes last.
    erase_control(*control);
    release_kind_data(control);
    std::erase_if(*list, [control](const auto& held) { return held.get() == control; });
}

void OktKillControls(OktWindowRecord* owner)
{
    ControlList* list = list_of(owner);
    if (!list)
        return;
    for (const auto& c : *list)
        erase_control(*c);
    // Must come before the map entry goes, which frees the records and leaves `list` dangling.
    release_all_kind_data(*list);
    lists().erase(owner->native);
}

void OktDrawControls(OktWindowRecord* owner)
{
    if (const ControlList* list = list_of(owner))
        for (const auto& c : *list)
            redraw_control(*c);
}

void OktDraw1Control(OktControl* control)
{
    if (control_is_live(control))
        redraw_control(*control);
}

void OktShowControl(OktControl* control)
{
    OktSetControlVisibility(control, true, true);
}

void OktHideControl(OktControl* control)
{
    OktSetControlVisibility(control, false, true);
}

void OktSetControlVisibility(OktControl* control, bool visible, bool draw)
{
    if (!control_is_live(control) || control->visible == visible)
        return;
    // Erasing works only while the control still counts as visible and drawing only once it does,
    // so the flag changes between the two.
    if (draw && !visible)
        erase_control(*control);
    control->visible = visible;
    if (draw && visible)
        redraw_control(*control);
}

void OktHiliteControl(OktControl* control, int16_t state)
{
    // The range is checked before the cast, as 256 would become 0 and show the control active.
    if (control_is_live(control) && state >= 0 && state <= 255)
        set_hilite(control, uint8_t(state));
}

// A null or disposed control reads as 0, here and in the other number getters, which callers
// cannot tell from a real 0.
int16_t OktGetControlValue(const OktControl* control)
{
    return control_is_live(control) ? control->value : 0;
}

void OktSetControlValue(OktControl* control, int16_t value)
{
    change_values(control, [value](OktControl* c) { c->value = value; });
}

int16_t OktGetControlMinimum(const OktControl* control)
{
    return control_is_live(control) ? control->minimum : 0;
}

void OktSetControlMinimum(OktControl* control, int16_t min)
{
    // Capped here because clamp_value would raise the maximum instead. With a range of 0 to 10, a
    // new minimum of 15 becomes 10, and the value follows to 10.
    change_values(control, [min](OktControl* c) { c->minimum = std::min(min, c->maximum); });
}

int16_t OktGetControlMaximum(const OktControl* control)
{
    return control_is_live(control) ? control->maximum : 0;
}

void OktSetControlMaximum(OktControl* control, int16_t max)
{
    // No cap is needed: clamp_value lifts a maximum below the minimum, so -5 over a minimum of 0
    // becomes 0.
    change_values(control, [max](OktControl* c) { c->maximum = max; });
}

void OktGetControlTitle(const OktControl* control, uint8_t* title)
{
    // A dead control passes null, which copy_title turns into an empty string, so the caller's
    // buffer is filled either way.
    copy_title(title, control_is_live(control) ? control->title : nullptr);
}

void OktSetControlTitle(OktControl* control, const uint8_t* title)
{
    if (!control_is_live(control))
        return;
    copy_title(control->title, title);
    redraw_control(*control);
}

int32_t OktGetControlReference(const OktControl* control)
{
    return control_is_live(control) ? control->refCon : 0;
}

void OktSetControlReference(OktControl* control, int32_t refCon)
{
    if (control_is_live(control))
        control->refCon = refCon;
}

OktControlActionProc OktGetControlAction(const OktControl* control)
{
    return control_is_live(control) ? control->action : nullptr;
}

void OktSetControlAction(OktControl* control, OktControlActionProc action)
{
    if (control_is_live(control))
        control->action = action;
}

void OktMoveControl(OktControl* control, int16_t h, int16_t v)
{
    if (!control_is_live(control))
        return;
    OktRect r = control->bounds;
    // Offsetting by the difference keeps the size: a left edge at 20 moved to 50 shifts both sides
    // by 30.
    OktOffsetRect(&r, int16_t(h - r.left), int16_t(v - r.top));
    place_control(control, r);
}

void OktSizeControl(OktControl* control, int16_t width, int16_t height)
{
    if (!control_is_live(control))
        return;
    const OktRect& b = control->bounds;
    // Negative sizes count as 0. `b` refers to the control's own bounds, so the new rectangle is
    // built in full before place_control overwrites them.
    place_control(control, OktRect{b.top, b.left, int16_t(b.top + std::max<int16_t>(height, 0)),
                                   int16_t(b.left + std::max<int16_t>(width, 0))});
}

void OktGetControlBounds(const OktControl* control, OktRect* bounds)
{
    *bounds = control_is_live(control) ? control->bounds : OktRect{};
}

OktErr OktSetControlData(OktControl* control, int16_t part, uint32_t tag, int32_t size, const void* data)
{
    // Liveness is tested first so that kind_of does not read a stale record.
    if (!control_is_live(control) || tag != kOktTabInfoTag || kind_of(*control) != ControlKind::SmallTabs)
        return kOktControlDataNotSupported;
    return set_tab_info(control, part, size, data);
}

void OktSetControlPopupMenu(OktControl* control, OktMenuHandle menu, int16_t value)
{
    if (!control_is_live(control) || kind_of(*control) != ControlKind::PopUp)
        return;
    // The false marks the menu as the caller's, so it is not disposed with the control. The range
    // may have changed, hence the clamp before the redraw.
    set_popup_menu(control, menu, false, value);
    clamp_value(control);
    redraw_control(*control);
}

int16_t OktTestControl(const OktControl* control, OktPoint local)
{
    if (!control_is_live(control) || !control->visible || control_inactive(*control) ||
        !OktPtInRect(local, &control->bounds))
        return kOktNoPart;
    switch (kind_of(*control)) {
    case ControlKind::PushButton:
    case ControlKind::BevelButton:
        return kOktInButton;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return kOktInCheckBox;
    case ControlKind::Separator:
        return kOktNoPart;
    case ControlKind::ScrollBar:
        return test_scroll_bar(*control, local);
    case ControlKind::SmallTabs:
        return test_tabs(*control, local);
    case ControlKind::PopUp:
        return kOktInMenu;
    }
    return kOktNoPart;
}

int16_t OktFindControl(OktPoint local, OktWindowRecord* window, OktControl** control)
{
    *control = nullptr;
    const ControlList* list = list_of(window);
    if (!list)
        return kOktNoPart;
    // Newest first, the reverse of the drawing order, so the control drawn on top is the one
    // found.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        OktControl* c = it->get();
        if (!c->visible || !OktPtInRect(local, &c->bounds))
            continue;
        // An inactive control stops the search, so a click on it does not fall through to an older
        // control beneath.
        if (control_inactive(*c)) {
            *control = c;
            return kOktNoPart;
        }
        // A part of 0 lets the search go on to older controls, as with a separator or a scroll bar
        // that has no range.
        if (const int16_t part = OktTestControl(c, local)) {
            *control = c;
            return part;
        }
    }
    return kOktNoPart;
}

int16_t OktTrackControl(OktControl* control, OktPoint start, OktControlActionProc action)
{
    // This also vouches for the pointer: a null or disposed control answers no part, and the
    // record is read only after that.
    const int16_t part = OktTestControl(control, start);
    if (part == kOktNoPart)
        return kOktNoPart;
    if (!action)
        action = control->action;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The tracking loop reads the mouse in the current port, and `start` and the bounds are local
    // to the owner.
    OktSetPort(control->owner);
    int16_t result = kOktNoPart;
    switch (kind_of(*control)) {
    case ControlKind::ScrollBar:
        result = part == kOktInThumb ? track_thumb(control, start) : track_part(control, part, action);
        break;
    case ControlKind::SmallTabs:
        result = track_part(control, part, action);
        // The part of a tab is its number, so the result serves as the value. Leaving the tab
        // before the release gives 0 and keeps the old selection.
        if (result != kOktNoPart)
            OktSetControlValue(control, result);
        break;
    case ControlKind::PopUp:
        result = track_popup(control);
        break;
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::BevelButton:
    case ControlKind::Separator:
        result = track_part(control, part, action);
        break;
    }
    OktSetPort(saved);
    return result;
}

int16_t OktHandleControlClick(OktControl* control, OktPoint start, uint16_t, OktControlActionProc action)
{
    return OktTrackControl(control, start, action);
}

void OktHeadlessResetControls()
{
    // Menus made for pop-ups go first, as clearing the lists frees only the records. Nothing is
    // erased on screen.
    for (auto& [native, list] : lists())
        release_all_kind_data(list);
    lists().clear();
}
