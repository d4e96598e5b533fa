// shell/dialog_slider.h: the custom slider control of dialogs and palettes,
// bound to a 16.16 variable, with its arrow boxes, its value text and its
// modal mouse tracking.
//
// A slider lives in a window (usually a dialog) over a rectangle in that
// window's local coordinates. Its frame holds an arrow box at each end and
// the track between them; the thumb is a small pointer below the track.
// Every live slider is in one global list (so a screen change can re-check
// them all). Values are 16.16 fixed point and always held within
// minimum..maximum. User-interface thread only. Self-contained: the
// plug-in libraries link it as it is.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktEventRecord;
struct OktRGBColor;
struct OktWindowRecord;
struct DialogSlider;

// Called while the value changes by the user's hand (thumb moves, arrow steps).
using SliderChangeProc = void (*)(DialogSlider* slider);
// Formats a 16.16 value as a counted text (at most 255 characters); only
// the percent formatters read `with_percent`, which the slider sets.
using SliderValueFormatter = void (*)(OktFixed value, uint8_t* text, bool with_unit);
// Draws a label or value text in place of the slider: the text, the box it
// belongs in (local), the colour to draw it in (null: the normal one; a
// disabled slider passes the grey-text colour) and the caller's data.
using SliderTextDrawProc = void (*)(void* data, const uint8_t* text, const OktRect& box,
                                    const OktRGBColor* color);

struct DialogSlider {
    DialogSlider* next = nullptr; // the global list
    DialogSlider* prev = nullptr;
    OktWindowRecord* window = nullptr;
    OktRect track{};
    int16_t mono = 0; // lies on a 1-bit screen: drawn black and white
    OktRect frame{};  // the whole control with its arrow boxes
    OktRect thumb{};
    uint8_t has_picture = 0;
    int16_t picture_id = 0;  // a 'PICT' that replaces the track
    uint8_t label[256] = {}; // counted
    uint8_t has_label = 0;
    int16_t position = 0; // thumb position in pixels, 0..length
    int16_t length = 0;   // track length in pixels
    int16_t show_value = 0;
    OktFixed minimum = 0;
    OktFixed maximum = 0;
    OktFixed range = 0;
    OktFixed* variable = nullptr;
    OktFixed step = 0;
    SliderChangeProc change = nullptr;
    SliderValueFormatter formatter = nullptr;
    OktFixed last_drawn = 0;
    SliderTextDrawProc text_draw = nullptr;
    void* text_draw_data = nullptr;
    int16_t value_chars = 4; // width of the value text in characters
    int16_t value_width = 0; // pixel width of the value text last drawn here
    uint8_t disabled = 0;
};

// Makes a slider over item rectangle `box` (local to `window`), bound to
// *variable, which it clamps into minimum..maximum. The rectangle is inset
// by 1; the frame is that with its bottom raised by 3; the arrow boxes are
// squares of the frame's height + 1 at each end. `label` (a C text or null)
// is drawn left of the frame; `formatter` (or null) writes the value text
// right of it when `show_value` is set. Null when memory runs out.
DialogSlider* slider_new(const OktRect& box, OktFixed minimum, OktFixed maximum, OktFixed* variable,
                         OktWindowRecord* window, SliderChangeProc change, const char* label,
                         SliderValueFormatter formatter, OktFixed step, bool show_value);
// Takes the slider out of the list and frees it. Null is ignored.
void slider_dispose(DialogSlider* slider);

// The thumb position of a value and the value of a thumb position, by the
// control's fixed-point rules (the position held within 0..length, the
// value within minimum..maximum).
int16_t slider_position_of(const DialogSlider& slider, OktFixed value);
OktFixed slider_value_at(const DialogSlider& slider, int16_t position);

// True when the local point is in the frame or the thumb.
bool slider_hit(OktPoint local, const DialogSlider* slider);
// Follows a mouse-down on the slider until the button is released: the
// thumb drags (a click in the track off the thumb moves it there first), an
// arrow box steps once at once, then 33 ticks after the press and every 3
// ticks after that while the mouse stays in it. A disabled slider does not
// track.
void slider_track_click(DialogSlider* slider, const OktEventRecord* event);
// Follows the press that hit the slider's item in its dialog: from where the
// mouse is now, when that is on the slider.
void slider_track_item_press(DialogSlider* slider);

// Clamps and stores the value, moves the thumb and redraws; the change
// procedure is not called. The quiet form does not draw.
void slider_set_value(DialogSlider* slider, OktFixed value);
void slider_set_value_quiet(DialogSlider* slider, OktFixed value);
// Moves the thumb to `position` (held within 0..length), stores the value of
// that place, redraws the value text and calls the change procedure.
void slider_set_thumb(DialogSlider* slider, int16_t position);
// Places the thumb from the variable and redraws.
void slider_sync(DialogSlider* slider);

// Draws the slider in its window's port (clipped to `clip` when not null)
// with the thumb at `position`.
void slider_draw(DialogSlider* slider, const OktRect* clip, int16_t position);
void slider_draw_value(DialogSlider* slider);
// Invalidates the frame and the value-text area; the area between two thumb positions.
void slider_invalidate(DialogSlider* slider);
void slider_invalidate_between(DialogSlider* slider, int16_t from, int16_t to);

void slider_set_label(DialogSlider* slider, const uint8_t* label);
void slider_set_value_draw_proc(DialogSlider* slider, SliderTextDrawProc proc, void* data);
void slider_set_window(DialogSlider* slider, OktWindowRecord* window);
void slider_enable(DialogSlider* slider, bool enabled);
// Marks every slider whose frame (global) meets an active 1-bit screen.
void sliders_check_mono_screens();
// left + left_extra + 3, right - right_extra - 4, top + 1, bottom - 1.
OktRect slider_inset_rect(const OktRect& box, int16_t left_extra, int16_t right_extra);

// The rectangle the value text occupies (local).
OktRect slider_value_box(const DialogSlider& slider);

// Value formatters.
// (value / 65536) x 100 rounded, whole number; "%" appended when asked.
void format_percent_value(OktFixed value, uint8_t* text, bool with_unit);
// The same through the signed whole-number form.
void format_percent_value_signed(OktFixed value, uint8_t* text, bool with_unit);
// "%d px" of the value rounded to whole pixels: (value + 0x8000) >> 16.
void format_pixels_value(OktFixed value, uint8_t* text, bool with_unit);
// An angle in radians as whole degrees (value x 0xB40000 / 205888, rounded)
// with the degree sign.
void format_degrees_value(OktFixed value, uint8_t* text, bool with_unit);
// "%4.1f", "%4.2f", "%4.3f" of value / 65536, with the locale's decimal
// separator and leading blanks dropped.
void format_real1_value(OktFixed value, uint8_t* text, bool with_unit);
void format_real2_value(OktFixed value, uint8_t* text, bool with_unit);
void format_real3_value(OktFixed value, uint8_t* text, bool with_unit);
// Drops the leading blanks of a counted text in place.
void dialog_trim_leading_spaces(uint8_t* text);
