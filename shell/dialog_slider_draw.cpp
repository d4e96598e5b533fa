// shell/dialog_slider_draw.cpp: drawing the slider: its well, track, arrow
// boxes, thumb, label and value text.
#include "shell/dialog_slider.h"

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "shell/dialog_slider_internal.h"

namespace {

// The slider's palette, 16-bit channels.
constexpr OktRGBColor kSliderGreyDD{0xDDDD, 0xDDDD, 0xDDDD};
constexpr OktRGBColor kSliderGreyAA{0xAAAA, 0xAAAA, 0xAAAA};
constexpr OktRGBColor kSliderGrey77{0x7777, 0x7777, 0x7777};
constexpr OktRGBColor kSliderGrey55{0x5555, 0x5555, 0x5555};
constexpr OktRGBColor kSliderGreyE0{0xE0E0, 0xE0E0, 0xE0E0};
constexpr OktRGBColor kSliderWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kSliderBlack{0, 0, 0};
constexpr OktRGBColor kSliderThumbShade{0x3A3A, 0x7272, 0x6060};
constexpr OktRGBColor kSliderThumbFace{0x8787, 0xB9B9, 0xE7E7};
constexpr OktRGBColor kSliderThumbLight{0xCCCC, 0xCCCC, 0xFFFF};
constexpr OktRGBColor kSliderThumbEdge{0x3333, 0x3333, 0x6666};
// The system colours the track is filled with: the selection highlight left
// of the thumb, the scroll-bar track right of it.
constexpr OktRGBColor kSliderHighlight{0x0A0A, 0x2424, 0x6A6A};
constexpr OktRGBColor kSliderTrack{0xC0C0, 0xC0C0, 0xC0C0};
// The grey of disabled text.
constexpr OktRGBColor kSliderGreyText{0x8080, 0x8080, 0x8080};

// Rows of the thumb pointer from its top, as (half width, colour): a tip,
// widening into a body with a light left edge and a shaded right edge.
constexpr int kSliderThumbRows = 6;

void slider_line(int h0, int v0, int h1, int v1, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktMoveTo(int16_t(h0), int16_t(v0));
    OktLineTo(int16_t(h1), int16_t(v1));
}

void slider_fill(const OktRect& r, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktPaintRect(&r);
}

OktRect slider_left_arrow_box(const DialogSlider& s)
{
    return OktRect{s.frame.top, s.frame.left, s.frame.bottom, s.track.left};
}

OktRect slider_right_arrow_box(const DialogSlider& s)
{
    return OktRect{s.frame.top, s.track.right, s.frame.bottom, s.frame.right};
}

// The bevelled well three pixels outside the frame.
void slider_draw_well(const DialogSlider& s)
{
    const int left = s.frame.left - 3;
    const int top = s.frame.top - 3;
    const int right = s.frame.right + 2;
    const int bottom = s.frame.bottom + 2;
    const OktRGBColor& dark = s.disabled ? kSliderGrey77 : kSliderGrey55;
    slider_line(left, top, right, top, dark);
    slider_line(left, top, left, bottom, dark);
    slider_line(left + 1, bottom, right, bottom, s.mono ? kSliderBlack : kSliderWhite);
    slider_line(right, top + 1, right, bottom, s.mono ? kSliderBlack : kSliderWhite);
    const OktRGBColor& frame = s.mono ? kSliderBlack : kSliderGrey77;
    OktRGBForeColor(&frame);
    OktFrameRect(&s.frame);
}

void slider_draw_track(const DialogSlider& s, int16_t position)
{
    const OktRect inner{int16_t(s.track.top + 1), s.track.left, int16_t(s.track.bottom - 1), s.track.right};
    if (s.has_picture) {
        OktDrawPicture(OktGetPicture(s.picture_id), &inner);
        return;
    }
    OktRect filled = inner;
    filled.right = int16_t(inner.left + position);
    OktRect rest = inner;
    rest.left = filled.right;
    if (s.mono) {
        OktRGBForeColor(&kSliderBlack);
        OktRGBBackColor(&kSliderWhite);
        OktFillRect(&filled, &kOktGrayPat);
        slider_fill(rest, kSliderWhite);
        return;
    }
    slider_fill(filled, s.disabled ? kSliderGreyAA : kSliderHighlight);
    slider_fill(rest, s.disabled ? kSliderGreyE0 : kSliderTrack);
}

// A triangle pointing out of the box, built from columns one pixel shorter
// at each end per step towards the tip.
void slider_draw_arrow(const OktRect& box, bool points_left, bool disabled)
{
    const OktRGBColor& color = disabled ? kSliderGrey77 : kSliderBlack;
    slider_fill(box, kSliderGreyDD);
    const int mid_v = (box.top + box.bottom) / 2;
    const int mid_h = (box.left + box.right) / 2;
    constexpr int kSteps = 4;
    for (int i = 0; i < kSteps; ++i) {
        const int h = points_left ? mid_h - 2 + i : mid_h + 1 - i;
        const OktRect column{int16_t(mid_v - i), int16_t(h), int16_t(mid_v + i + 1), int16_t(h + 1)};
        slider_fill(column, color);
    }
}

void slider_draw_thumb(const DialogSlider& s)
{
    const int centre = s.thumb.left + 3;
    for (int row = 0; row < kSliderThumbRows; ++row) {
        const int v = s.thumb.top + row;
        const int half = row < 3 ? row : 3;
        slider_line(centre - half, v, centre + half, v, row == 0 ? kSliderThumbEdge : kSliderThumbFace);
        if (row > 0) {
            slider_line(centre - half, v, centre - half, v, row < 3 ? kSliderThumbLight : kSliderThumbShade);
            slider_line(centre + half, v, centre + half, v, kSliderThumbEdge);
        }
    }
    slider_line(centre - 3, s.thumb.bottom - 1, centre + 3, s.thumb.bottom - 1, kSliderThumbEdge);
}

void slider_draw_label(const DialogSlider& s)
{
    const int16_t width = OktStringWidth(s.label);
    const OktRect box{int16_t(s.frame.top - 3), int16_t(s.frame.left - 5 - width),
                      int16_t(s.frame.bottom + 3), int16_t(s.frame.left - 5)};
    // A host that draws the texts (a palette) keeps its own background
    // under them; a dialog's label box is erased first.
    if (s.text_draw) {
        s.text_draw(s.text_draw_data, s.label, box, s.disabled ? &kSliderGreyText : nullptr);
        return;
    }
    OktEraseRect(&box);
    const OktRGBColor& color = s.disabled ? kSliderGrey77 : kSliderBlack;
    OktRGBForeColor(&color);
    OktMoveTo(box.left, s.frame.bottom);
    OktDrawString(s.label);
}

// Runs `draw` in the slider's window with its port, pen and colours put
// back afterwards.
template <class Draw> void in_slider_port(const DialogSlider& s, const OktRect* clip, Draw draw)
{
    if (!s.window)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(s.window);
    OktRGBColor fore;
    OktRGBColor back;
    OktGetForeColor(&fore);
    OktGetBackColor(&back);
    OktRegion* saved_clip = OktNewRgn();
    if (clip && saved_clip) {
        OktGetClip(saved_clip);
        OktClipRect(clip);
    }
    draw();
    if (clip && saved_clip)
        OktSetClip(saved_clip);
    OktDisposeRgn(saved_clip);
    OktPenNormal();
    OktRGBForeColor(&fore);
    OktRGBBackColor(&back);
    OktSetPort(saved);
}

void slider_draw_body(const DialogSlider& s, int16_t position)
{
    // The thumb reaches two rows below the frame, inside the well: those
    // rows are cleared so that a moved or hidden thumb leaves nothing behind.
    const OktRect below{s.frame.bottom, s.frame.left, int16_t(s.frame.bottom + 2), s.frame.right};
    OktEraseRect(&below);
    slider_draw_well(s);
    slider_draw_track(s, position);
    slider_draw_arrow(slider_left_arrow_box(s), true, s.disabled != 0);
    slider_draw_arrow(slider_right_arrow_box(s), false, s.disabled != 0);
    if (!s.disabled)
        slider_draw_thumb(s);
}

} // namespace

OktRect slider_value_box(const DialogSlider& s)
{
    int width = s.text_draw ? 30 : s.value_chars * g_slider_digit_width + 5;
    // Signs and units are wider than a digit: the box also covers the whole
    // of the text last drawn, which starts 2 pixels into it, so that erasing
    // it leaves nothing of that text behind.
    if (!s.text_draw && s.value_width + 2 > width)
        width = s.value_width + 2;
    return OktRect{int16_t(s.frame.top - 3), int16_t(s.frame.right + 5), int16_t(s.frame.bottom + 3),
                   int16_t(s.frame.right + 5 + width)};
}

void slider_draw_value(DialogSlider* slider)
{
    DialogSlider& s = *slider;
    if (!s.show_value || s.disabled || !s.formatter)
        return;
    uint8_t text[256] = {};
    s.formatter(*s.variable, text, true);
    in_slider_port(s, nullptr, [&] {
        const OktRect box = slider_value_box(s);
        if (s.text_draw) {
            s.text_draw(s.text_draw_data, text, box, nullptr);
        } else {
            OktEraseRect(&box);
            OktRGBForeColor(&kSliderBlack);
            OktMoveTo(int16_t(s.frame.right + 7), s.frame.bottom);
            OktDrawString(text);
            s.value_width = OktStringWidth(text);
        }
    });
    s.last_drawn = *s.variable;
    s.value_chars = text[0] == 1 ? 2 : text[0];
}

void slider_draw(DialogSlider* slider, const OktRect* clip, int16_t position)
{
    const DialogSlider& s = *slider;
    in_slider_port(s, clip, [&] {
        slider_draw_body(s, position);
        if (s.has_label)
            slider_draw_label(s);
    });
    slider_draw_value(slider);
}

void slider_redraw_thumb(DialogSlider* slider)
{
    const DialogSlider& s = *slider;
    in_slider_port(s, nullptr, [&] { slider_draw_body(s, s.position); });
    if (*s.variable != s.last_drawn)
        slider_draw_value(slider);
}

void slider_invalidate(DialogSlider* slider)
{
    const DialogSlider& s = *slider;
    in_slider_port(s, nullptr, [&] {
        const OktRect well{int16_t(s.frame.top - 3), int16_t(s.frame.left - 3), int16_t(s.frame.bottom + 3),
                           int16_t(s.frame.right + 3)};
        OktInvalRect(&well);
        const OktRect value = slider_value_box(s);
        OktInvalRect(&value);
    });
}

void slider_invalidate_between(DialogSlider* slider, int16_t from, int16_t to)
{
    const DialogSlider& s = *slider;
    const int16_t low = from < to ? from : to;
    const int16_t high = from < to ? to : from;
    in_slider_port(s, nullptr, [&] {
        const OktRect between{s.track.top, int16_t(s.track.left + low - 4), int16_t(s.track.bottom + 2),
                              int16_t(s.track.left + high + 4)};
        OktInvalRect(&between);
    });
}
