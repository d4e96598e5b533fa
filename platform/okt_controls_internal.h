// platform/okt_controls_internal.h: what the control sources share: the
// kinds, the drawing scope, and each kind's drawing, hit testing and
// tracking (okt_buttons.cpp, okt_scrollbar.cpp, okt_tabs.cpp,
// okt_popup_control.cpp).
#pragma once
#include <cstdint>

#include "platform/okt_controls.h"
#include "platform/okt_regions.h"
#include "platform/okt_theme.h"

enum class ControlKind : uint8_t {
    PushButton,
    CheckBox,
    RadioButton,
    BevelButton,
    Separator,
    ScrollBar,
    SmallTabs,
    PopUp
};

// The kind a definition number makes; false for an unknown number.
bool kind_of_proc(int16_t procID, ControlKind* kind);
// The kind of a live control (its definition was checked when it was made).
ControlKind kind_of(const OktControl& c);

bool control_inactive(const OktControl& c);

// From construction to destruction the control's owner is the current port,
// its pen, colours and patterns are kept for it, and drawing is clipped to
// the control's rectangle within the port's clip.
class ControlDrawScope {
  public:
    explicit ControlDrawScope(const OktControl& c);
    ~ControlDrawScope();
    ControlDrawScope(const ControlDrawScope&) = delete;
    ControlDrawScope& operator=(const ControlDrawScope&) = delete;

  private:
    OktPort* savedPort_ = nullptr;
    OktThemeDrawingState savedState_{};
    OktRegion savedClip_;
};

// Redraws a visible control through its owner.
void redraw_control(const OktControl& c);
// Sets the highlight, redrawing when it changed.
void set_hilite(OktControl* c, uint8_t hilite);

enum class TextAlign : uint8_t { Left, Centre };
// A counted text in the port's font, its line centred vertically in `r`; a
// centred text wider than `r` starts at its left edge. Grey when disabled.
void draw_control_text(const uint8_t* text, const OktRect& r, TextAlign align, bool disabled);

// Follows a press in `part` until the button goes up, the part shown pressed
// while the mouse is in it and `action` (may be null) repeating there; the
// part when released in it, else 0.
int16_t track_part(OktControl* c, int16_t part, OktControlActionProc action);

// ---- each kind; drawing runs inside a ControlDrawScope ----

void draw_push_button(const OktControl& c);
void draw_bevel_button(const OktControl& c);
void draw_check_box(const OktControl& c);
void draw_radio_button(const OktControl& c);
void draw_separator(const OktControl& c);

// kThumbFromValue places the thumb by the value; another position (0 to the
// thumb's travel) draws it there.
constexpr int16_t kThumbFromValue = -1;
void draw_scroll_bar(const OktControl& c, int16_t thumbPosition);
int16_t test_scroll_bar(const OktControl& c, OktPoint pt);
int16_t track_thumb(OktControl* c, OktPoint start);

void draw_tabs(const OktControl& c);
int16_t test_tabs(const OktControl& c, OktPoint pt);
OktErr set_tab_info(OktControl* c, int16_t part, int32_t size, const void* data);

void draw_popup(const OktControl& c);
// Tracks the menu with the owner as the current port.
int16_t track_popup(OktControl* c);
// Points a pop-up at a menu (`owned`: the pop-up disposes it): range 1 to
// the item count, the value as given (the caller holds it in the range).
void set_popup_menu(OktControl* c, OktMenuHandle menu, bool owned, int16_t value);
// Finds or makes a new pop-up's menu and sets its range (minimum: the menu
// id, maximum: the title's width, as a new pop-up is given them).
void init_popup(OktControl* c);
// Disposes the menu the pop-up made, if it did; the pop-up then has none.
void release_popup_menu(OktControl* c);
