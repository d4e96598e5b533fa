// brush/engine_helpers.h: what every dab engine and the tile renderers share:
// the per-stroke flags, the deposit of one coverage value into a pixel, a
// mask byte or a depth value, the float view of a stroke cursor, the
// expression value of a parameter, the colour sources (gradation, clone
// source, colour variability, the paint well's resaturation and bleed) and
// the wrap-around replicas of a position.
//
// User-interface thread only: the per-stroke flags are unguarded globals.
#pragma once
#include "brush/engine_table.h"
#include "brush/stroke_state.h"

#include <cmath>
#include <cstdint>

#include "toolkit/toolkit_maths.h"

struct FloaterRecord;

// ---- Per-stroke flags (the stroke driver sets them when a stroke begins)

// The stroke changes colour: 1, except 0 when it paints depth and the
// variant's z-drawing-mask lacks DrawColor.
extern uint8_t stroke_paints_color;
// The stroke changes impasto depth: the target has impasto on and the
// variant's z-drawing-mask has DrawDepth.
extern uint8_t stroke_paints_depth;
// Set by an engine around a pass that writes depth instead of colour.
extern uint8_t engine_depth_pass;
// 1 no mask, 2 coverage times the destination's mask byte, 3 times its inverse.
inline int32_t& stroke_mask_mode = dab_paint_record.mask_mode;
// The target is a layer whose transparency byte is painted: colour is held
// over white with a transparency.
inline uint8_t& stroke_floater_transparency = dab_paint_record.layer_transparency;

// ---- Deposit of one coverage value

// Blends `source` into `destination` by `coverage` (0..0x10000): a 32-bit
// pixel by the stroke's mask mode or the layer-transparency rule, or, during
// a depth pass, a depth value 0..0xFFFF raised (or lowered) by the impasto
// depth step.
uint32_t blend_coverage_pixel(uint32_t source, uint32_t destination, uint32_t coverage);

// What blend_coverage_pixel does outside a depth pass and without layer
// transparency, with the mask mode given, inline for the row kernels: every
// colour channel ch of `destination` becomes ch + ((source - ch) x g +
// 0x8000 >> 16), the top byte T stays; g is the coverage (0..0x10000) for
// mask mode 1, scaled by T in mode 2 (g = c T, (g + (g >> 8)) >> 8) and by
// 255 - T in any other mode. Coverage 0 leaves the pixel as it is.
inline uint32_t blend_coverage_plain(uint32_t source, uint32_t destination, int32_t coverage,
                                     int32_t mask_mode)
{
    if (mask_mode != 1) {
        const int32_t top = int32_t(destination >> 24);
        const int32_t g = coverage * (mask_mode == 2 ? top : 255 - top);
        coverage = (g + (g >> 8)) >> 8;
    }
    const auto channel = [&](int shift) {
        const int32_t ch = int32_t(destination >> shift) & 0xFF;
        const int32_t target = int32_t(source >> shift) & 0xFF;
        return uint32_t(ch + (((target - ch) * coverage + 0x8000) >> 16)) << shift;
    };
    return (destination & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}
// The low byte of b moved toward the low byte of a: b + ((a - b) x coverage + 0x8000) >> 16.
uint8_t blend_coverage_byte(uint32_t a, uint32_t b, uint32_t coverage);

// ---- The shared square root in single precision

// float(fast_sqrt(x, 1e-38, 0.5, 3)), the root the engines take of float
// values. For every finite float from 1e-38 up that is exactly the correctly
// rounded root (checked over all of them), so the processor's root serves
// there; below 1e-38 both give 0, and the rest goes to fast_sqrt itself.
inline float engine_root(float x)
{
    if (!std::isfinite(x))
        return float(fast_sqrt(x, 1e-38, 0.5f, 3.0f));
    return double(x) < 1e-38 ? 0.0f : std::sqrt(x);
}

// ---- Stroke samples

// The float view of a cursor's stroke point.
struct StrokeSample {
    float x = 0; // pixels
    float y = 0;
    float pressure = 0;  // 0 to 1
    float pressure3 = 0; // pressure cubed
    float bearing = 0;   // radians in [0, 2 pi), the view rotation taken off
    float tilt = 0;      // radians, 0 to pi/2
    float wheel = 0;     // 0 to 1
};

// Fills `out` from the cursor's stroke point; a null cursor (or one without
// a point) leaves `out` alone.
void stroke_cursor_to_sample(const StrokeCursor* cursor, StrokeSample* out);

// ---- Expression values

// The parameters whose value an engine evaluates at a cursor.
enum class BrushExpression { Size, Jitter, Opacity, FeatureSize, Resaturation, Bleed, Flow, Depth };

// The parameter's expression value at `cursor`, 16.16 in 0..0x10000, from the
// variant's animator, invert flag and direction amount.
int32_t brush_expression_value(BrushExpression parameter, const StrokeCursor* cursor);
// The same as a float in 0..1.
float brush_expression(BrushExpression parameter, const StrokeCursor* cursor);

// Sets the paint record's impasto depth (16.16 and its 8.8 step) to
// E(depth, cursor) times the variant's depth, as a stroke's first point and
// each depth pass of an engine do; and the smoothing from the variant.
void set_stroke_impasto_depth(const StrokeCursor* cursor);

// ---- Colour sources

// The current gradation's colour at t (0..1); 0 when no ramp can be built.
uint32_t sample_gradation_color(float t);
// The clone source's colour at x = u x width, y = v x height (bilinear); 0
// while there is no clone source.
uint32_t sample_source_layer(float v, float u);
// As sample_source_layer, through the source's image-hose item pyramid at
// `scale` when it carries one.
uint32_t sample_source_layer_scaled(float v, float u, float scale);
// The clone source's colour at the 16.16 `point` of `target` (the target's
// origin added when it is not the stroke document), mapped through the clone
// transform and sampled bilinearly, through the source's composite when it
// composites layers; top byte 0. False, `color` untouched, without a clone
// source.
bool clone_source_color_at(const FloaterRecord* target, FixedPoint point, uint32_t* color);
// The colour passed through the current colour variability procedure
// (unchanged with none, or an inactive one).
uint32_t vary_paint_color(uint32_t color);
// The well colour after resaturation: `previous` mixed toward `source` by
// E(resaturation, cursor) x resaturation; exactly 1 gives `source`.
uint32_t resaturate_color(uint32_t source, uint32_t previous, float resaturation, const StrokeCursor* cursor);
// `color` mixed toward `picked` by E(bleed, cursor) x the variant's bleed.
uint32_t bleed_color(uint32_t color, uint32_t picked, const StrokeCursor* cursor);

// ---- Wrap-around

// Moves (x, y) to the next wrap-around replica of the picture and advances
// `step` (start it at 0): true while a replica was produced, false once all
// eight have been visited (and at once when the picture does not wrap).
bool wrap_around_point(int16_t* step, float* x, float* y, const FloaterRecord* picture);
