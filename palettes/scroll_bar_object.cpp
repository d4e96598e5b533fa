/*
 * Connects a palette object to a platform scroll bar control and keeps the two in step. The
 * control lives in the owner's window, so it is made anew when the owner changes and moved
 * whenever the object's rectangle does. Range and value come from a callback looked up by list
 * name: Redraw asks for them and ShowRange puts them into the control. Clicks go to a second
 * callback found by the same name, and the tracking helpers at the end turn control parts into
 * list scrolling.
 */
#include "palettes/scroll_bar_object.h"

#include <algorithm>

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_layer_source.h"

#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"

// The fields must be read in the order WritePayload writes them. The control starts with an empty
// range, and so inactive, until Redraw supplies real values.
scroll_bar_object::scroll_bar_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    click_word = cursor.s16();
    cursor.counted(list_name, sizeof list_name);
    cursor.counted(state_name, sizeof state_name);
    kept_word_130 = cursor.s16();
    MakeControl(0, 0, 0);
    BindState(true);
}

scroll_bar_object::scroll_bar_object(const PaletteLayerSource& source) : palette_obj(source) {}
scroll_bar_object::scroll_bar_object(int16_t object_id, PaletteRecord* bar_owner, const OktRect& rect,
                                     const uint8_t* list)
    : palette_obj(object_id, kScrollBarObject, kObjClickable, bar_owner, nullptr, &rect, list)
{
    // The one list name serves both as the key for the callbacks and as the name the state is
    // bound under.
    pstr_copy_to_str63(list_name, list);
    pstr_copy_to_str63(state_name, list);
    MakeControl(0, 0, 1);
    // MakeControl creates controls hidden, so this one has to be shown explicitly.
    if (control_ != nullptr)
        OktShowControl(control_);
    BindState(true);
}

scroll_bar_object::~scroll_bar_object()
{
    OktDisposeControl(control_);
}

// Without a window no control is made, which is why the other methods test control_ first. A
// maximum of 0 means there is nothing to scroll, and the control is made inactive.
void scroll_bar_object::MakeControl(int16_t value, int16_t minimum, int16_t maximum)
{
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return;
    static const uint8_t kNoTitle[1] = {0};
    control_ = OktNewControl(window, &bounds, kNoTitle, false, value, minimum, maximum, kOktScrollBarProc, 0);
    if (control_ != nullptr && maximum == 0)
        OktHiliteControl(control_, kOktControlInactive);
}

void scroll_bar_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(click_word);
    out.counted(list_name, sizeof list_name);
    out.counted(state_name, sizeof state_name);
    out.s16(kept_word_130);
}

// The result is false even when the control was drawn.
bool scroll_bar_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (pass == kPassWindow && control_ != nullptr && OktSectRect(&bounds, &clip, &meet))
        OktDraw1Control(control_);
    return false;
}

// The pending command is sent before the bar decides whether the click is its own. Only a
// click_word of -1 passes the click on to the list's callback; otherwise, or without a callback,
// the result is false.
bool scroll_bar_object::TrackClick(const OktEventRecord& event)
{
    palette_object_send_command();
    if (click_word != -1)
        return false;
    const PaletteClickProc click = scroll_bar_click_proc(list_name);
    return click != nullptr && click(this, event);
}

void scroll_bar_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void scroll_bar_object::Redraw(bool /*mode*/)
{
    const ScrollBarValueProc values = scroll_bar_value_proc(list_name);
    if (values == nullptr)
        return;
    int16_t minimum = 0, maximum = 0, value = 0, page = 0;
    values(this, &minimum, &maximum, &value, &page);
    ShowRange(minimum, maximum, value, page);
}

void scroll_bar_object::ShowRange(int16_t minimum, int16_t maximum, int16_t value, int16_t page)
{
    if (control_ == nullptr)
        return;
    OktSetControlMinimum(control_, minimum);
    if (page < maximum) {
        // The highest value is the first item of the last full page: 20 items with a page of 8
        // give a maximum of 12. If the page holds the whole list, the range becomes 0 and the bar
        // inactive.
        OktSetControlMaximum(control_, int16_t(maximum - page));
        if (!InCurrentState())
            OktHideControl(control_);
        OktHiliteControl(control_, kOktControlActive);
        OktSetControlValue(control_, value);
        return;
    }
    OktSetControlMaximum(control_, 0);
    OktHiliteControl(control_, kOktControlInactive);
}

void scroll_bar_object::SetVisible(bool visible)
{
    if (control_ == nullptr)
        return;
    if (visible)
        OktShowControl(control_);
    else
        OktHideControl(control_);
}

void scroll_bar_object::FollowBounds()
{
    if (control_ == nullptr)
        return;
    // A bar in the current state is hidden while it is moved and sized, then shown at its new
    // place. One outside that state stays hidden.
    const bool shown = InCurrentState();
    if (shown)
        OktHideControl(control_);
    OktMoveControl(control_, bounds.left, bounds.top);
    OktSizeControl(control_, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top));
    if (shown)
        OktShowControl(control_);
}

void scroll_bar_object::PlaceAt(const OktRect& rect)
{
    bounds = draw_rect = rect;
    FollowBounds();
}

void scroll_bar_object::MoveContentBy(int16_t /*dh*/, int16_t /*dv*/)
{
    FollowBounds();
}

void scroll_bar_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    FollowBounds();
}

void scroll_bar_object::SetOwner(PaletteRecord* new_owner)
{
    // The old control belongs to the old owner's window, so its value and range are saved, the
    // control is disposed of, and a new one is made from them in the new window. It starts out
    // hidden.
    int16_t value = 0, minimum = 0, maximum = 0;
    if (control_ != nullptr) {
        value = OktGetControlValue(control_);
        minimum = OktGetControlMinimum(control_);
        maximum = OktGetControlMaximum(control_);
        OktDisposeControl(control_);
        control_ = nullptr;
    }
    palette_obj::SetOwner(new_owner);
    MakeControl(value, minimum, maximum);
}

// Steps are in list items, negative toward the start. With a page of 8, the page parts give -8 and
// 8; the thumb gives 0, since its position is read from the control instead.
int32_t list_scroll_step(int16_t part, int32_t page)
{
    switch (part) {
    case kOktInUpButton:
        return -1;
    case kOktInDownButton:
        return 1;
    case kOktInPageUp:
        return -page;
    case kOktInPageDown:
        return page;
    default:
        return 0;
    }
}

// The object must be a scroll_bar_object, because the cast is not checked. False means there is no
// control or window to track in; a click on no active part still counts as handled.
bool track_list_scroll_bar(palette_obj* object, const OktEventRecord& event,
                           void (*action)(OktControl*, int16_t), void (*scroll_to)(int32_t),
                           int32_t (*first)())
{
    auto* bar = static_cast<scroll_bar_object*>(object);
    OktControl* control = bar->control();
    OktWindowRecord* window = object->OwnerWindow();
    if (control == nullptr || window == nullptr)
        return false;
    PalettePortScope scope(window);
    OktPoint local = event.where;
    OktGlobalToLocal(&local);
    const int16_t part = OktTestControl(control, local);
    if (part == 0)
        return true;
    // Arrows and page areas scroll through the action during tracking; the thumb is applied once,
    // after release.
    if (OktTrackControl(control, local, action) == kOktInThumb)
        scroll_to(OktGetControlValue(control));
    // The list may have settled on another first item than the control shows, so the value is read
    // back from it, capped at what 16 bits can hold.
    OktSetControlValue(control, int16_t(std::min<int32_t>(first(), INT16_MAX)));
    return true;
}
