// raster/layer_stack_sampling.h: the picture as the user sees it at a point,
// and the colour a brush stroke takes up from its source.
//
// The canvas of a document with its visible floaters blended over it, in
// stacking order and through the same row blenders that draw the picture, at
// one pixel or over a 2 x 2 neighbourhood for a bilinear sample; and the
// footprint-averaged sampler through which plug-in brushes read the layer a
// stroke paints on. Averages of several taps of the stroke source are taken
// in the blend tables' linear space: each channel byte goes through the
// forward table, the values are averaged, the mean comes back through the
// back table.
//
// Floaters are visited with the forward floater walk, so none of these may
// be called while a walk is in progress; they run their own walk to its end
// (or to the stop layer) and call nothing that walks. They select row
// blenders, so the selection in force is changed when they return. A tile
// that cannot be had reads as 0 and the composite goes on with it. Nothing
// is allocated per pixel. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct DocumentRecord;
struct FloaterRecord;
struct ShapeRecord;

// ---- One pixel ------------------------------------------------------------------
// A floater takes part at a point when it is not hidden and the point lies in
// its bounds (top <= y < bottom, left <= x < right); it is read at the point
// less its origin, the column raised to 0 when negative.

// The canvas at (x, y) with every visible floater blended over it, top byte
// 0; with no floaters, the canvas pixel itself (its selection byte included).
uint32_t composite_pixel(DocumentRecord* document, int16_t x, int16_t y);
// (x, y) brought into the document by its wrap mode (clamped without one),
// then the canvas with the visible floaters before `stop` blended over it
// (all of them for a null `stop`); text floaters are left out. Top byte 0.
uint32_t composite_pixel_wrapped(DocumentRecord* document, const FloaterRecord* stop, int16_t x, int16_t y);
// The visible floaters alone over transparent white (0xFFFFFFFF) at (x, y)
// relative to the document's origin; groups and text are left out, and the
// hit fill and stroke colours of a shape without rendered layers replace the
// result. Transparent white itself when there are no floaters, else top byte 0.
uint32_t layers_composite_pixel(DocumentRecord* document, int16_t x, int16_t y);
// The layer's colour pixel at (x, y) (layer pixels) blended over the
// document's paper colour, top byte 0.
uint32_t sample_and_blend_pixel(DocumentRecord* document, FloaterRecord* layer, int16_t x, int16_t y);
// Blends `source` over *destination with the layer's row blender.
void blend_pixel(const FloaterRecord* layer, uint32_t* destination, uint32_t source);
// Blends `source` over *destination with the shape's stroke (`stroke`
// nonzero) or fill blender.
void blend_pixel_method(const ShapeRecord* shape, uint32_t* destination, uint32_t source, uint8_t stroke);
// composite_pixel at (x, y) for a footprint (16.16) below 1.5 pixels;
// otherwise the colour bytes of it and of the four composites half the
// footprint away (left, right, above, below) averaged as (sum + 3) / 5, top
// byte 0.
uint32_t composite_sample_footprint(DocumentRecord* document, int16_t x, int16_t y, int32_t footprint);

// ---- 2 x 2 neighbourhoods (16.16 positions) -------------------------------------
// The canvas's neighbourhood and 15-bit fractions (as layer_fetch_2x2_plane
// gives them, with the caller's rectangle and brick offset), with each
// visible floater whose bounds hold the point blended over it two pixels a
// row, the floater read by its own wrap mode or edge clamp. Groups and text
// are left out. A shape takes part when its fill is on, or its stroke is on
// with a width above 0, and it has other than one point: its rendered fill
// and stroke layers are blended, made first (and kept in the shape) when one
// it wants is missing; a shape whose layers cannot be made is left out.

void composite_fetch_2x2(DocumentRecord* document, int32_t x, int32_t y, uint32_t top[2], uint32_t bottom[2],
                         int32_t* fx, int32_t* fy, const FixedRect* rect, int32_t offset);
// The same with only the floaters before `stop` (all for a null `stop`).
void composite_fetch_2x2_except(DocumentRecord* document, const FloaterRecord* stop, int32_t x, int32_t y,
                                uint32_t top[2], uint32_t bottom[2], int32_t* fx, int32_t* fy,
                                const FixedRect* rect, int32_t offset);
// composite_fetch_2x2_except without a rectangle or offset, the canvas as the
// window shows it: when the document shows its mask, each canvas pixel is the
// grey of its top byte (top byte 0) before the floaters are blended.
void composite_fetch_2x2_as_shown(DocumentRecord* document, const FloaterRecord* stop, int32_t x, int32_t y,
                                  uint32_t top[2], uint32_t bottom[2], int32_t* fx, int32_t* fy);
// bilinear_mix_2x2 of the composited neighbourhood, top byte 0.
uint32_t composite_sample_bilinear(DocumentRecord* document, int32_t x, int32_t y);
uint32_t composite_sample_bilinear_except(DocumentRecord* document, const FloaterRecord* stop, int32_t x,
                                          int32_t y);
// Red, green and blue of the composited neighbourhood at sixteen times scale
// (bilinear_channels divided by 8).
void composite_sample_channels(DocumentRecord* document, int32_t x, int32_t y, uint16_t* red, uint16_t* green,
                               uint16_t* blue);
// The colour channels of a 2 x 2 block at 128 times scale: per channel
// left = 128 A + floor((C - A) fy / 256), right likewise from B and D, value
// = left + floor((right - left) fx / 32768).
void bilinear_channels(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy, uint16_t* red,
                       uint16_t* green, uint16_t* blue);

// ---- The stroke source -----------------------------------------------------------

// The colour a stroke takes up from `layer` at (x, y) (layer pixels) through
// plane `plane`, for a footprint (16.16); reads the brush engine's stroke
// state (target layer, document, selection, pick-up and over-white flags).
// A footprint below 1.5 pixels reads one pixel; a larger one averages five
// taps in the blend tables' space, only those inside the selection when
// painting on the target is limited to it.
uint32_t brush_sample_source(FloaterRecord* layer, int16_t plane, int16_t x, int16_t y, int32_t footprint);
