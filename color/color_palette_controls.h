// color/color_palette_controls.h: the colour palette's own controls: the hue
// ring, the saturation-lightness triangle, the horizontal hue picker, the
// swatches of the two current colours, the flat and variable colour swatches
// and the numeric read-out.
//
// The palette objects find these procedures by their state names
// (script/palette_callbacks.cpp); the geometry is split out as plain
// functions of the control's size so that it can be checked without a
// palette. A drag on the ring, the triangle or the hue picker changes the
// active slot live, without recording, and records one colour token when the
// button is released. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"

class palette_obj;
struct OktEventRecord;

// State ids of the controls drawn and tracked here (besides 4, 126 and 202
// of color_controls.h).
constexpr int kStateColorHueRing = 96;
constexpr int kStateColorTriangle = 99;
constexpr int kStateFlatColor = 172;
constexpr int kStateHorizontalHuePicker = 201;
constexpr int kStateVariableColor = 331;

// The mask byte of a masked picture's pixel outside its shape.
constexpr uint8_t kMaskedTransparent = 0xFF;
// 2 pi in 16.16.
constexpr int32_t kFixedTwoPi = 411776;
// The marker of the ring sits this many pixels inside the ring's half size.
constexpr int16_t kHueRingMarkerInset = 9;
// A primary swatch with fewer rows than this is filled without a frame.
constexpr int16_t kFramedSwatchRows = 20;

// ---- The drag of the primary colour

// While the ring, triangle or hue picker drags the primary slot's colour the
// primary swatch shows the new colour beside the one the drag began with
// (already greyed by the mask-channel rule).
struct ColorDragState {
    uint8_t dragging_primary = 0;
    uint32_t remembered = 0;
};
ColorDragState& color_drag_state();

// ---- Geometry (pure)

// The hue of a point of the ring at (dx, dy) from its centre, x to the right
// and y upward: 0 at the bottom, rising clockwise, 64 at the left, 128 at the
// top, 192 at the right. (0, 0) reads as the angle 0.
uint8_t hue_ring_hue_at(int32_t dx, int32_t dy);
// The centre of the ring's marker for `hue` in a ring control of `bounds`.
OktPoint hue_ring_marker_center(const OktRect& bounds, uint8_t hue);

// The horizontal hue picker runs along its longer side (horizontal when the
// height is smaller than the width).
uint8_t hue_picker_hue_at(const OktRect& bounds, OktPoint mouse);
// The marker's top-left along that side (the other coordinate unchanged) for
// a marker `marker_size` long.
int16_t hue_picker_marker_position(const OktRect& bounds, uint8_t hue, int16_t marker_size);

// The triangle of `rows` x `cols` pixels: white at the top-left corner, black
// at the bottom-left, full saturation at the right vertex.
struct TriangleSize {
    int16_t rows = 0;
    int16_t cols = 0;
};
// The last column lit in row y is the row width w(y) (0 at the two left
// corners, cols - 1 in the middle row).
int32_t triangle_row_width(TriangleSize size, int32_t y);
// Saturation and lightness at (x, y) from the picture's top-left, the point
// already taken one pixel inside the frame; points outside the two slanted
// edges are projected onto them.
struct SaturationLightness {
    uint8_t saturation = 0;
    uint8_t lightness = 0;
    friend constexpr bool operator==(SaturationLightness, SaturationLightness) = default;
};
SaturationLightness triangle_pick(TriangleSize size, int32_t x, int32_t y);
// The marker's centre (column, row) from the picture's top-left.
OktPoint triangle_marker(TriangleSize size, SaturationLightness sl);
// Paints the triangle for `hue` into `picture` (its first w(y) + 1 pixels of
// each row; the rest of each row, the transparent outside, is left as it is).
void draw_color_triangle(PixelMapHandle picture, uint8_t hue);

// ---- The numeric read-out

// The three values as the read-out prints them in `mode` (0 HSV percent, 1
// RGB, 2 hexadecimal): four characters in mode 0, three otherwise, each
// ended by a 0.
struct ColorReadoutText {
    char value[3][5] = {};
};
ColorReadoutText color_readout_text(int16_t mode, uint32_t rgb, uint32_t hls);

// ---- Procedures of the palette objects

// Rectangle-program objects: (their content picture, the rectangle to fill,
// the draw pass).
void draw_primary_swatch(PixelMapHandle picture, const OktRect& rect, int16_t pass);    // 126
void draw_secondary_swatch(PixelMapHandle picture, const OktRect& rect, int16_t pass);  // 4
void draw_flat_color_swatch(PixelMapHandle picture, const OktRect& rect, int16_t pass); // 172
void draw_varied_swatch(PixelMapHandle picture, const OktRect& rect, int16_t pass);     // 331
void draw_color_readout(PixelMapHandle picture, const OktRect& rect, int16_t pass);     // 202

// Masked pictures: the click (false when the click missed the shape), the
// marker placement and, for the triangle, its content.
bool hue_ring_click(palette_obj* object, const OktEventRecord& event);
bool color_triangle_click(palette_obj* object, const OktEventRecord& event);
bool hue_picker_click(palette_obj* object, const OktEventRecord& event);
void hue_ring_value(palette_obj* object);
void color_triangle_value(palette_obj* object);
void hue_picker_value(palette_obj* object);
void color_triangle_draw(palette_obj* object);
// Redraws the ring, the triangle and the hue picker (their markers and the
// triangle's hue follow the active slot).
void redraw_color_pickers(bool draw_now);

// ---- Output preview of the swatches

// True when an output-preview plug-in is registered and the front document
// shows its output preview.
bool color_preview_on();
// Runs `count` pixels in place through the output-preview plug-in.
void output_preview_pixels(uint32_t* pixels, int32_t count);
