// brush/dab_builder_internal.h: what the dab builder's files share: the
// geometry of a mask, the shape a builder renders, the lookup tables and the
// row kernel of the profile masks.
#pragma once
#include <cstdint>

#include "brush/dab_builder.h"

struct BrushVariant;

// A mask's box relative to the integer dab position: the first row and
// column (so centre row = -top) and the size.
struct DabMaskBox {
    int32_t top = 0, left = 0, height = 0, width = 0;
};

// Everything a mask builder renders from besides the variant.
struct DabMaskShape {
    OktFixed size = 0;                  // radius in pixels
    OktFixed angle = 0;                 // the angle step's angle; 0 selects the unrotated frame
    OktFixed x_offset = 0;              // the dab centre lies this far right of the integer position
    OktFixed y_offset = 0;              // ... and this far down
    OktFixed thinness = 0;              // the variant's thinness in 16.16
    const OktFixed* frame = nullptr;    // cos, -sin, sin / thinness, cos / thinness
    const uint8_t* rim_table = nullptr; // the water-colour rim (512 bytes) or null
    OktFixed bristle_scale = 0x10000;   // static bristles: size / radius
};

// ---- Lookup tables, built on first need and kept for the run.

constexpr int32_t kDistanceGridSide = 129;
constexpr int32_t kProfileCurveEntries = 4097;
constexpr int32_t kRimTableEntries = 512;
// The value of the water-colour rim table from the end of its falling band on
// (odd: the dab's inside).
constexpr uint8_t kRimInterior = 65;

// The 129 x 129 grid of distances (2.14, 128 steps = 1.0), followed by the
// four profile curves (profiles 1 to 4, 4097 bytes each); null when memory fails.
struct DistanceProfileTable {
    const uint16_t* distances = nullptr;
    const uint8_t* curves = nullptr; // curve of profile p at (p - 1) x 4097
};
DistanceProfileTable distance_profile_table();
// The distance of (u, v) (16.16, the dab's rim at 1.0) in 2.14: bilinear on the
// grid with 9-bit fractions, rounded across and then down; |u| or |v| of 1.0
// or more gives 1.0 (0x4000).
int32_t table_distance(const uint16_t* grid, int64_t u, int64_t v);

// Fills the 512-byte water-colour rim table for rim width `width` pixels.
void build_rim_table(uint8_t* table, double width);

// ---- Profile masks

// The profile kind a dab type draws with: Trapezoid for the blade families,
// otherwise the variant's profile (clamped to 1 .. 6).
int32_t dab_profile_kind(int32_t dab_type, int32_t profile);
// The box of a profile mask: (2l + 4) square, l the integer part of the size.
DabMaskBox profile_mask_box(OktFixed size);
// Renders the profile mask of the variant's dab type into `out` (box.height x
// box.width bytes): its profile kind (dab_profile_kind), or for a Captured
// dab with its bitmap loaded the bitmap stretched over the dab.
void render_profile_mask(const BrushVariant& variant, const DabMaskShape& shape, const DabMaskBox& box,
                         uint8_t* out);

// One row of a profile mask: `count` pixels whose dab-frame coordinates are
// u = u0 + k du and v = v0 + k dv before the frame's products (see
// ProfileRow). The scalar kernel is the reference for the vector one.
struct ProfileRow {
    // Normalised pixel coordinates: x of the first pixel, the step per pixel
    // and y of the row (16.16, the dab's radius = 1.0).
    OktFixed x0 = 0, dx = 0, y = 0;
    // 0: u = x, v = y (thickness 1.0); 1: u = x, v = y / thickness (angle 0);
    // 2: u = f0 x + f1 y, v = f2 x + f3 y (16.16 products, rounded).
    int32_t frame_kind = 0;
    OktFixed frame[4] = {};
    OktFixed thinness = 0x10000;
    // What a distance becomes: 0 a curve, 1 the water-colour rim, 2 the
    // trapezoid; 3 samples the captured dab at (u, v) instead.
    int32_t coverage_kind = 0;
    int32_t captured_width = 0, captured_height = 0; // kind 3
    const uint8_t* curve = nullptr;                  // 4097 entries (kind 0)
    const uint8_t* rim_table = nullptr;              // 512 entries (kind 1)
    OktFixed size = 0;                               // the dab's radius in pixels (kinds 1 and 2)
    const uint16_t* grid = nullptr;
};
// The frame's per-row terms: u = f0 x + u_y, v = f2 x + v_y (kind 2), or
// u = x, v = v_y (kinds 0 and 1).
struct RowFrameTerms {
    int64_t u_y = 0, v_y = 0;
};
RowFrameTerms profile_row_terms(const ProfileRow& row);
void profile_mask_row_scalar(const ProfileRow& row, uint8_t* out, int32_t count);
// Curve profiles only (coverage kind 0), with coordinates below 2^20 and
// frame factors below 2^24 in magnitude.
void profile_mask_row_avx2(const ProfileRow& row, uint8_t* out, int32_t count);

// ---- Static bristle masks

DabMaskBox static_bristle_box(OktFixed size, OktFixed x_offset, OktFixed y_offset);
// Renders the bristles over a cleared `out` (box.height x box.width bytes).
void render_static_bristle_mask(const DabMaskShape& shape, const BrushVariant& variant, const DabMaskBox& box,
                                uint8_t* out);

// ---- Masks and sets

// A mask record for the shape, or null: `failed` tells a memory failure from
// a dab that has no mask (zero radius or thinness, a dynamic dab type).
struct MadeDabMask {
    OktHandle handle = nullptr;
    bool failed = false;
};
MadeDabMask make_dab_mask(const BrushVariant& variant, const DabMaskShape& shape);
// The box a mask of this shape would have, for the estimate; height 0 for no mask.
DabMaskBox dab_mask_box(const BrushVariant& variant, const DabMaskShape& shape);
// Disposes a set and its masks (null does nothing).
void dispose_dab_set(DabSet* set);
// A set of phases x phases masks of the shape (its offsets are set per
// phase), or null when memory fails (nothing is left allocated then). With
// `rotated` the set keeps the forward rotation of dab_rotation.
DabSet* make_dab_set(const BrushVariant& variant, const DabMaskShape& base, int16_t phases, bool rotated);
// Grows the table's largest mask size and union rectangle by each mask of
// the set (a build and an unpacked brush bound their masks alike).
void include_dab_set_bounds(DabTable& table, const DabSet& set);

// ---- Walking the steps of a build

// The shaping fields of a variant after the checks: the step counts and the
// values every mask of the build shares. `refused` when the variant cannot
// give a finite table.
struct DabBuildPlan {
    bool refused = false;
    DabSizeSteps sizes;
    DabAngleSteps angles;
    OktFixed thinness = 0;
    OktFixed radius = 0;
};
DabBuildPlan plan_dab_build(const BrushVariant& variant);
// The angle of step `index` (16.16 radians, saturating).
OktFixed dab_step_angle(const DabAngleSteps& angles, int32_t index);
// Fills dab_rotation for the angle (16.16 radians) and thinness.
void set_dab_rotation(OktFixed angle, OktFixed thinness);
