// brush/rendered_brush_internal.h: the paint of one ribbon pixel, shared by
// the rendered engine's pixel procedures (one call per pixel) and its
// triangle fill (brush/rendered_brush_fill.cpp), so that both work out every
// pixel operation for operation alike.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/engine_helpers.h"
#include "brush/rendered_brush.h"
#include "brush/rendered_ribbon.h"
#include "brush/variant_record.h"
#include "raster/row_composite.h"

// A fraction 0..1 as 16.16, rounded to nearest; never given a negative value.
inline int32_t rendered_round_16(float value)
{
    return int32_t(value * 65536.0f + 0.5f);
}

// A weight as coverage 0..0x10000, rounded to nearest; anything outside 0..1
// (an opacity a file set too high, a NaN) is held to the range first. Written
// without branches: at the ribbon's edges they would go either way.
inline uint32_t rendered_coverage(float weight)
{
    const float held = std::min(weight > 0.0f ? weight : 0.0f, 1.0f);
    return uint32_t(rendered_round_16(held));
}

// The pending piece's values that a pixel interpolates along a, copied out of
// the source: a fill copies them once per triangle and keeps them in
// registers while it writes pixels.
struct RenderedPieceValues {
    explicit RenderedPieceValues(const RenderedStrokeSource& source)
        : h0(source.state.pending.start_half_width),
          dh(source.state.pending.end_half_width - source.state.pending.start_half_width),
          o0(source.state.pending.start_opacity),
          dopacity(source.state.pending.end_opacity - source.state.pending.start_opacity),
          t0(source.state.pending.t0), dt(source.state.pending.t1 - source.state.pending.t0),
          level0(source.state.levels[1]), dlevel(source.state.levels[2] - source.state.levels[1]),
          start_color(source.state.pending.start_color), end_color(source.state.pending.end_color),
          level_flag(source.state.level_flag != 0)
    {
    }
    float HalfWidthAt(float a) const { return h0 + dh * a; }
    float OpacityAt(float a) const { return o0 + dopacity * a; }
    float TextureAt(float a) const { return t0 + dt * a; }
    // Between the levels of the quad's start and end edges (P0P3 and P1P2).
    float LevelAt(float a) const { return level0 + dlevel * a; }

    float h0, dh;
    float o0, dopacity;
    float t0, dt;
    float level0, dlevel;
    uint32_t start_color, end_color;
    bool level_flag;
};

// What every pixel of the ribbon works out before it is laid: the coverage
// (0..0x10000), the colour and, for the pattern-opacity source, the pattern.
struct RenderedPaint {
    uint32_t coverage = 0;
    uint32_t color = 0;
    uint32_t pattern = 0;
};

inline uint32_t rendered_pattern_at(const RenderedPieceValues& piece, float a, float v)
{
    const float t = piece.TextureAt(a);
    if (piece.level_flag)
        return sample_source_layer_scaled(v, t, piece.LevelAt(a));
    return sample_source_layer(v, t);
}

// The paint at texture position (a, v) for the variant's `profile` and
// `brush_source`; a fill passes them as constants to drop the switches.
[[gnu::always_inline]] inline RenderedPaint
rendered_paint_at(const RenderedPieceValues& piece, int32_t profile, int32_t brush_source, float a, float v)
{
    v = std::min(std::max(v, 0.0f), 1.0f); // std::clamp without its branches
    const float c = 1.0f - std::fabs(2.0f * v - 1.0f);
    const float weight = rendered_profile_weight(profile, c, piece.HalfWidthAt(a));
    RenderedPaint paint;
    paint.coverage = rendered_coverage(weight * piece.OpacityAt(a));
    switch (BrushSource(brush_source)) {
    case kBrushSourceColor:
        break;
    case kBrushSourceGradient:
        paint.color = sample_gradation_color(v);
        return paint;
    case kBrushSourceGradientRepeat: {
        const float t = piece.TextureAt(a);
        paint.color = sample_gradation_color(t - std::floor(t));
        return paint;
    }
    case kBrushSourcePattern:
        paint.color = rendered_pattern_at(piece, a, v);
        return paint;
    case kBrushSourcePatternWithMask:
        paint.color = rendered_pattern_at(piece, a, v);
        paint.coverage = paint.coverage * (255 - (paint.color >> 24)) >> 8;
        return paint;
    case kBrushSourcePatternOpacity:
        paint.pattern = rendered_pattern_at(piece, a, v);
        break;
    }
    // The colour source, the pattern-opacity source's colour, and a source
    // number outside the six: the start colour mixed toward the end colour.
    paint.color = piece.start_color == piece.end_color
                      ? piece.start_color
                      : mix_pixel_weight(piece.start_color, piece.end_color, rendered_round_16(a));
    return paint;
}

// The coverage scaled by the mask layer's top byte (its inverse in mask mode 3).
uint32_t rendered_masked_coverage(uint32_t coverage, int32_t doc_x, int32_t doc_y, FloaterRecord* mask_layer);
