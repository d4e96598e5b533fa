// Scroll bars: an arrow box at each end, the track between them and a square
// thumb whose place along the track stands for the value.
//
// The bar is vertical when it is taller than wide. The arrow boxes are as
// long as the bar is thick (each at most half the bar); the thumb is square,
// so it travels the track's length less its own. A bar whose maximum does not
// exceed its minimum, or that is inactive, shows no thumb and has no parts.
#include <algorithm>

#include "platform/okt_controls_internal.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_theme_internal.h"

namespace {

struct ScrollGeometry {
    bool vertical = false;
    OktRect up{}, down{}, track{};
    int32_t thumbLength = 0;
    int32_t travel = -1; // pixels the thumb can move; below 0 when it does not fit
};

ScrollGeometry geometry_of(const OktControl& c)
{
    const OktRect& b = c.bounds;
    ScrollGeometry g;
    g.vertical = b.bottom - b.top > b.right - b.left;
    const int32_t length = g.vertical ? b.bottom - b.top : b.right - b.left;
    const int32_t thickness = g.vertical ? b.right - b.left : b.bottom - b.top;
    const int16_t arrow = int16_t(std::min(thickness, length / 2));
    if (g.vertical) {
        g.up = {b.top, b.left, int16_t(b.top + arrow), b.right};
        g.down = {int16_t(b.bottom - arrow), b.left, b.bottom, b.right};
        g.track = {int16_t(b.top + arrow), b.left, int16_t(b.bottom - arrow), b.right};
    } else {
        g.up = {b.top, b.left, b.bottom, int16_t(b.left + arrow)};
        g.down = {b.top, int16_t(b.right - arrow), b.bottom, b.right};
        g.track = {b.top, int16_t(b.left + arrow), b.bottom, int16_t(b.right - arrow)};
    }
    g.thumbLength = thickness;
    g.travel = length - 2 * arrow - thickness;
    return g;
}

bool has_thumb(const OktControl& c, const ScrollGeometry& g)
{
    return c.maximum > c.minimum && g.travel >= 0 && !control_inactive(c);
}

// The thumb's place for the value, to the nearest pixel.
int32_t thumb_position(const OktControl& c, const ScrollGeometry& g)
{
    const int64_t range = int64_t(c.maximum) - c.minimum;
    return int32_t((2 * int64_t(g.travel) * (c.value - c.minimum) + range) / (2 * range));
}

// The value for a thumb place, to the nearest step.
int16_t value_at(const OktControl& c, const ScrollGeometry& g, int32_t position)
{
    if (g.travel == 0)
        return c.value;
    const int64_t range = int64_t(c.maximum) - c.minimum;
    return int16_t(c.minimum + (2 * position * range + g.travel) / (2 * int64_t(g.travel)));
}

OktRect thumb_rect(const OktControl& c, const ScrollGeometry& g, int32_t position)
{
    const OktRect& b = c.bounds;
    if (g.vertical) {
        const int16_t top = int16_t(g.track.top + position);
        return {top, b.left, int16_t(top + g.thumbLength), b.right};
    }
    const int16_t left = int16_t(g.track.left + position);
    return {b.top, left, b.bottom, int16_t(left + g.thumbLength)};
}

// The track's inside between an arrow and the thumb, on the side of `part`.
OktRect page_rect(const OktControl& c, const ScrollGeometry& g, const OktRect& thumb, int16_t part)
{
    OktRect r = g.track;
    if (g.vertical) {
        r.left = int16_t(c.bounds.left + 1);
        r.right = int16_t(c.bounds.right - 1);
        if (part == kOktInPageUp)
            r.bottom = thumb.top;
        else
            r.top = thumb.bottom;
    } else {
        r.top = int16_t(c.bounds.top + 1);
        r.bottom = int16_t(c.bounds.bottom - 1);
        if (part == kOktInPageUp)
            r.right = thumb.left;
        else
            r.left = thumb.right;
    }
    return r;
}

int16_t along(const ScrollGeometry& g, OktPoint pt)
{
    return g.vertical ? pt.v : pt.h;
}

} // namespace

void draw_scroll_bar(const OktControl& c, int16_t thumbPosition)
{
    const ScrollGeometry g = geometry_of(c);
    const bool thumb = has_thumb(c, g);
    const bool dim = control_inactive(c) || c.maximum <= c.minimum;
    theme_fill(c.bounds, kOktThemeTrack);
    theme_frame(c.bounds, dim ? kOktThemeDisabledFrame : kOktThemeFrame);
    const OktRect thumbBox =
        thumb ? thumb_rect(c, g, thumbPosition == kThumbFromValue ? thumb_position(c, g) : thumbPosition)
              : OktRect{};
    if (thumb && (c.hilite == kOktInPageUp || c.hilite == kOktInPageDown))
        theme_fill(page_rect(c, g, thumbBox, c.hilite), kOktThemeTrackPressed);
    const struct {
        const OktRect& box;
        int16_t part;
        ThemeArrow arrow;
    } arrows[] = {{g.up, kOktInUpButton, g.vertical ? ThemeArrow::Up : ThemeArrow::Left},
                  {g.down, kOktInDownButton, g.vertical ? ThemeArrow::Down : ThemeArrow::Right}};
    for (const auto& a : arrows) {
        theme_draw_part(kOktThemeButtonClass, kOktThemePushButtonPart,
                        ThemeLook{.pressed = c.hilite == a.part, .disabled = dim}, a.box);
        OktRect inside = a.box;
        OktInsetRect(&inside, 1, 1);
        theme_draw_arrow(inside, a.arrow, dim);
    }
    if (thumb)
        theme_draw_part(kOktThemeButtonClass, kOktThemePushButtonPart,
                        ThemeLook{.pressed = c.hilite == kOktInThumb}, thumbBox);
}

int16_t test_scroll_bar(const OktControl& c, OktPoint pt)
{
    if (c.maximum <= c.minimum)
        return kOktNoPart;
    const ScrollGeometry g = geometry_of(c);
    if (OktPtInRect(pt, &g.up))
        return kOktInUpButton;
    if (OktPtInRect(pt, &g.down))
        return kOktInDownButton;
    if (!has_thumb(c, g) || !OktPtInRect(pt, &g.track))
        return kOktNoPart;
    const OktRect thumb = thumb_rect(c, g, thumb_position(c, g));
    if (OktPtInRect(pt, &thumb))
        return kOktInThumb;
    return along(g, pt) < along(g, OktPoint{thumb.top, thumb.left}) ? kOktInPageUp : kOktInPageDown;
}

int16_t track_thumb(OktControl* c, OktPoint start)
{
    const ScrollGeometry g = geometry_of(*c);
    const int32_t from = thumb_position(*c, g);
    int32_t position = from;
    c->hilite = uint8_t(kOktInThumb);
    const auto draw = [c, &position] {
        const ControlDrawScope scope(*c);
        draw_scroll_bar(*c, int16_t(position));
    };
    draw();
    for (;;) {
        const bool down = OktStillDown();
        OktPoint pt;
        OktGetMouse(&pt);
        const int32_t moved = std::clamp<int32_t>(from + along(g, pt) - along(g, start), 0, g.travel);
        if (moved != position) {
            position = moved;
            draw();
        }
        if (!down)
            break;
    }
    c->hilite = kOktControlActive;
    c->value = std::clamp(value_at(*c, g, position), c->minimum, c->maximum);
    redraw_control(*c);
    return kOktInThumb;
}
