// shell/dialog_slider.cpp: the slider record, its geometry, its value rules
// and its value formatters. Drawing is in dialog_slider_draw.cpp, tracking
// in dialog_slider_track.cpp.
#include "shell/dialog_slider.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/dialog_slider_internal.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace {

// Bit 15 of a device's flags: the screen is active.
constexpr int32_t kSliderScreenActiveFlag = 0x8000;

// The list head of every live slider; circular, pointing to itself when empty.
DialogSlider g_slider_list_head = [] {
    // The links name the global itself rather than the local `head`, so they stay right once the
    // value is returned. Keeping the head in the ring means inserting and unlinking need no
    // special case for an empty list.
    DialogSlider head;
    head.next = &g_slider_list_head;
    head.prev = &g_slider_list_head;
    return head;
}();

// The two tests agree only while minimum <= maximum, which slider_new ensures before its first
// call.
OktFixed slider_clamp(const DialogSlider& s, OktFixed value)
{
    if (value < s.minimum)
        return s.minimum;
    if (value > s.maximum)
        return s.maximum;
    return value;
}

void slider_place_thumb(DialogSlider& s, int16_t position)
{
    s.position = position;
    // Position 0 lies on the track's first column and position `length` on its last, hence the 1
    // taken off. With track.left 20 and length 100, position 100 gives x = 119, and the thumb
    // spans 116 up to but not including 123.
    const int32_t x = s.track.left + position - (position > 0 ? 1 : 0);
    s.thumb =
        OktRect{int16_t(s.track.bottom - 4), int16_t(x - 3), int16_t(s.track.bottom + 2), int16_t(x + 4)};
}

// Edges are half-open, so rectangles that merely touch do not meet.
bool slider_rects_meet(const OktRect& a, const OktRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The conversion goes through the current port, so the slider's window is made current first and
// the caller's port put back after. The window must not be null.
OktRect slider_frame_global(const DialogSlider& s)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(s.window);
    OktPoint top_left{s.frame.top, s.frame.left};
    OktPoint bottom_right{s.frame.bottom, s.frame.right};
    OktLocalToGlobal(&top_left);
    OktLocalToGlobal(&bottom_right);
    OktSetPort(saved);
    return OktRect{top_left.v, top_left.h, bottom_right.v, bottom_right.h};
}

void slider_format_real(OktFixed value, int16_t decimals, uint8_t* text)
{
    // Leading blanks are dropped, so the width of the "%4.nf" form shows nowhere.
    format_item_text_float_w7(double(value) / 65536.0, decimals, text);
}

int16_t slider_percent_of(OktFixed value)
{
    // Adding 0.5 before floor rounds halves upwards for both signs: 0.125 gives 13 and -0.125
    // gives -12.
    return int16_t(std::floor(double(value) / 65536.0 * 100.0 + 0.5));
}

} // namespace

// Zero means not measured yet.
int16_t g_slider_digit_width = 0;

DialogSlider* slider_new(const OktRect& box, OktFixed minimum, OktFixed maximum, OktFixed* variable,
                         OktWindowRecord* window, SliderChangeProc change, const char* label,
                         SliderValueFormatter formatter, OktFixed step, bool show_value)
{
    auto* s = new (std::nothrow) DialogSlider;
    if (!s)
        return nullptr;
    s->window = window;
    const OktRect inner{int16_t(box.top + 1), int16_t(box.left + 1), int16_t(box.bottom - 1),
                        int16_t(box.right - 1)};
    s->frame = inner;
    s->frame.bottom = int16_t(inner.bottom - 3);
    // For a box with top 0, left 0, bottom 20 and right 200, the frame is 1..16 by 1..199, so h is
    // 15, the track runs from 17 to 183 and length is 166.
    const int16_t h = int16_t(s->frame.bottom - s->frame.top);
    s->track = s->frame;
    s->track.left = int16_t(s->frame.left + h + 1);
    s->track.right = int16_t(s->frame.right - (h + 1));
    // A box too narrow for both arrow boxes gets length 0, which slider_value_at tests before
    // dividing by it.
    s->length = int16_t(s->track.right > s->track.left ? s->track.right - s->track.left : 0);
    s->minimum = minimum;
    // Reversed bounds collapse to the minimum, leaving a range of 0 that slider_position_of
    // answers with position 0.
    s->maximum = maximum > minimum ? maximum : minimum;
    // Bounds from a palette or a file may lie further apart than a 16.16
    // difference holds; the range stops where it does.
    if (int64_t(s->maximum) - s->minimum > INT32_MAX)
        s->maximum = OktFixed(int64_t(s->minimum) + INT32_MAX);
    s->range = s->maximum - s->minimum;
    s->variable = variable;
    s->step = step;
    s->change = change;
    s->formatter = formatter;
    s->show_value = show_value ? 1 : 0;
    if (label) {
        cstr_to_pstr(label, s->label);
        s->has_label = 1;
    }
    *variable = slider_clamp(*s, *variable);
    // This needs the length, minimum and range set above, and the variable already clamped.
    slider_place_thumb(*s, slider_position_of(*s, *variable));
    // The thumb redraw compares against this and leaves the value text alone until the variable
    // changes; a full slider_draw writes the text regardless.
    s->last_drawn = *variable;

    s->prev = g_slider_list_head.prev;
    s->next = &g_slider_list_head;
    g_slider_list_head.prev->next = s;
    g_slider_list_head.prev = s;

    // The new slider must be linked by now, since this pass marks only those in the list.
    sliders_check_mono_screens();
    // Measured once, in the font the window's port has at that moment; a slider without a window
    // leaves it to a later one.
    if (g_slider_digit_width == 0 && window) {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(window);
        g_slider_digit_width = OktCharWidth('0');
        OktSetPort(saved);
    }
    return s;
}

// The bound variable and the text drawing data belong to the caller and are not freed; nothing is
// erased from the screen.
void slider_dispose(DialogSlider* slider)
{
    if (!slider)
        return;
    slider->prev->next = slider->next;
    slider->next->prev = slider->prev;
    delete slider;
}

int16_t slider_position_of(const DialogSlider& s, OktFixed value)
{
    // Values outside the range sit at its ends; an empty range has only the start.
    const int64_t offset = int64_t(value) - s.minimum;
    if (offset <= 0 || s.range <= 0)
        return 0;
    if (offset >= s.range)
        return s.length;
    const OktFixed fraction = OktFixDiv(OktFixed(offset), s.range);
    // Adding 0x8000 rounds to the nearest pixel: a quarter of the range on a 150-pixel track is
    // 37.5, which becomes 38.
    const int32_t p = (OktFixMul(fraction, int32_t(s.length) << 16) + 0x8000) >> 16;
    return int16_t(p > s.length ? s.length : p);
}

OktFixed slider_value_at(const DialogSlider& s, int16_t position)
{
    if (s.length <= 0)
        return s.minimum;
    // Only values that fall on a pixel can be reached this way: position 38 of 150 gives about
    // 0.253 of the range, not the 0.25 that slider_position_of would place there.
    const OktFixed value = s.minimum + OktFixMul(s.range, OktFixRatio(position, s.length));
    return slider_clamp(s, value);
}

bool slider_hit(OktPoint local, const DialogSlider* slider)
{
    const auto inside = [local](const OktRect& r) {
        return local.h >= r.left && local.h < r.right && local.v >= r.top && local.v < r.bottom;
    };
    // The thumb reaches two rows below the frame, so the frame alone would miss clicks on its
    // lower part.
    return inside(slider->frame) || inside(slider->thumb);
}

// last_drawn is left alone, so the next thumb redraw still sees that the value text is out of
// date.
void slider_set_value_quiet(DialogSlider* slider, OktFixed value)
{
    *slider->variable = slider_clamp(*slider, value);
    slider_place_thumb(*slider, slider_position_of(*slider, *slider->variable));
}

void slider_set_value(DialogSlider* slider, OktFixed value)
{
    slider_set_value_quiet(slider, value);
    slider_redraw_thumb(slider);
}

void slider_set_thumb(DialogSlider* slider, int16_t position)
{
    if (position < 0)
        position = 0;
    if (position > slider->length)
        position = slider->length;
    *slider->variable = slider_value_at(*slider, position);
    // The thumb takes the requested pixel directly instead of being worked out again from the
    // rounded value, so it stays under the mouse during a drag.
    slider_place_thumb(*slider, position);
    slider_redraw_thumb(slider);
    // Called last, so the procedure finds the variable, the thumb and the screen already up to
    // date.
    if (slider->change)
        slider->change(slider);
}

// For use after the variable was written directly. The variable itself is not clamped here; a
// value outside the range just puts the thumb at that end.
void slider_sync(DialogSlider* slider)
{
    slider_place_thumb(*slider, slider_position_of(*slider, *slider->variable));
    slider_redraw_thumb(slider);
}

// The text is copied, and an empty one turns the label off. Nothing is redrawn.
void slider_set_label(DialogSlider* slider, const uint8_t* label)
{
    pstr_copy(slider->label, label);
    slider->has_label = label[0] != 0 ? 1 : 0;
}

void slider_set_value_draw_proc(DialogSlider* slider, SliderTextDrawProc proc, void* data)
{
    slider->text_draw = proc;
    slider->text_draw_data = data;
}

void slider_set_window(DialogSlider* slider, OktWindowRecord* window)
{
    slider->window = window;
}

// Only the flag changes; the next drawing shows it by greying the control and leaving out the
// thumb and value text.
void slider_enable(DialogSlider* slider, bool enabled)
{
    slider->disabled = enabled ? 0 : 1;
}

void sliders_check_mono_screens()
{
    for (DialogSlider* s = g_slider_list_head.next; s != &g_slider_list_head; s = s->next) {
        // Cleared first, so a slider that has left a 1-bit screen loses its mark.
        s->mono = 0;
        if (!s->window)
            continue;
        const OktRect global = slider_frame_global(*s);
        for (OktDevice* d = OktGetDeviceList(); d; d = OktGetNextDevice(d)) {
            const bool one_bit = d->gdPMap && d->gdPMap->pixelSize == 1;
            if ((d->gdFlags & kSliderScreenActiveFlag) && one_bit && slider_rects_meet(global, d->gdRect))
                s->mono = 1;
        }
    }
}

OktRect slider_inset_rect(const OktRect& box, int16_t left_extra, int16_t right_extra)
{
    // A box from 10 to 110 with extras of 40 and 30 gives 53 to 76.
    return OktRect{int16_t(box.top + 1), int16_t(box.left + left_extra + 3), int16_t(box.bottom - 1),
                   int16_t(box.right - right_extra - 4)};
}

void dialog_trim_leading_spaces(uint8_t* text)
{
    int skip = 0;
    while (skip < text[0] && text[1 + skip] == ' ')
        ++skip;
    if (skip == 0)
        return;
    // Source and destination overlap, hence memmove. A text of blanks only ends with length 0.
    std::memmove(text + 1, text + 1 + skip, size_t(text[0] - skip));
    text[0] = uint8_t(text[0] - skip);
}

void format_percent_value(OktFixed value, uint8_t* text, bool with_unit)
{
    short_to_pstr_pct4(slider_percent_of(value), text, with_unit);
}

void format_percent_value_signed(OktFixed value, uint8_t* text, bool with_unit)
{
    short_to_pstr_pct(slider_percent_of(value), text, with_unit);
}

void format_pixels_value(OktFixed value, uint8_t* text, bool)
{
    char c_text[24];
    // Widened to 64 bits so that adding the half cannot overflow near the top of the range. 2.5
    // becomes 3 and -2.5 becomes -2.
    std::snprintf(c_text, sizeof c_text, "%d px", int((int64_t(value) + 0x8000) >> 16));
    cstr_to_pstr(c_text, text);
}

void format_degrees_value(OktFixed value, uint8_t* text, bool)
{
    // The factor is 180 in 16.16 and the divisor is pi in 16.16, so 102944, half the divisor,
    // gives exactly 90. The product needs 64 bits.
    const int64_t degrees = int64_t(value) * 0xB40000 / 205888;
    char c_text[24];
    // The degree sign in the program's text encoding.
    std::snprintf(c_text, sizeof c_text, "%d\xB0", int((degrees + 0x8000) >> 16));
    cstr_to_pstr(c_text, text);
}

void format_real1_value(OktFixed value, uint8_t* text, bool)
{
    slider_format_real(value, 1, text);
}

void format_real2_value(OktFixed value, uint8_t* text, bool)
{
    slider_format_real(value, 2, text);
}

void format_real3_value(OktFixed value, uint8_t* text, bool)
{
    slider_format_real(value, 3, text);
}
