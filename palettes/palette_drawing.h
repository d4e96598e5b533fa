// palettes/palette_drawing.h: the drawing services the palette objects and
// the brush-creator windows share.
//
// The background pattern behind the objects, text in the interface font
// drawn straight into 32-bit off-screen pictures, measuring and shortening
// it, the score-card triangle, a rectangle fill into an off-screen picture,
// the XOR outline of a palette window and the hook that lets palette
// windows snap while dragged. Text positions and sizes are 16.16 (a size is
// points, which are pixels per em). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "toolkit/fixed_point.h"

class CFont;
struct OktPort;
struct PixelMapView;

// The interface font the palette start-up loads; null until then (every
// text operation then draws nothing and measures 0).
extern CFont* g_interface_font;
// The background pattern the palette start-up loads: a pixel map (raster/
// pixmap.h) of 32-bit pixels when the kind is 0, else of one grey byte a
// pixel (the 8-bit map layout); null before the start-up.
extern OktHandle g_palette_pattern;
extern uint8_t g_palette_pattern_kind;
// Subtracted from the vertical phase of every pattern fill (the brush-creator
// windows set it while they draw).
extern int16_t g_pattern_vertical_offset;
// From the window's left and top edges to the mouse at the first hook call
// of a window drag; (-1, -1) while no drag is under way.
extern int32_t g_palette_drag_offset_h;
extern int32_t g_palette_drag_offset_v;

// Coverage factors of the palette texts.
constexpr int32_t kPlainTextCoverage = 0x10000;
constexpr int32_t kBoxTextCoverage = 0x13000;
constexpr int32_t kMenuTextCoverage = 0x15000;
constexpr int32_t kPaletteTextSize = 10 * kFixedOne;

// Fills the 32-bit map with the background pattern, the map's top-left
// pixel taking the tile pixel at row (v - vertical offset) and column h,
// wrapped into the tile; the top byte of each pixel stays. Nothing without a
// pattern or for a tile 0 wide or high.
void draw_palette_pattern(PixelMapHandle map, int32_t v, int32_t h);
// The same from a given tile (the pattern's form) into a 32-bit view.
void fill_pattern_tiled(PixelMapView& view, PixelMapHandle tile, bool grey, int32_t v, int32_t h);

// The advance of the counted text in `font` at `size`, kerned, 16.16; 0
// without a font.
int32_t measure_palette_text(CFont* font, const uint8_t* text, int32_t size);
// The counted text's width in the interface font at 10 points, rounded.
int16_t palette_text_width(const uint8_t* text);
// Cuts the counted text (of up to 255 bytes, changed in place) at the end
// with an ellipsis so that it fits `width`, keeping at least one character;
// false, the text unchanged, when it already fits.
bool shorten_palette_text(uint8_t* text, int16_t width);
// Draws one line of the NUL-terminated text into the 32-bit view, the pen's
// baseline left end at `pen`, which it advances. Tabs go to the next stop
// of 2.5 x size from the start; line ends are skipped.
void draw_palette_text(PixelMapView& view, CFont* font, const char* text, int32_t size, FixedPoint* pen,
                       uint32_t color, int32_t coverage_factor, int16_t mode, bool vertical);
// True when draw_palette_text draws from the font's cached glyph images.
bool palette_text_fast_path(int32_t size, const FixedPoint& pen, bool vertical);
// The counted text in the interface font at 10 points, coverage 0x13000,
// baseline left end at (x, y) in the coordinates of `map_rect`, where the
// map stands.
void draw_text_in_box(PixelMapHandle map, const OktRect& map_rect, const uint8_t* text, int16_t x, int16_t y,
                      uint32_t color);
// Fills the part of `rect` inside `map_rect` (both in the window's
// coordinates) of the map standing at `map_rect` with `color`.
void draw_tab_label(PixelMapHandle map, const OktRect& map_rect, const OktRect& rect, uint32_t color);

// Triangle directions of draw_score_card_entry.
enum : int16_t {
    kScoreCardLeft = 1,
    kScoreCardRight = 2,
    kScoreCardUp = 3,
    kScoreCardDown = 4,
};
// A filled triangle in `rect` pointing that way, in one-pixel lines with the
// current port's pen; nothing for another direction.
void draw_score_card_entry(const OktRect& rect, int16_t direction);
// Frames (top - 13, left - 1, bottom + 2, right + 2) around the content
// rectangle in `port` with a 50% grey XOR pen, then makes `restore_port`
// current when given; framing twice leaves the port as it was.
void xor_window_outline(OktPort* port, OktPort* restore_port, const OktRect& rect);

// Gives palette_drag_hook to the framework as its window-drag hook.
void install_palette_drag_hook();
// Keeps the mouse on the same point of the dragged window and lets the
// palette snapping move the proposed rectangle (global).
void palette_drag_hook(OktRect* proposed, OktPoint mouse, bool ended);
