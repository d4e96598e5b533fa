// brush/spatter_brush_rows.h: the per-row kernels of the two spray engines:
// the coverage of a soft round drop and of the projection airbrush's cone
// along one pixel row, the plain coverage blend of a row of 32-bit pixels,
// and drops and projections laid straight into a tile.
//
// Each kernel has a portable form, the reference, and an AVX2 form taken at
// run time that gives exactly the same values: the float arithmetic is done
// in the same order with the same single-precision operations (no fused
// multiply-add; a projection's row spans in the same double-precision ones),
// and the last pixels of a row take the same lane arithmetic in one more
// block, masked, or with no coverage in its other lanes. The per-pixel
// functions below are the reference formulas themselves.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/engine_helpers.h"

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

// The cone dot(P - N, D) = c |P - N| on the paper, squared, as
// a px^2 + b px py + c py^2 + d px + e py + f = 0 with p = P - N; inside the
// cone's section the left side is above 0.
struct ProjectionConic {
    double a, b, c, d, e, f;
};

// The conic of `cone` (its nozzle at height -rz over the paper).
inline ProjectionConic projection_conic(const ProjectionRow& cone)
{
    const double dx = cone.axis[0], dy = cone.axis[1], dz = cone.axis[2], c = cone.cos_a,
                 h = -double(cone.rz);
    return {dx * dx - c * c,    2.0 * dx * dy,      dy * dy - c * c,
            -2.0 * dz * h * dx, -2.0 * dz * h * dy, h * h * (dz * dz - c * c)};
}

// The columns of row `py` (relative to the nozzle) that can lie inside the
// ellipse, relative to the nozzle: between the conic's roots on that row,
// with two pixels of margin so that rounding never drops a pixel the
// per-pixel test accepts. A row the ellipse only grazes keeps a few pixels
// around the vertex. False when the roots are not numbers: then the whole
// row is tested.
inline bool projection_row_roots(const ProjectionConic& q, double py, double* low, double* high)
{
    const double a1 = q.b * py + q.d, a0 = (q.c * py + q.e) * py + q.f;
    const double root = std::sqrt(std::max(a1 * a1 - 4.0 * q.a * a0, 0.0));
    const double r1 = (-a1 - root) / (2.0 * q.a), r2 = (-a1 + root) / (2.0 * q.a);
    *low = std::min(r1, r2) - 2.0;
    *high = std::max(r1, r2) + 2.0;
    return std::isfinite(*low) && std::isfinite(*high);
}

// The columns [first, end) of the row `ry` below the nozzle at column `x`
// that can be painted, cut to [left, right) (all of it when the roots are
// not numbers); empty when first is not below end.
inline void projection_row_span(const ProjectionConic& q, float x, float ry, int32_t left, int32_t right,
                                int32_t* first, int32_t* end)
{
    double low = 0, high = 0;
    *first = left;
    *end = right;
    if (!projection_row_roots(q, double(ry), &low, &high))
        return;
    *first = int32_t(std::clamp(std::floor(double(x) + low), double(left), double(right)));
    *end = int32_t(std::clamp(std::ceil(double(x) + high), double(left), double(right)));
}

// An opacity held to 0..1 (a value that is not a number gives 0).
inline float spray_unit_opacity(float opacity)
{
    return opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f;
}

// ---- Plain coverage blend

// Moves each pixel toward its colour by its coverage (0..0x10000) with
// blend_coverage_plain and the mask mode. The colour is `colours[i]` when
// `colours` is given, else `colour`. `room` (at least `count`) is how many
// pixels from `pixels` lie in the same buffer: the vector form may read the
// ones past the row and write them back unchanged.
void blend_plain_row(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                     const uint32_t* colours, int32_t mask_mode, int32_t room);
void blend_plain_row_portable(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                              const uint32_t* colours, int32_t mask_mode);

// ---- A drop laid straight into a tile of plain pixels

// The columns [first, end) of row `row` (tile coordinates) that the drop
// centred on row `y` can cover, cut to [left, right): the chord of its disc
// with a pixel of margin on each side, which keeps every pixel the coverage
// formula covers. Sets drop->dy for the row; false when no column is left.
inline bool drop_row_span(DropRow* drop, float y, int32_t row, int32_t left, int32_t right, int32_t* first,
                          int32_t* end)
{
    drop->dy = (float(row) - y) * drop->inv_radius;
    const float rest = 1.0f - drop->dy * drop->dy;
    if (!(rest > 0.0f))
        return false;
    const float half = drop->radius * std::sqrt(rest);
    *first = int32_t(std::clamp(std::floor(drop->x - half) - 1.0f, float(left), float(right)));
    *end = int32_t(std::clamp(std::ceil(drop->x + half) + 2.0f, float(left), float(right)));
    return *first < *end;
}

// Drops of one size and profile laid straight into a tile of kDropTileSide x
// kDropTileSide plain 32-bit pixels, one after the other. Each drop has its
// centre and its area in layer coordinates; the part of the area inside the
// tile's clip is painted: in each row the span of drop_row_span gets the
// coverage of drop_coverage_row blended by blend_coverage_plain with the
// drop's colour (what drop_coverage_row then blend_plain_row give, without a
// coverage buffer).
constexpr int32_t kDropTileSide = 240;
struct DropShape {
    float radius = 1;     // above 0
    float inv_radius = 1; // 1 / radius
    int32_t kind = 2;     // weight profile, see drop_weight
};
// No member initializers: arrays of them are filled, not cleared.
struct DropArea {
    float x, y;
    float opacity; // 0..1
    uint32_t colour;
    int32_t left, top, right, bottom;
};
struct DropTile {
    uint32_t* pixels = nullptr;
    int32_t left = 0, top = 0; // layer coordinates of the tile's first pixel
    // The pixels that may be painted, tile coordinates, inside the tile.
    int32_t clip_left = 0, clip_top = 0, clip_right = kDropTileSide, clip_bottom = kDropTileSide;
};
void drop_blend_areas(const DropShape& shape, const DropArea* areas, int32_t count, const DropTile& tile,
                      int32_t mask_mode);
void drop_blend_areas_portable(const DropShape& shape, const DropArea* areas, int32_t count,
                               const DropTile& tile, int32_t mask_mode);

// The row record of a drop of `shape` laid over `area`, its centre's column
// that of the area; drop_row_span sets its dy row by row.
inline DropRow drop_row_of(const DropShape& shape, const DropArea& area)
{
    DropRow row;
    row.x = area.x;
    row.radius = shape.radius;
    row.inv_radius = shape.inv_radius;
    row.opacity = area.opacity;
    row.kind = shape.kind;
    return row;
}

// A drop's area moved into the tile and cut to its clip, and its centre in
// tile coordinates; false when nothing of it is left.
inline bool drop_area_in_tile(const DropArea& area, const DropTile& tile, DropArea* out)
{
    out->x = area.x - float(tile.left);
    out->y = area.y - float(tile.top);
    out->opacity = area.opacity;
    out->colour = area.colour;
    out->left = std::max(area.left - tile.left, tile.clip_left);
    out->top = std::max(area.top - tile.top, tile.clip_top);
    out->right = std::min(area.right - tile.left, tile.clip_right);
    out->bottom = std::min(area.bottom - tile.top, tile.clip_bottom);
    return out->left < out->right && out->top < out->bottom;
}

// ---- A projection laid straight into a tile of plain pixels

// One projection in a tile of kDropTileSide x kDropTileSide plain 32-bit
// pixels: the cone (`cone.x` the nozzle's column in tile coordinates, its
// `ry` unused), the nozzle's row, the conic about the nozzle and the colour,
// and the rectangle to paint (tile coordinates, inside the tile). Each row's
// span of projection_row_span gets the coverage of projection_coverage_row
// blended by blend_coverage_plain (what those two and blend_plain_row give,
// without a coverage buffer). The vector form may test pixels outside the
// span: the span only spares pixels the formula gives no coverage.
// No initializers on its own fields: one is filled for every projection.
struct ProjectionArea {
    ProjectionRow cone;
    float y;
    ProjectionConic conic;
    uint32_t colour;
    int32_t left, top, right, bottom;
};
void projection_blend_area(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode);
void projection_blend_area_portable(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode);

// The AVX2 forms, each over the whole row (or areas): blocks of eight, the
// last one masked to what is left.
void drop_blend_areas_avx2(const DropShape& shape, const DropArea* areas, int32_t count, const DropTile& tile,
                           int32_t mask_mode);
void drop_coverage_row_avx2(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage);
void projection_coverage_row_avx2(const ProjectionRow& row, int32_t first, int32_t count, int32_t* coverage);
void projection_blend_area_avx2(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode);
void blend_plain_row_avx2(uint32_t* pixels, const int32_t* coverage, int32_t count, uint32_t colour,
                          const uint32_t* colours, int32_t mask_mode, int32_t room);
