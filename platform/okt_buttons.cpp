// Push buttons, bevel buttons, check boxes, radio buttons and separators:
// the theme's faces with the title, icon or line each adds.
#include <algorithm>

#include "platform/okt_colors.h"
#include "platform/okt_controls_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme_internal.h"

namespace {

// Check boxes and radio buttons: a 13-pixel box at the left, the title 4
// pixels right of it.
constexpr int16_t kBoxSide = 13;
constexpr int16_t kBoxTitleGap = 4;
// Push-button titles keep this far from the button's sides.
constexpr int16_t kButtonTitleInset = 4;

// 'ICON': 32 rows of 32 one-bit pixels, 4 bytes a row, the leftmost pixel in
// the high bit.
constexpr int16_t kIconSide = 32;
constexpr int32_t kIconSize = kIconSide * kIconSide / 8;

bool pressed(const OktControl& c)
{
    return c.hilite != kOktControlActive && !control_inactive(c);
}

// The 'ICON' centred in `r`, its set pixels in the mark colour and the rest
// left as they are (the bits "cleared" to a background of that colour);
// false when there is no such icon (or it is too short to be one).
bool draw_icon(const OktControl& c, int16_t id, bool disabled)
{
    const OktHandle h = OktGetResource(OktFourCC("ICON"), id);
    if (!h)
        return false;
    if (!*h)
        OktLoadResource(h);
    if (!*h || OktGetHandleSize(h) < kIconSize)
        return false;
    OktPixMap bits; // no pixel-map flag: a one-bit bitmap
    bits.baseAddr = *h;
    bits.rowBytes = kIconSide / 8;
    bits.bounds = OktRect{0, 0, kIconSide, kIconSide};
    bits.pixelSize = 1;
    bits.cmpCount = 1;
    bits.cmpSize = 1;
    const OktRect& r = c.bounds;
    const int16_t top = int16_t(r.top + (r.bottom - r.top - kIconSide) / 2);
    const int16_t left = int16_t(r.left + (r.right - r.left - kIconSide) / 2);
    const OktRect to{top, left, int16_t(top + kIconSide), int16_t(left + kIconSide)};
    const OktRGBColor ink = theme_rgb(disabled ? kOktThemeDisabledMark : kOktThemeMark);
    OktRGBBackColor(&ink);
    OktCopyBits(&bits, OktGetPortPixMap(c.owner), &bits.bounds, &to, kOktSrcBic, nullptr);
    return true;
}

void draw_face_button(const OktControl& c, bool bevel)
{
    const bool dim = control_inactive(c);
    theme_draw_part(kOktThemeButtonClass, kOktThemePushButtonPart,
                    ThemeLook{.pressed = pressed(c), .disabled = dim}, c.bounds);
    if (bevel && draw_icon(c, c.maximum, dim))
        return;
    OktRect text = c.bounds;
    OktInsetRect(&text, kButtonTitleInset, 0);
    draw_control_text(c.title, text, TextAlign::Centre, dim);
}

void draw_box_button(const OktControl& c, int16_t themePart)
{
    OktEraseRect(&c.bounds);
    const int16_t top = int16_t(c.bounds.top + (c.bounds.bottom - c.bounds.top - kBoxSide) / 2);
    const OktRect box{top, c.bounds.left, int16_t(top + kBoxSide), int16_t(c.bounds.left + kBoxSide)};
    const bool dim = control_inactive(c);
    theme_draw_part(kOktThemeButtonClass, themePart,
                    ThemeLook{.pressed = pressed(c), .on = c.value != 0, .disabled = dim}, box);
    const OktRect text{c.bounds.top, int16_t(box.right + kBoxTitleGap), c.bounds.bottom, c.bounds.right};
    draw_control_text(c.title, text, TextAlign::Left, dim);
}

} // namespace

void draw_push_button(const OktControl& c)
{
    draw_face_button(c, false);
}

// The icon when the 'ICON' named by the maximum exists, else the title.
void draw_bevel_button(const OktControl& c)
{
    draw_face_button(c, true);
}

void draw_check_box(const OktControl& c)
{
    draw_box_button(c, kOktThemeCheckBoxPart);
}

void draw_radio_button(const OktControl& c)
{
    draw_box_button(c, kOktThemeRadioPart);
}

// An etched line through the middle, along the longer side: a shaded line
// with a lit one below it (or right of it).
void draw_separator(const OktControl& c)
{
    const OktRect& b = c.bounds;
    if (b.right - b.left >= b.bottom - b.top) {
        const int16_t mid = int16_t(b.top + std::max(0, (b.bottom - b.top - 2) / 2));
        theme_fill({mid, b.left, int16_t(mid + 1), b.right}, kOktThemeShadow);
        theme_fill({int16_t(mid + 1), b.left, int16_t(mid + 2), b.right}, kOktThemeLight);
    } else {
        const int16_t mid = int16_t(b.left + std::max(0, (b.right - b.left - 2) / 2));
        theme_fill({b.top, mid, b.bottom, int16_t(mid + 1)}, kOktThemeShadow);
        theme_fill({b.top, int16_t(mid + 1), b.bottom, int16_t(mid + 2)}, kOktThemeLight);
    }
}
