// platform/okt_theme_internal.h: the theme's drawing as the layer's controls
// use it: any mix of looks (a control shows a dimmed check box checked,
// which no theme state names), arrows, and plain fills in the theme colours.
#pragma once
#include <cstdint>

#include "platform/okt_theme.h"
#include "platform/okt_types.h"

struct ThemeLook {
    bool hot = false;
    bool pressed = false;
    bool on = false;
    bool disabled = false;
};

// Draws like OktDrawThemePart; false, drawing nothing, for a class and part
// the theme does not have.
bool theme_draw_part(int16_t themeClass, int16_t part, ThemeLook look, const OktRect& r);

enum class ThemeArrow : uint8_t { Up, Down, Left, Right };
// A solid triangle centred in `box`, pointing `direction`.
void theme_draw_arrow(const OktRect& box, ThemeArrow direction, bool disabled);

// A theme colour (0x00RRGGBB) widened to 16-bit channels.
OktRGBColor theme_rgb(uint32_t color);
// Paints `r` in one theme colour.
void theme_fill(const OktRect& r, uint32_t color);
// A one-pixel frame inside `r`.
void theme_frame(const OktRect& r, uint32_t color);

// Keeps the current port's pen, colours and patterns from the construction
// to the destruction, and starts with a normal pen.
class ThemeStateScope {
  public:
    ThemeStateScope();
    ~ThemeStateScope();
    ThemeStateScope(const ThemeStateScope&) = delete;
    ThemeStateScope& operator=(const ThemeStateScope&) = delete;

  private:
    OktThemeDrawingState saved_;
};
