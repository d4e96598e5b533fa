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
constexpr OktRGBColor kGreyDD{0xDDDD, 0xDDDD, 0xDDDD};
constexpr OktRGBColor kGreyAA{0xAAAA, 0xAAAA, 0xAAAA};
constexpr OktRGBColor kGrey77{0x7777, 0x7777, 0x7777};
constexpr OktRGBColor kGrey55{0x5555, 0x5555, 0x5555};
constexpr OktRGBColor kGreyE0{0xE0E0, 0xE0E0, 0xE0E0};
constexpr OktRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kBlack{0, 0, 0};
constexpr OktRGBColor kThumbShade{0x3A3A, 0x7272, 0x6060};
constexpr OktRGBColor kThumbFace{0x8787, 0xB9B9, 0xE7E7};
constexpr OktRGBColor kThumbLight{0xCCCC, 0xCCCC, 0xFFFF};
constexpr OktRGBColor kThumbEdge{0x3333, 0x3333, 0x6666};
// The system colours the track is filled with: the selection highlight left
// of the thumb, the scroll-bar track right of it.
constexpr OktRGBColor kHighlight{0x0A0A, 0x2424, 0x6A6A};
constexpr OktRGBColor kTrack{0xC0C0, 0xC0C0, 0xC0C0};
// The grey of disabled text.
constexpr OktRGBColor kGreyText{0x8080, 0x8080, 0x8080};

// Rows of the thumb pointer from its top, as (half width, colour): a tip,
// widening into a body with a light left edge and a shaded right edge.
constexpr int kThumbRows = 6;

void line(int h0, int v0, int h1, int v1, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktMoveTo(int16_t(h0), int16_t(v0));
    OktLineTo(int16_t(h1), int16_t(v1));
}

void fill(const OktRect& r, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktPaintRect(&r);
}

OktRect left_arrow_box(const DialogSlider& s)
{
    return OktRect{s.frame.top, s.frame.left, s.frame.bottom, s.track.left};
}

OktRect right_arrow_box(const DialogSlider& s)
{
    return OktRect{s.frame.top, s.track.right, s.frame.bottom, s.frame.right};
}

// The bevelled well three pixels outside the frame.
void draw_well(const DialogSlider& s)
{
    const int left = s.frame.left - 3;
    const int top = s.frame.top - 3;
    const int right = s.frame.right + 2;
    const int bottom = s.frame.bottom + 2;
    const OktRGBColor& dark = s.disabled ? kGrey77 : kGrey55;
    line(left, top, right, top, dark);
    line(left, top, left, bottom, dark);
    line(left + 1, bottom, right, bottom, s.mono ? kBlack : kWhite);
    line(right, top + 1, right, bottom, s.mono ? kBlack : kWhite);
    const OktRGBColor& frame = s.mono ? kBlack : kGrey77;
    OktRGBForeColor(&frame);
    OktFrameRect(&s.frame);
}

void draw_track(const DialogSlider& s, int16_t position)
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
        OktRGBForeColor(&kBlack);
        OktRGBBackColor(&kWhite);
        OktFillRect(&filled, &kOktGrayPat);
        fill(rest, kWhite);
        return;
    }
    fill(filled, s.disabled ? kGreyAA : kHighlight);
    fill(rest, s.disabled ? kGreyE0 : kTrack);
}

// A triangle pointing out of the box, built from columns one pixel shorter
// at each end per step towards the tip.
void draw_arrow(const OktRect& box, bool points_left, bool disabled)
{
    const OktRGBColor& color = disabled ? kGrey77 : kBlack;
    fill(box, kGreyDD);
    const int mid_v = (box.top + box.bottom) / 2;
    const int mid_h = (box.left + box.right) / 2;
    constexpr int kSteps = 4;
    for (int i = 0; i < kSteps; ++i) {
        const int h = points_left ? mid_h - 2 + i : mid_h + 1 - i;
        const OktRect column{int16_t(mid_v - i), int16_t(h), int16_t(mid_v + i + 1), int16_t(h + 1)};
        fill(column, color);
    }
}

void draw_thumb(const DialogSlider& s)
{
    const int centre = s.thumb.left + 3;
    for (int row = 0; row < kThumbRows; ++row) {
        const int v = s.thumb.top + row;
        const int half = row < 3 ? row : 3;
        line(centre - half, v, centre + half, v, row == 0 ? kThumbEdge : kThumbFace);
        if (row > 0) {
            line(centre - half, v, centre - half, v, row < 3 ? kThumbLight : kThumbShade);
            line(centre + half, v, centre + half, v, kThumbEdge);
        }
    }
    line(centre - 3, s.thumb.bottom - 1, centre + 3, s.thumb.bottom - 1, kThumbEdge);
}

void draw_label(const DialogSlider& s)
{
    const int16_t width = OktStringWidth(s.label);
    const OktRect box{int16_t(s.frame.top - 3), int16_t(s.frame.left - 5 - width),
                      int16_t(s.frame.bottom + 3), int16_t(s.frame.left - 5)};
    OktEraseRect(&box);
    if (s.text_draw) {
        s.text_draw(s.text_draw_data, s.label, box, s.disabled ? &kGreyText : nullptr);
        return;
    }
    const OktRGBColor& color = s.disabled ? kGrey77 : kBlack;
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

void draw_body(const DialogSlider& s, int16_t position)
{
    draw_well(s);
    draw_track(s, position);
    draw_arrow(left_arrow_box(s), true, s.disabled != 0);
    draw_arrow(right_arrow_box(s), false, s.disabled != 0);
    if (!s.disabled)
        draw_thumb(s);
}

} // namespace

OktRect slider_value_box(const DialogSlider& s)
{
    const int width = s.text_draw ? 30 : s.value_chars * g_slider_digit_width + 5;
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
            OktRGBForeColor(&kBlack);
            OktMoveTo(int16_t(s.frame.right + 7), s.frame.bottom);
            OktDrawString(text);
        }
    });
    s.last_drawn = *s.variable;
    s.value_chars = text[0] == 1 ? 2 : text[0];
}

void slider_draw(DialogSlider* slider, const OktRect* clip, int16_t position)
{
    const DialogSlider& s = *slider;
    in_slider_port(s, clip, [&] {
        draw_body(s, position);
        if (s.has_label)
            draw_label(s);
    });
    slider_draw_value(slider);
}

void slider_redraw_thumb(DialogSlider* slider)
{
    const DialogSlider& s = *slider;
    in_slider_port(s, nullptr, [&] { draw_body(s, s.position); });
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
