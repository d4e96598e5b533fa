// brush/soft_dab.h: soft circular dabs, the analytic round dabs that the
// liquid-ink deposit lays straight into a liquid-ink layer's ink volume plane
// (floats, -0.5 empty) and ink colour plane (packed pixels with
// transparency), and the transparency-aware colour blend they and the growth
// effect use.
//
// A dab is full inside its inner radius and falls off smoothly to nothing at
// its outer radius; softness is the fraction of the radius over which it
// fades, on both sides of the radius. When the stroke's mask mode is not 1
// the canvas selection under each pixel scales the coverage. Every renderer
// saves the tiles it writes (and the rendered colour plane's) for undo first,
// then changes the plane a row at a time. All coverage arithmetic is float.
//
// User-interface thread only: the renderers share the liquid-ink row and
// work buffers and read the global paint record, so they are not re-entrant.
#pragma once
#include <cstdint>

struct LiquidInkLayer; // media/liquid_ink_layer.h
struct TileVisit;
struct TileVisitRequest;

// ---- The dab record

// The caller fills the first six fields; soft_dab_bounds derives the rest
// and must run after every change of the centre, radius or softness.
struct SoftDab {
    float center_x = 0, center_y = 0;               // layer pixels
    float radius = 0;                               // pixels
    float softness = 0;                             // fraction of the radius faded on each side of it
    float amount = 0;                               // strength of the volume renderers
    bool negate = false;                            // reverses the volume change
    float left = 0, top = 0, right = 0, bottom = 0; // centre -/+ the outer radius
    float inner_radius = 0;                         // max(0, (1 - softness) x radius)
    float outer_radius = 0;                         // (1 + softness) x radius
    float inner_radius2 = 0, outer_radius2 = 0;
    float ring_factor = 0; // 1 / (outer - inner); 0 when the ring is empty (a hard edge)
    // floor(top), floor(left), ceil(bottom), ceil(right); bottom and right exclusive.
    int16_t int_top = 0, int_left = 0, int_bottom = 0, int_right = 0;
};

void soft_dab_bounds(SoftDab* dab);

// The coverage at squared distance q from the centre: 1 inside the inner
// radius, the smooth step 1 - (3 - 2u) u^2 across the ring (u from 0 at the
// inner radius to 1 at the outer), 0 beyond the outer radius. A dab without
// softness has an empty ring: 1 strictly inside its radius, 0 on it.
float soft_dab_falloff(const SoftDab& dab, float q);

// ---- Renderers (layer coordinates; a dab outside the layer does nothing)

// Adds amount x coverage to the ink volume (subtracts it with negate).
void soft_dab_add_volume(LiquidInkLayer* layer, const SoftDab& dab);
// Moves the volume toward empty (-0.5) by the fraction amount x coverage.
void soft_dab_drain_volume(LiquidInkLayer* layer, const SoftDab& dab);
// Moves the volume toward its copy smoothed to `radius` by the coverage
// (away from it with negate). A dab too large for the work buffer is painted
// shrunk to fit (outer radius 60 for the 30000-entry buffer); the caller's
// record is never changed.
void soft_dab_smooth_volume(LiquidInkLayer* layer, const SoftDab& dab, float radius);
// Blends `color` into the ink colour plane by amount x coverage, measured
// from pixel centres on a radius half a pixel larger (on a copy: the
// caller's record is not touched). Nothing with negate.
void soft_dab_paint_color(LiquidInkLayer* layer, const SoftDab& dab, uint32_t color, float amount);
// Blends the ink colour plane toward its copy blurred to `radius` by amount x
// coverage, shrunk like the volume smoothing (the pixel-block blur of
// effects/blur_buffer.h; a radius below 2 blurs nothing).
void soft_dab_smooth_color(LiquidInkLayer* layer, const SoftDab& dab, float radius, float amount);

// ---- Row functions: `count` pixels of one plane row from x (step 1.0) at
// row y; `mask_row` is the canvas row under it, or null in mask mode 1.

void soft_dab_add_volume_row(const LiquidInkLayer* layer, const SoftDab& dab, float x, float step, float y,
                             int32_t count, uint32_t* plane_row, const uint32_t* mask_row);
void soft_dab_drain_volume_row(const LiquidInkLayer* layer, const SoftDab& dab, float x, float step, float y,
                               int32_t count, uint32_t* plane_row, const uint32_t* mask_row);
// `smoothed` holds the smoothed volume of the row's pixels.
void soft_dab_smooth_volume_row(const LiquidInkLayer* layer, const SoftDab& dab, const float* smoothed,
                                float x, float step, float y, int32_t count, uint32_t* plane_row,
                                const uint32_t* mask_row);
void soft_dab_paint_color_row(const LiquidInkLayer* layer, const SoftDab& dab, uint32_t color, float amount,
                              float x, float step, float y, int32_t count, uint32_t* plane_row,
                              const uint32_t* mask_row);
// `smoothed` holds the blurred ink colour of the row's pixels.
void soft_dab_smooth_color_row(const LiquidInkLayer* layer, const SoftDab& dab, const uint32_t* smoothed,
                               float amount, float x, float step, float y, int32_t count, uint32_t* plane_row,
                               const uint32_t* mask_row);

// ---- Undo preparation

// Which plane soft_dab_prepare_tile readies; the request's user datum points
// at one of these (an int16_t).
constexpr int16_t kSoftDabRenderedPlane = 0; // the layer's rendered colour plane
constexpr int16_t kSoftDabInkColorPlane = 1;
constexpr int16_t kSoftDabNamedGrid = 2; // the visit's main grid
constexpr int16_t kSoftDabFourthPlane = 3;
constexpr int16_t kSoftDabVolumePlane = 4;

// The tile callback: saves the visited tile of the selected plane into the
// open undo step once before it is written. The rendered plane and the named
// grid are saved while the stroke saves for undo; the ink colour, fourth and
// volume planes only while it does and the undo record keeps that plane.
void soft_dab_prepare_tile(const TileVisitRequest& request, const TileVisit& visit);

// ---- The colour blend

// `pixel` with `color`'s red, green and blue blended in by `weight`
// (0..65536, 65536 the whole colour), its transparency (top byte, 255 fully
// transparent) reduced by the coverage: the blend happens in the pixel's
// over-white form and the new transparency is divided out again. A fully
// transparent pixel becomes the colour with transparency 255 - coverage.
uint32_t blend_argb_pixel(uint32_t color, uint32_t pixel, int32_t weight);
