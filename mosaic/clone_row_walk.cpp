// mosaic/clone_row_walk.cpp: the mapped positions of a transformed clone row.
//
// Along a row (y fixed) the affine map is linear in x, the bilinear map is
// quadratic (its frame coordinates s and t are linear, s t quadratic) and the
// perspective map is a ratio of two linear terms. The walk keeps 32.32
// positions and adds the row's first (and, for the quadratic, second)
// differences per pixel; each chunk starts from the exact double map, so a
// 64-pixel chunk stays well within 1/65536 pixel. Chunks that reach beyond
// kWalkLimit pixels are mapped point by point and saturate.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mosaic/clone_rows_internal.h"

namespace {

constexpr double kFraction32 = 4294967296.0;
constexpr double kWalkLimit = 1 << 28;
// Below this w (1 at the centre of the destination quadrilateral) a point
// lies at or beyond the horizon.
constexpr double kMinPerspectiveW = 1.0e-9;

int32_t fixed_of_walk(int64_t position)
{
    return int32_t(std::clamp<int64_t>(position >> 16, INT32_MIN, INT32_MAX));
}

int64_t walk_of(double value)
{
    return std::llround(value * kFraction32);
}

void exact_positions(const CloneMapping& mapping, int32_t x, int32_t y, int count, int32_t* u, int32_t* v)
{
    for (int i = 0; i < count; ++i) {
        double su = 0.0, sv = 0.0;
        clone_map_point(mapping, x + i + 0.5, y + 0.5, &su, &sv);
        u[i] = clone_fixed_saturated(su);
        v[i] = clone_fixed_saturated(sv);
    }
}

// One coordinate along the row: value + first i + second i^2.
struct RowPolynomial {
    double value = 0.0, first = 0.0, second = 0.0;
    bool walkable(int count) const
    {
        return std::fabs(value) + std::fabs(first) * count + std::fabs(second) * count * count < kWalkLimit;
    }
};

void walk_polynomial(const RowPolynomial& p, int count, int32_t* out)
{
    int64_t at = walk_of(p.value);
    int64_t step = walk_of(p.first + p.second);
    const int64_t step_change = walk_of(2.0 * p.second);
    for (int i = 0; i < count; ++i) {
        out[i] = fixed_of_walk(at);
        at += step;
        step += step_change;
    }
}

void walk_perspective(const CloneMapping& mapping, double xc, double yc, int count, int32_t* u, int32_t* v)
{
    const auto& m = mapping.m;
    const double p0 = m[0][0] * xc + m[0][1] * yc + m[0][2];
    const double q0 = m[1][0] * xc + m[1][1] * yc + m[1][2];
    const double w0 = m[2][0] * xc + m[2][1] * yc + m[2][2];
    for (int i = 0; i < count; ++i) {
        const double w = w0 + m[2][0] * i;
        if (!(w > kMinPerspectiveW)) {
            u[i] = v[i] = INT32_MIN;
            continue;
        }
        const double scale = 65536.0 / w;
        const double fu = std::clamp((p0 + m[0][0] * i) * scale, -2147483648.0, 2147483647.0);
        const double fv = std::clamp((q0 + m[1][0] * i) * scale, -2147483648.0, 2147483647.0);
        u[i] = int32_t(fu);
        v[i] = int32_t(fv);
    }
}

} // namespace

void clone_walk_positions(const CloneMapping& mapping, int32_t x, int32_t y, int count, int32_t* u,
                          int32_t* v)
{
    const double xc = x + 0.5, yc = y + 0.5;
    const auto& m = mapping.m;
    RowPolynomial pu, pv;
    switch (mapping.kind) {
    case CloneMapKind::identity:
    case CloneMapKind::offset:
        exact_positions(mapping, x, y, count, u, v);
        return;
    case CloneMapKind::perspective:
        walk_perspective(mapping, xc, yc, count, u, v);
        return;
    case CloneMapKind::affine:
        clone_map_point(mapping, xc, yc, &pu.value, &pv.value);
        pu.first = m[0][0];
        pv.first = m[1][0];
        break;
    case CloneMapKind::bilinear: {
        const double s = m[0][0] * xc + m[0][1] * yc + m[0][2], ds = m[0][0];
        const double t = m[1][0] * xc + m[1][1] * yc + m[1][2], dt = m[1][0];
        const auto& k = mapping.k;
        clone_map_point(mapping, xc, yc, &pu.value, &pv.value);
        pu.first = k[0][1] * ds + k[0][2] * dt + k[0][3] * (s * dt + t * ds);
        pv.first = k[1][1] * ds + k[1][2] * dt + k[1][3] * (s * dt + t * ds);
        pu.second = k[0][3] * ds * dt;
        pv.second = k[1][3] * ds * dt;
        break;
    }
    }
    if (!pu.walkable(count) || !pv.walkable(count)) {
        exact_positions(mapping, x, y, count, u, v);
        return;
    }
    walk_polynomial(pu, count, u);
    walk_polynomial(pv, count, v);
}
