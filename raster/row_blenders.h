// raster/row_blenders.h: the layer compositing row functions and their selection.
//
// Everything that lays one raster over another a row at a time (the canvas and
// its layers, the document and mask views, thumbnails, previews, shapes,
// cloning, the image hose, the layer-stack samplers) goes through a row
// function: it moves each destination pixel toward the colour that the layer's
// compositing method gives for the source and destination pixels, by a 16-bit
// weight made of the opacity and, by variant, the source and destination top
// bytes. A row function never changes a destination pixel's top byte.
//
// A caller selects (select_row_blender, select_shape_row_blender), then calls
// g_row_blender for one or more rows. The selection is process-wide and stays
// in force until the next one anywhere, so a caller that composites several
// pictures into one row selects again before each. The row functions read
// g_row_blender_opacity on every call. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Composites source[i] over destination[i] in place for i = 0 .. count - 1 in
// order; a count of 0 or less does nothing. The rows must not overlap.
using RowBlender = void (*)(uint32_t* destination, const uint32_t* source, int16_t count);

// The current row function; blend_row_none until the first selection.
extern RowBlender g_row_blender;
// The opacity the current row function blends with: 0 .. 0xFFFF (full).
extern uint16_t g_row_blender_opacity;

// Selects for compositing `picture` as the source: reads its opacity,
// show_mask, composite_method, mask_in_use, mask_inverted, draw_limit_on and
// draw_limit_outside. Opacity 0 selects blend_row_none; an unassigned method
// number (7, 10, 16, 20, below 0, above 25) keeps the previous row function
// with the new opacity.
void select_row_blender(const FloaterRecord* picture);

// Selects for a shape floater's stroke (`stroke` nonzero) or fill. `flags` is
// the floater's flags word: fill method in bits 20-25, stroke method in bits
// 26-31. Shapes composite with the source top byte as transparency and no
// destination limit; method numbers without a shape family (7, 10, 16, 20,
// 25 .. 63) keep the previous row function with the new opacity.
void select_shape_row_blender(uint32_t flags, uint16_t fill_opacity, uint16_t stroke_opacity, uint8_t stroke);

// True when the current row function makes each pixel from its source and
// destination pixels alone, drawing no noise: blending the same source into
// two equal destination rows gives two equal rows.
bool row_blender_is_pointwise();

// ---- Row functions by name
//
// Each compositing method has one row function per variant: how the source
// top byte t and the destination top byte D enter the weight. With O the
// opacity and X as below, the weight is (X x O) >> 16 (O itself for
// `unmasked`):
//   unmasked               X none            masked                 65535 - t x 257
//   unmasked_by_dst        D x 257           masked_by_dst          (255 - t) x D
//   unmasked_by_dst_inv    65535 - D x 257   masked_by_dst_inv      (255 - t) x (255 - D)
//   inv_masked             t x 257           inv_masked_by_dst      t x D
//   inv_masked_by_dst_inv  t x (255 - D)
// The normal method's opaque forms, for O = 0xFFFF only, weigh by X itself.
//
// Names: blend_row_m<method>_<variant> (blend_row_m23_masked,
// blend_row_m17_inv_masked_by_dst); methods 4 and 11 share blend_row_m4_11_*;
// methods 0 and 8 share blend_row_normal* and blend_row_normal_opaque*, which
// drop the word "masked" (blend_row_normal, blend_row_normal_by_dst,
// blend_row_normal_opaque_by_dst_inv, blend_row_normal_inv_masked ...).

// The six variants whose source top byte is coverage or ignored, as
// X(name, family, variant).
#define ROW_BLEND_UNMASKED_AND_INVERTED(X, family, name)                                                     \
    X(name##_inv_masked, family, inv_masked)                                                                 \
    X(name##_inv_masked_by_dst, family, inv_masked_by_dst)                                                   \
    X(name##_inv_masked_by_dst_inv, family, inv_masked_by_dst_inv)                                           \
    X(name##_unmasked, family, unmasked)                                                                     \
    X(name##_unmasked_by_dst, family, unmasked_by_dst)                                                       \
    X(name##_unmasked_by_dst_inv, family, unmasked_by_dst_inv)

#define ROW_BLEND_FAMILY(X, family, name)                                                                    \
    X(name##_masked, family, masked)                                                                         \
    X(name##_masked_by_dst, family, masked_by_dst)                                                           \
    X(name##_masked_by_dst_inv, family, masked_by_dst_inv)                                                   \
    ROW_BLEND_UNMASKED_AND_INVERTED(X, family, name)

// The normal families drop the word "masked" from the three `masked` names.
#define ROW_BLEND_NORMAL_FAMILY(X, family, name)                                                             \
    X(name, family, masked)                                                                                  \
    X(name##_by_dst, family, masked_by_dst)                                                                  \
    X(name##_by_dst_inv, family, masked_by_dst_inv)                                                          \
    ROW_BLEND_UNMASKED_AND_INVERTED(X, family, name)

// Every named row function of the families, as X(name, family, variant).
#define ROW_BLEND_NAMED_FUNCTIONS(X)                                                                         \
    ROW_BLEND_NORMAL_FAMILY(X, normal, blend_row_normal)                                                     \
    ROW_BLEND_NORMAL_FAMILY(X, normal_opaque, blend_row_normal_opaque)                                       \
    ROW_BLEND_FAMILY(X, linear_add, blend_row_m1)                                                            \
    ROW_BLEND_FAMILY(X, hls_color, blend_row_m2)                                                             \
    ROW_BLEND_FAMILY(X, invert, blend_row_m3)                                                                \
    ROW_BLEND_FAMILY(X, multiply, blend_row_m4_11)                                                           \
    ROW_BLEND_FAMILY(X, luma_lighten, blend_row_m5)                                                          \
    ROW_BLEND_FAMILY(X, lightness_hue, blend_row_m6)                                                         \
    ROW_BLEND_FAMILY(X, dissolve, blend_row_m9)                                                              \
    ROW_BLEND_FAMILY(X, screen, blend_row_m12)                                                               \
    ROW_BLEND_FAMILY(X, overlay, blend_row_m13)                                                              \
    ROW_BLEND_FAMILY(X, soft_light, blend_row_m14)                                                           \
    ROW_BLEND_FAMILY(X, hard_light, blend_row_m15)                                                           \
    ROW_BLEND_FAMILY(X, darken, blend_row_m17)                                                               \
    ROW_BLEND_FAMILY(X, lighten, blend_row_m18)                                                              \
    ROW_BLEND_FAMILY(X, difference, blend_row_m19)                                                           \
    ROW_BLEND_FAMILY(X, hue, blend_row_m21)                                                                  \
    ROW_BLEND_FAMILY(X, saturation, blend_row_m22)                                                           \
    ROW_BLEND_FAMILY(X, color, blend_row_m23)                                                                \
    ROW_BLEND_FAMILY(X, luminosity, blend_row_m24)                                                           \
    ROW_BLEND_FAMILY(X, linear_curve_mix, blend_row_m25)

#define ROW_BLEND_DECLARE(name, family, variant) void name(uint32_t*, const uint32_t*, int16_t);
ROW_BLEND_NAMED_FUNCTIONS(ROW_BLEND_DECLARE)
#undef ROW_BLEND_DECLARE

// Returns at once: what opacity 0 selects.
void blend_row_none(uint32_t* destination, const uint32_t* source, int16_t count);
// The source shown as its mask: each destination colour moves toward the grey
// t x 0x010101 by the opacity (dithered), or becomes it exactly (opaque form,
// for opacity 0xFFFF).
void blend_row_show_mask(uint32_t* destination, const uint32_t* source, int16_t count);
void blend_row_show_mask_opaque(uint32_t* destination, const uint32_t* source, int16_t count);
