// raster/raster_sampling.h: single pixels and interpolated values out of one
// plane of a picture record.
//
// Every access honours the picture's wrap mode, so that a picture set up as a
// repeating pattern can be sampled anywhere without seams; otherwise it is
// clamped to the picture's edge. Wrap kinds: 1 tile, 2 brick rows (each
// period down shifts the rows by `wrap_offset`: P(x, y + k h) = P(x + k
// offset, y)), 3 brick columns (the mirror image). A picture with `wrap_on`
// and any other kind is clamped.
//
// Positions: integer pixel indices, or 16.16 positions whose integer part is
// the pixel index (the centre of pixel i is i x 0x10000 + 0x8000).
//
// Planes are named by code: 0 colour, 1 second, 3 fourth, 4 third plane; 2
// and any other code name none. Reads of no plane, of an invalid plane or of
// a tile the tile store cannot supply give 0; writes there do nothing.
// These run per pixel inside dabs and effects: they allocate nothing and call
// nothing but the tile store. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

constexpr int16_t kPlaneColor = 0;
constexpr int16_t kPlaneSecond = 1;
constexpr int16_t kPlaneNone = 2;
constexpr int16_t kPlaneFourth = 3;
constexpr int16_t kPlaneThird = 4;

// The grid of a plane code, or null for no plane (the grid may still be invalid).
TileGrid* picture_plane(FloaterRecord* picture, int16_t plane);

// ---- point access ----------------------------------------------------------------

uint32_t layer_get_pixel(FloaterRecord* picture, int16_t plane, int16_t x, int16_t y);
uint32_t layer_get_color_pixel(FloaterRecord* picture, int16_t x, int16_t y);
void layer_put_pixel(FloaterRecord* picture, int16_t plane, int16_t x, int16_t y, uint32_t value);
void layer_put_color_pixel(FloaterRecord* picture, int16_t x, int16_t y, uint32_t value);

// Brings an integer position into the picture by its wrap mode, or clamps it.
void wrap_pixel_position(const FloaterRecord* picture, int16_t* x, int16_t* y);

// The area a 16.16 position is wrapped in or clamped to: a FixedRect with
// its 16.16 brick offset, or (null rectangle) the whole picture with
// `wrap_offset`.
// Brings a 16.16 point into the picture or `rect` by the picture's wrap
// mode, or clamps it to [left, right - 1] and [top, bottom - 1].
void wrap_point_by_edge_mode(const FloaterRecord* picture, int32_t* x, int32_t* y, const FixedRect* rect,
                             int32_t offset);

// ---- footprint samplers ---------------------------------------------------------

// A footprint below 1.5 pixels (0x18000) reads the pixel at (x, y); a larger
// one averages five reads: the pixel and the four at half the footprint,
// rounded to whole pixels, left, right, above and below.
// The colour plane's three colour bytes, each (sum + 3) / 5; top byte 0.
uint32_t layer_sample_footprint(FloaterRecord* picture, int16_t x, int16_t y, int32_t footprint);
// The mean of five taps' colour bytes, each (sum + 3) / 5; top byte 0.
uint32_t footprint_mean5(const uint32_t taps[5]);
// The third plane's low 16 bits, sum / 5.
uint32_t layer_sample_plane4_footprint(FloaterRecord* picture, int16_t x, int16_t y, int32_t footprint);

// ---- 2 x 2 neighbourhoods and bilinear samplers ---------------------------------
//
// A bilinear sample at (x, y) interpolates the four pixels around the point
// half a pixel up and left, with 15-bit fractions f = (c >> 1) & 0x7FFF taken
// with floor: at a pixel centre it returns that pixel. In clamp mode the
// point is kept where both taps lie inside (a picture one pixel wide or high
// reads its single column or row); in wrap mode a tap beyond the right or
// bottom edge is the pixel the wrap rule maps it to. Channels are the bytes
// of a packed word unless said.
//
// Two formulas, chosen by g_mmx_available, which differ by at most one unit:
// the scalar one, lerp(a, b, f) = a + floor((b - a) f / 32768) down then
// across, and the vector one in 16-bit lanes at 64 times scale.

// The four words around the position (A, B top; C, D bottom) and the two
// 15-bit fractions. False, everything 0, when a tile cannot be had or the plane is absent.
bool layer_fetch_2x2_plane(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y, uint32_t top[2],
                           uint32_t bottom[2], int32_t* fx, int32_t* fy, const FixedRect* rect,
                           int32_t offset);

// The colour plane's 2 x 2 interpolation at (x, y) as four 12-bit channels:
// each tap's byte widened to 12 bits ((v << 4) | (v >> 4), so 255 is 4095),
// then mixed by the scalar formula with the 15-bit fractions of
// layer_fetch_2x2_plane. out[0] is the top byte's channel, out[3] the low
// byte's. All 0 when the block cannot be fetched (false).
bool layer_fetch_2x2(FloaterRecord* picture, int32_t x, int32_t y, uint16_t out[4]);
// One row of an affine walk: `count` values starting at the 16.16 point
// (u, v) of the picture's plane (kPlaneColor or kPlaneThird), the point moving
// by (du, dv) after each. A point outside [0, width) x [0, height) gives the
// plane's fill. Inside, interpolation 0 reads the pixel at ((u + 0x8000) >>
// 16, (v + 0x8000) >> 16), kept inside the plane; 1 gives what
// layer_sample_bilinear_mmx (colour) or layer_sample_plane4_bicubic (third
// plane) gives at (u, v). The walk is kept in 64 bits, so no step wraps round.
// Taps inside one tile are read straight from it a row at a time. False for
// another plane or interpolation, or an absent plane (out untouched).
bool sample_affine_row(FloaterRecord* picture, int16_t plane, int64_t u, int64_t v, int32_t du, int32_t dv,
                       int32_t count, int16_t interpolation, uint32_t* out);
// A fetched block mixed by the scalar formula, all four bytes.
uint32_t bilinear_mix_2x2(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy);

// The colour plane, all four bytes alike (scalar or vector).
uint32_t layer_sample_bilinear_mmx(FloaterRecord* picture, int32_t x, int32_t y);
// Transparency-aware: the top byte interpolated, the colour among the taps
// that are not empty (top byte 255, or 0 on a margin layer whose mask is
// inverted). Scalar.
uint32_t layer_sample_bilinear(FloaterRecord* picture, int32_t x, int32_t y);
// One word of the colour plane decoded by the picture's type code: 1 two
// 16-bit halves, 2 a signed integer (rounded), 3 a float (its bits), 5 three
// 10-bit fields, any other the three colour bytes with top byte 0.
uint32_t layer_sample_bilinear_any(FloaterRecord* picture, int32_t x, int32_t y);

// Channels at sixteen times scale.
struct Sample16 {
    uint16_t red = 0, green = 0, blue = 0, mask = 0;
};
// Red, green and blue, truncated (mask left 0).
Sample16 layer_sample_bilinear_x16(FloaterRecord* picture, int32_t x, int32_t y);
// Red, green, blue and mask; the scalar formula rounds.
Sample16 layer_sample_bilinear_x16_argb(FloaterRecord* picture, int32_t x, int32_t y);
// As the _argb form, but on a margin layer whose mask is in use the colour
// follows the transparency rule of layer_sample_bilinear (rounded, scalar).
Sample16 layer_sample_bilinear_x16_masked(FloaterRecord* picture, int32_t x, int32_t y);

// ---- the picture as the open step saved it ----------------------------------------
//
// The colour snapshot of the document's newest undo record, clamped to the
// size of the record's target (never wrapped); 0 when the document has no
// record or the record no colour snapshot.

uint32_t undo_get_pixel(DocumentRecord* document, int16_t x, int16_t y);
// A bilinear sample at a 16.16 position, all four bytes (scalar or vector).
uint32_t undo_sample_bilinear(DocumentRecord* document, int32_t x, int32_t y);

// ---- 4 x 4 neighbourhoods and bicubic samplers ----------------------------------
//
// A bicubic sample at (x, y) weighs the sixteen pixels around the point half
// a pixel up and left with the cubic table's weights for the 16-bit phases
// (the top 12 bits pick one of its 4096 entries): at phase 0 the weights are
// 0, 1, 0, 0, so a sample at a pixel centre returns that pixel. In clamp mode
// the point is kept between the first and the last pixel's centre, as for
// the bilinear samplers, and the outer taps beyond the edge read the edge
// pixel (so a sample at the first pixel's centre returns the first pixel,
// and a picture narrower or lower than 4 pixels reads its nearest existing
// pixels). In wrap mode each tap beyond the picture's edge is the pixel the
// integer wrap rule maps it to. The table is built on first use; should that fail the kernels read
// the tap at phase 0.

// The sixteen words of columns c .. c + 3 and rows r .. r + 3 around the
// position (rows[j][i] is column c + i of row r + j) and the two phases.
// False, everything 0, when a tile cannot be had or the plane is absent.
bool layer_fetch_4x4_plane(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y, uint32_t rows[4][4],
                           int32_t* phase_x, int32_t* phase_y, const FixedRect* rect, int32_t offset);

// The kernels on a fetched block. Each weighs every column down, then the
// columns across, in double precision with the table's single-float weights.
// Packed pixels: each byte, the top one included, rounded into 0 .. 255.
uint32_t bicubic_pixel(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y);
// Three 10-bit fields (bits 0-9, 10-19, 20-29), each rounded into 0 .. 1023.
uint32_t bicubic_pixel10(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y);
// Unsigned integer words; the value plus one half clamped to [range_min,
// range_max] and truncated toward zero (a negative result as its 32 bits).
uint32_t bicubic_int(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y, double range_min,
                     double range_max);
// Float words; the value clamped to [range_min, range_max].
float bicubic_float(const uint32_t rows[4][4], int32_t phase_x, int32_t phase_y, double range_min,
                    double range_max);

// The colour plane through bicubic_pixel.
uint32_t layer_sample_color_bicubic(FloaterRecord* picture, int32_t x, int32_t y);
// The second, fourth and third plane through the kernel of the plane's
// element type: packed pixels, integers and floats clamped to the plane's
// range (a float as its bits), 10-bit fields. 0 for any other element type,
// an absent plane or a tile that cannot be had.
uint32_t layer_sample_plane1_bicubic(FloaterRecord* picture, int32_t x, int32_t y);
uint32_t layer_sample_plane3_bicubic(FloaterRecord* picture, int32_t x, int32_t y);
uint32_t layer_sample_plane4_bicubic(FloaterRecord* picture, int32_t x, int32_t y);
