// brush/spatter_brush_rows.h: the per-row kernels of the two spray engines:
// the coverage of a soft round drop and of the projection airbrush's cone
// along one pixel row, and the plain coverage blend of a row of 32-bit
// pixels.
//
// Each kernel has a portable form, the reference, and an AVX2 form taken at
// run time that gives exactly the same values: the float arithmetic is done
// in the same order with the same single-precision operations (no fused
// multiply-add), and the last pixels of a row are finished by the portable
// form. The per-pixel functions below are the reference formulas themselves.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// ---- Soft round drops

// One row of a drop: the centre's column and the row's vertical offset, both
// in the coordinates of the columns handed in, the radius and the opacity.
// Distances are scaled by the radius's reciprocal (within a rounding step of
// the quotient, and the same in every form of the kernel).
struct DropRow {
    float x = 0;          // drop centre
    float dy = 0;         // (row - centre y) / radius
    float radius = 1;     // above 0
    float inv_radius = 1; // 1 / radius
    float opacity = 0;    // 0..1
    int32_t kind = 2;     // weight profile, see drop_weight
};

// The drop weight at distance s (0..1) from the centre in radii: kind 1
// 1 - s^2, 2 1 - 3 s^2 + 2 s^3, 3 1 - s, 4 (1 - s)^2, 6 min(r (1 - s), 1);
// any other kind gives s itself.
inline float drop_weight(int32_t kind, float s, float radius)
{
    const float s2 = s * s;
    switch (kind) {
    case 1:
        return 1.0f - s2;
    case 2:
        return (1.0f - 3.0f * s2) + (2.0f * s2) * s;
    case 3:
        return 1.0f - s;
    case 4:
        return (1.0f - s) * (1.0f - s);
    case 6:
        return std::min(radius * (1.0f - s), 1.0f);
    default:
        return s;
    }
}

// Coverage 0..0x10000 of the drop at `column` (pixel corners, no half-pixel
// offset): 0 outside the unit disc, else trunc(weight x opacity x 65536 + 0.5).
inline int32_t drop_coverage_at(const DropRow& drop, int32_t column)
{
    const float dx = (float(column) - drop.x) * drop.inv_radius;
    const float d2 = dx * dx + drop.dy * drop.dy;
    if (!(d2 < 1.0f))
        return 0;
    const float weight = drop_weight(drop.kind, std::sqrt(d2), drop.radius);
    return int32_t((weight * drop.opacity) * 65536.0f + 0.5f);
}

// The coverage of `count` pixels from column `first`.
void drop_coverage_row(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage);
void drop_coverage_row_portable(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage);

// ---- Projection cones

// One row of a projection: the ray from the nozzle to pixel (column, row) is
// (column - x, ry, rz); the cone has axis `axis` and cos(half-angle) `cos_a`.
struct ProjectionRow {
    float x = 0;
    float ry = 0; // row - nozzle y
    float rz = 0; // -nozzle height
    float axis[3] = {0, 0, -1};
    float cos_a = 1;
    float inv_span = 1; // 1 / (1 - cos_a)
    float opacity = 0;
    int32_t profile = 6;
};

// The weight at t (0..1, 1 on the axis): profile 1 t^2, 2 t^2 (3 - 2t),
// 3 t, 4 1 - (1 - t)^2, 5 (1 - t)^2, 6 1; other values are taken as 3.
inline float projection_weight(int32_t profile, float t)
{
    switch (profile) {
    case 1:
        return t * t;
    case 2:
        return (t * t) * (3.0f - 2.0f * t);
    case 4:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case 5:
        return (1.0f - t) * (1.0f - t);
    case 6:
        return 1.0f;
    default:
        return t;
    }
}

// opacity x weight at `column`, or -1 when the ray misses the cone (or has
// no length).
inline float projection_value_at(const ProjectionRow& row, int32_t column)
{
    const float rx = float(column) - row.x;
    const float length2 = (rx * rx + row.ry * row.ry) + row.rz * row.rz;
    if (!(length2 > 0.0f))
        return -1.0f;
    const float k = ((rx * row.axis[0] + row.ry * row.axis[1]) + row.rz * row.axis[2]) / std::sqrt(length2);
    if (!(k > row.cos_a))
        return -1.0f;
    const float t = (k - row.cos_a) * row.inv_span;
    return row.opacity * projection_weight(row.profile, t);
}

// A value 0..1 as coverage 0..0x10000, rounded to nearest; a miss (or a
// value that is not a number) gives 0. A ray a rounding step past the axis,
// or a cone with no width, can give a value above 1: it counts as 1.
inline int32_t coverage_of_value(float value)
{
    return value > 0.0f ? int32_t(std::min(value, 1.0f) * 65536.0f + 0.5f) : 0;
}

void projection_coverage_row(const ProjectionRow& row, int32_t first, int32_t count, int32_t* coverage);
void projection_coverage_row_portable(const ProjectionRow& row, int32_t first, int32_t count,
                                      int32_t* coverage);

// ---- Plain coverage blend

// Moves each pixel toward its colour by its coverage (0..0x10000): every
// colour channel becomes ch + ((source - ch) x g + 0x8000 >> 16), the top byte
// stays. g is the coverage for mask mode 1; mode 2 scales it by the pixel's
// top byte T (g = c T, g = (g + (g >> 8)) >> 8), any other mode by 255 - T.
// The colour is `colours[i]` when `colours` is given, else `colour`.
inline uint32_t blend_plain_pixel(uint32_t pixel, int32_t coverage, uint32_t colour, int32_t mask_mode)
{
    if (mask_mode != 1) {
        const int32_t top = int32_t(pixel >> 24);
        int32_t g = coverage * (mask_mode == 2 ? top : 255 - top);
        coverage = (g + (g >> 8)) >> 8;
    }
    uint32_t result = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ch = int32_t(pixel >> shift) & 0xFF;
        const int32_t source = int32_t(colour >> shift) & 0xFF;
        result |= uint32_t(ch + (((source - ch) * coverage + 0x8000) >> 16)) << shift;
    }
    return result;
}

void blend_plain_row(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                     const uint32_t* colours, int32_t mask_mode);
void blend_plain_row_portable(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                              const uint32_t* colours, int32_t mask_mode);

// The AVX2 forms: whole blocks of eight from the start of the row; they
// return how many pixels they did (a multiple of 8).
int32_t drop_coverage_row_avx2(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage);
int32_t projection_coverage_row_avx2(const ProjectionRow& row, int32_t first, int32_t count,
                                     int32_t* coverage);
int32_t blend_plain_row_avx2(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                             const uint32_t* colours, int32_t mask_mode);
