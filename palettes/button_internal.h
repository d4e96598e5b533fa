// palettes/button_internal.h: what the button and picture classes
// share: the press-and-release tracking, the theme state of their faces and
// the small rectangle and name helpers around their payloads.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"

// A payload name field: a length byte and 63 characters.
constexpr size_t kButtonNameField = 64;

// The port the object draws and tracks in: its owner's window, or the
// current port when it has none (objects made by tests and in code).
inline OktPort* button_port(const palette_obj& object)
{
    if (OktWindowRecord* window = object.OwnerWindow())
        return window;
    OktPort* port = nullptr;
    OktGetPort(&port);
    return port;
}

// Makes the object's port current (nothing when it has no window).
inline void set_button_port(const palette_obj& object)
{
    if (OktWindowRecord* window = object.OwnerWindow())
        OktSetPort(window);
}

inline bool rects_meet(const OktRect& a, const OktRect& b)
{
    OktRect common;
    return OktSectRect(&a, &b, &common);
}

// A window rectangle in the coordinates of the off-screen picture that
// stands at `clip` (pass 2).
inline OktRect in_offscreen(OktRect r, const OktRect& clip)
{
    OktOffsetRect(&r, static_cast<int16_t>(-clip.left), static_cast<int16_t>(-clip.top));
    return r;
}

// Stores `value` in a byte of the object and redraws it by mode, only when
// that changes the byte.
inline void store_and_redraw(palette_obj& object, uint8_t& field, uint8_t value, bool mode)
{
    if (field == value)
        return;
    field = value;
    object.Redraw(mode);
}

// A picture the object owns (a converted 'P3PC'), disposed with it.
class OwnedPicture {
  public:
    OwnedPicture() = default;
    ~OwnedPicture() { reset(); }
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;

    PixelMapHandle get() const { return map_; }
    void reset(PixelMapHandle map = nullptr)
    {
        if (map_ != nullptr)
            OktDisposeHandle(map_);
        map_ = map;
    }

  private:
    PixelMapHandle map_ = nullptr;
};

// The resource type of palette pictures.
constexpr uint32_t kPalettePictureType = 0x50335043; // 'P3PC'

// The press of every button: `mark(true)` and a redraw at once, then the
// mark follows the mouse in and out of `area` until the button is released.
// True when it was released inside.
template <class Mark> bool track_button_press(palette_obj& object, const OktRect& area, Mark&& mark)
{
    OktPort* port = button_port(object);
    bool inside = true;
    mark(true);
    object.Redraw(true);
    for (;;) {
        OktPoint at{};
        int16_t kind = kTrackMouseUp;
        wait_mouse_move_or_up(port, &at, &kind);
        const bool now = OktPtInRect(at, &area);
        if (kind == kTrackMouseUp) {
            // A release away from the last move leaves no pressed look behind.
            if (inside && !now) {
                mark(false);
                object.Redraw(true);
            }
            return now;
        }
        if (now != inside) {
            inside = now;
            mark(inside);
            object.Redraw(true);
        }
    }
}

// The press of a button whose mark is a pressed byte.
inline bool track_pressed_byte(palette_obj& object, uint8_t& pressed)
{
    return track_button_press(object, object.bounds, [&pressed](bool down) { pressed = down ? 1 : 0; });
}

// What a push or mini button does after a release inside: sends its command
// with the press's modifiers, then shows itself released.
inline void send_and_release(palette_obj& object, uint8_t& pressed, const uint8_t* command,
                             uint16_t modifiers)
{
    dispatch_named_command(command, &object, 0, modifiers);
    pressed = 0;
    object.Redraw(true);
}

// The theme state of a tool-bar or push-button face: disabled, pressed, on
// (with its hot form) or normal (with its hot form), the first that holds.
inline int16_t face_theme_state(bool disabled, bool pressed, bool on, bool hot)
{
    if (disabled)
        return 4;
    if (pressed)
        return 3;
    if (on)
        return hot ? 6 : 5;
    return hot ? 2 : 1;
}

// The theme state of a check box or radio dot: a pressed box keeps its mark.
inline int16_t mark_theme_state(bool disabled, bool pressed, bool on, bool hot)
{
    if (disabled)
        return 4;
    if (pressed)
        return on ? 7 : 3;
    if (hot)
        return on ? 6 : 2;
    return on ? 5 : 1;
}

// Size kind of every button label (draw_label_text).
constexpr int16_t kButtonLabelSize = 6;

// The label of a button in `area`: left-aligned (0) or centred (1), greyed
// when disabled.
void draw_button_label(const uint8_t* text, const OktRect& area, int16_t alignment, bool disabled);

// A check box or radio button face (pass 3): the 13-pixel themed `part` at
// the left of the bounds, centred vertically, and the name beside it.
void draw_marked_button(const palette_obj& object, int16_t part, bool on, bool disabled, bool pressed);

// The room a fitted check box or radio button adds to its label's width.
constexpr int16_t kMarkedFitExtra = 20;
// Sizes bounds and draw rect to the name: its width plus `extra`, 20 high.
void fit_button_to_label(palette_obj& object, int16_t extra);

// What the custom-palette handling made of a click on a button.
enum class CustomClick : uint8_t {
    kOrdinary,        // not a custom-palette button, or no shift: an ordinary click
    kShiftNotDragged, // shift held but the button released before any drag
    kHandled,         // moved, removed or ignored: the click is over
};
// The shift-drag of a button whose attached object is a custom-palette
// command and that stands in a palette card. After kHandled the button may
// have been deleted: the caller returns true at once and touches nothing.
CustomClick custom_button_click(palette_obj& button, const OktEventRecord& event);
