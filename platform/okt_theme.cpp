/*
 * Paints control parts such as push buttons, check boxes, radio buttons, edit fields and size
 * boxes into the current port, using plain fills, frames, ovals and lines. A state number is first
 * turned into a ThemeLook, and the class and part numbers then choose the routine that draws it.
 * Shapes are laid over one another from the outside in, so the order of the calls decides which
 * pixels stay. The drawing routines change the port's foreground colour and pen freely; a
 * ThemeStateScope held around them puts the caller's settings back.
 */
#include "platform/okt_theme.h"

#include <algorithm>

#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_theme_internal.h"

namespace {

// Works on its own copy of r. A negative d grows the rectangle, which the generic well uses to
// draw outside its content.
OktRect inset(OktRect r, int16_t d)
{
    OktInsetRect(&r, d, d);
    return r;
}

// Edges one pixel wide inside r: the top and left lit, then the bottom and
// right shaded over them, so the two odd corners take the shade.
void bevel_edges(const OktRect& r, uint32_t lit, uint32_t shaded)
{
    theme_fill({r.top, r.left, int16_t(r.top + 1), r.right}, lit);
    theme_fill({r.top, r.left, r.bottom, int16_t(r.left + 1)}, lit);
    theme_fill({int16_t(r.bottom - 1), r.left, r.bottom, r.right}, shaded);
    theme_fill({r.top, int16_t(r.right - 1), r.bottom, r.right}, shaded);
}

// Pressed outranks hot and hot outranks on, so a part that is both on and hot takes the hot face;
// only its sunken bevel still shows that it is on.
uint32_t face_color(ThemeLook look)
{
    if (look.pressed)
        return kOktThemeFacePressed;
    if (look.hot)
        return kOktThemeFaceHot;
    return look.on ? kOktThemeFaceOn : kOktThemeFace;
}

// A framed face: raised, or sunken when pressed or on; flat when disabled.
void draw_button_face(const OktRect& r, ThemeLook look)
{
    theme_frame(r, look.disabled ? kOktThemeDisabledFrame : kOktThemeFrame);
    // The frame takes the outermost pixel, so the face and its bevel start one pixel in and leave
    // it standing.
    const OktRect inner = inset(r, 1);
    if (look.disabled) {
        theme_fill(inner, kOktThemeFace);
        return;
    }
    theme_fill(inner, face_color(look));
    if (look.pressed || look.on)
        bevel_edges(inner, kOktThemeShadow, kOktThemeLight);
    else
        bevel_edges(inner, kOktThemeLight, kOktThemeShadow);
}

// Tool-bar faces lie flat until the mouse is over them or they are on.
void draw_tool_bar_face(const OktRect& r, ThemeLook look)
{
    // Disabled is tested first, so a disabled tool is flat and frameless even when it is on.
    if (look.disabled || !(look.hot || look.pressed || look.on)) {
        theme_fill(r, kOktThemeFace);
        return;
    }
    draw_button_face(r, look);
}

uint32_t mark_color(ThemeLook look)
{
    return look.disabled ? kOktThemeDisabledMark : kOktThemeMark;
}

uint32_t box_inside_color(ThemeLook look)
{
    if (look.disabled)
        return kOktThemeFace;
    return look.pressed ? kOktThemeFacePressed : kOktThemeLight;
}

void draw_check_box(const OktRect& r, ThemeLook look)
{
    theme_frame(r, look.disabled ? kOktThemeDisabledFrame : kOktThemeFrame);
    theme_fill(inset(r, 1), box_inside_color(look));
    if (!look.on)
        return;
    // A cross drawn with a 2 x 2 pen, 3 pixels in from the box's edges.
    const OktRGBColor c = theme_rgb(mark_color(look));
    // The pen hangs right of and below its position, hence 3 on the near sides and 5 on the far
    // ones. In a box 13 wide with left 0, the pen runs from 3 to 8 and marks columns 3 to 9,
    // leaving three clear on each side.
    OktRGBForeColor(&c);
    OktPenSize(2, 2);
    OktMoveTo(int16_t(r.left + 3), int16_t(r.top + 3));
    OktLineTo(int16_t(r.right - 5), int16_t(r.bottom - 5));
    OktMoveTo(int16_t(r.left + 3), int16_t(r.bottom - 5));
    OktLineTo(int16_t(r.right - 5), int16_t(r.top + 3));
    OktPenSize(1, 1);
}

void paint_oval(const OktRect& r, uint32_t color)
{
    const OktRGBColor c = theme_rgb(color);
    OktRGBForeColor(&c);
    OktPaintOval(&r);
}

// Discs painted one over another: the first shows only as a one-pixel ring once the second covers
// its middle. The mark sits 4 pixels in, so a 12-pixel button gets a 4-pixel dot.
void draw_radio(const OktRect& r, ThemeLook look)
{
    paint_oval(r, look.disabled ? kOktThemeDisabledFrame : kOktThemeFrame);
    paint_oval(inset(r, 1), box_inside_color(look));
    if (look.on)
        paint_oval(inset(r, 4), mark_color(look));
}

void draw_edit_field(const OktRect& r, ThemeLook look)
{
    uint32_t frame = look.hot ? kOktThemeFrame : kOktThemeShadow;
    if (look.disabled)
        frame = kOktThemeDisabledFrame;
    theme_frame(r, frame);
    theme_fill(inset(r, 1), look.disabled ? kOktThemeFace : kOktThemeLight);
}

void draw_drop_down(const OktRect& r, ThemeLook look)
{
    // The on flag is dropped, so only a press sinks the face.
    draw_button_face(r, ThemeLook{look.hot, look.pressed, false, look.disabled});
    theme_draw_arrow(inset(r, 1), ThemeArrow::Down, look.disabled);
}

// Three pairs of diagonal grip lines in the bottom-right corner, each pair a
// shaded line with a lit one beside it, as far as the box holds them.
void draw_size_box(const OktRect& r)
{
    theme_fill(r, kOktThemeFace);
    const int32_t side = std::min(r.right - r.left, r.bottom - r.top);
    // A pair is added every 4 pixels: a side of 15 gives d = 4, 8 and 12, and a larger box gets
    // more. The test keeps the shaded line's ends at least one pixel inside the far edges.
    for (int16_t d = 4; d + 1 <= side; d = int16_t(d + 4)) {
        const OktRGBColor shade = theme_rgb(kOktThemeShadow), light = theme_rgb(kOktThemeLight);
        OktRGBForeColor(&shade);
        OktMoveTo(int16_t(r.right - d), int16_t(r.bottom - 1));
        OktLineTo(int16_t(r.right - 1), int16_t(r.bottom - d));
        // The lit line reaches one pixel further than the shaded one, so it needs its own test:
        // with a side of 13, the pair at d = 12 gets its shaded line only.
        if (d + 2 > side)
            break;
        OktRGBForeColor(&light);
        OktMoveTo(int16_t(r.right - d - 1), int16_t(r.bottom - 1));
        OktLineTo(int16_t(r.right - 1), int16_t(r.bottom - d - 1));
    }
}

// The look a theme state names; false for a number outside 1..7.
bool look_of_state(int16_t state, ThemeLook* look)
{
    switch (state) {
    case kOktThemeNormal:
        *look = {};
        return true;
    case kOktThemeHot:
        *look = ThemeLook{.hot = true};
        return true;
    case kOktThemePressed:
        *look = ThemeLook{.pressed = true};
        return true;
    case kOktThemeDisabled:
        *look = ThemeLook{.disabled = true};
        return true;
    case kOktThemeOn:
        *look = ThemeLook{.on = true};
        return true;
    case kOktThemeOnHot:
        *look = ThemeLook{.hot = true, .on = true};
        return true;
    case kOktThemeOnPressed:
        *look = ThemeLook{.pressed = true, .on = true};
        return true;
    default:
        // *look is left unwritten here, so a caller must test the result before using it.
        return false;
    }
}

} // namespace

OktRGBColor theme_rgb(uint32_t c)
{
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF, so full intensity stays full. Bits above the low 24 are
    // ignored.
    return OktRGBColor{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257),
                       uint16_t((c & 0xFF) * 257)};
}

void theme_fill(const OktRect& r, uint32_t color)
{
    const OktRGBColor c = theme_rgb(color);
    OktRGBForeColor(&c);
    OktPaintRect(&r);
}

void theme_frame(const OktRect& r, uint32_t color)
{
    const OktRGBColor c = theme_rgb(color);
    OktRGBForeColor(&c);
    OktFrameRect(&r);
}

// Builds the triangle from one-pixel strips. A 16 x 16 box pointing down gives 4 rows starting 6
// below the top, with half 3, 2, 1, 0 and so widths 7, 5, 3, 1. It opens no state scope, so the
// foreground colour stays changed for the caller.
void theme_draw_arrow(const OktRect& box, ThemeArrow direction, bool disabled)
{
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    // The lower limit of 1 leaves a single-pixel mark in boxes whose shorter side is under 10.
    const int32_t rows = std::max<int32_t>(1, (std::min(w, h) - 4) / 3); // the triangle's height
    const bool vertical = direction == ThemeArrow::Up || direction == ThemeArrow::Down;
    // The tip's column (or row) and where the triangle starts across the other axis.
    const int32_t centre = vertical ? box.left + (w - 1) / 2 : box.top + (h - 1) / 2;
    const int32_t start = vertical ? box.top + (h - rows) / 2 : box.left + (w - rows) / 2;
    const uint32_t color = disabled ? kOktThemeDisabledMark : kOktThemeMark;
    for (int32_t k = 0; k < rows; ++k) {
        const bool tipFirst = direction == ThemeArrow::Up || direction == ThemeArrow::Left;
        const int32_t half = tipFirst ? k : rows - 1 - k;
        const int32_t at = start + k;
        if (vertical)
            theme_fill({int16_t(at), int16_t(centre - half), int16_t(at + 1), int16_t(centre + half + 1)},
                       color);
        else
            theme_fill({int16_t(centre - half), int16_t(at), int16_t(centre + half + 1), int16_t(at + 1)},
                       color);
    }
}

bool theme_draw_part(int16_t themeClass, int16_t part, ThemeLook look, const OktRect& r)
{
    // Lives until the return, so the port is restored on the false path too.
    const ThemeStateScope scope;
    if (themeClass == kOktThemeButtonClass && part == kOktThemePushButtonPart)
        draw_button_face(r, look);
    else if (themeClass == kOktThemeButtonClass && part == kOktThemeRadioPart)
        draw_radio(r, look);
    else if (themeClass == kOktThemeButtonClass && part == kOktThemeCheckBoxPart)
        draw_check_box(r, look);
    else if (themeClass == kOktThemeToolBarClass && part == kOktThemeToolBarButtonPart)
        draw_tool_bar_face(r, look);
    else if (themeClass == kOktThemeScrollBarClass && part == kOktThemeSizeBoxPart)
        draw_size_box(r);
    else if (themeClass == kOktThemeComboBoxClass && part == kOktThemeDropDownPart)
        draw_drop_down(r, look);
    else if (themeClass == kOktThemeEditClass && part == kOktThemeEditFieldPart)
        draw_edit_field(r, look);
    else
        return false;
    return true;
}

ThemeStateScope::ThemeStateScope()
{
    // Saving has to come before OktPenNormal, or the caller's pen would be lost.
    OktGetThemeDrawingState(&saved_);
    OktPenNormal();
}

ThemeStateScope::~ThemeStateScope()
{
    // The state goes to whichever port is current now, so code inside the scope must leave the
    // same port current as at the start.
    OktSetThemeDrawingState(&saved_);
}

bool OktIsThemeActive()
{
    // The drawing calls here don't consult this answer; they paint the same either way.
    return false;
}

void OktDrawThemePart(int16_t themeClass, int16_t part, int16_t state, const OktRect* rect)
{
    ThemeLook look;
    // An unknown state draws nothing, and an unknown class or part is ignored as well, since the
    // result is dropped.
    if (look_of_state(state, &look))
        theme_draw_part(themeClass, part, look, *rect);
}

void OktDrawThemeGenericWell(const OktRect* rect, int16_t state, bool fill)
{
    const ThemeStateScope scope;
    const bool hot = state == kOktThemeHot || state == kOktThemeOnHot;
    const bool disabled = state == kOktThemeDisabled;
    // The border lies wholly outside rect: with a left edge of 10, the rings are at columns 8 and
    // 9. Callers must leave two pixels free around the content.
    const OktRect outer = inset(*rect, -2), inner = inset(*rect, -1);
    if (disabled) {
        theme_frame(outer, kOktThemeDisabledFrame);
        theme_frame(inner, kOktThemeDisabledFrame);
    } else {
        if (hot)
            theme_frame(outer, kOktThemeHotRing);
        else
            bevel_edges(outer, kOktThemeShadow, kOktThemeLight);
        // The inner ring is the same hot or not; heat replaces only the outer bevel.
        bevel_edges(inner, kOktThemeFrame, kOktThemeFace);
    }
    if (fill)
        theme_fill(*rect, kOktThemeLight);
}

// The fields copied here and those written back by OktSetThemeDrawingState must match; one added
// to only one side would not survive a scope. Clip and font are not part of the state.
void OktGetThemeDrawingState(OktThemeDrawingState* state)
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    state->pnLoc = port->pnLoc;
    state->pnSize = port->pnSize;
    state->pnMode = port->pnMode;
    state->pnPat = port->pnPat;
    state->fillPat = port->fillPat;
    state->bkPat = port->bkPat;
    state->foreColor = port->rgbFgColor;
    state->backColor = port->rgbBkColor;
}

void OktSetThemeDrawingState(const OktThemeDrawingState* state)
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    port->pnLoc = state->pnLoc;
    port->pnSize = state->pnSize;
    port->pnMode = state->pnMode;
    port->pnPat = state->pnPat;
    port->fillPat = state->fillPat;
    port->bkPat = state->bkPat;
    port->rgbFgColor = state->foreColor;
    port->rgbBkColor = state->backColor;
}

void OktCloseThemeData() {}
