/*
 * Maps points through 16.16 matrices and their inverses for callers that supply the offsets around
 * the matrix. Forward mapping truncates, while inverse mapping rounds from doubles, so a round
 * trip need not return the exact starting point. A singular matrix is handled by a zero factor
 * rather than an error.
 */
#include "toolkit/fixed_matrix_internal.h"

#include "toolkit/geometry_internal.h"

using geometry_internal::round_to_fixed;
using geometry_internal::round_to_int32;
using geometry_internal::trunc_to_int32;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

namespace fixed_matrix {

namespace {

constexpr int32_t kOne = 0x10000;

struct RealMatrix {
    double a, b, c, d;
};

RealMatrix as_reals(const Matrix& m)
{
    return {m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0};
}

// 1/det, or 0 for a singular matrix so that everything it scales collapses to 0.
double inverse_factor(const RealMatrix& r)
{
    const double det = r.a * r.d - r.b * r.c;
    // Only an exact zero counts as singular; a tiny determinant still yields a large factor.
    return det == 0.0 ? 0.0 : 1.0 / det;
}

} // namespace

FixedPoint forward_map(const Matrix& m, const FixedPoint& p, const FixedPoint& in, const FixedPoint& out)
{
    const int32_t dx = wrap_sub(p.x, in.x);
    const int32_t dy = wrap_sub(p.y, in.y);
    // With either off-diagonal entry set, a coordinate sums two products, and truncating them
    // separately could lose an extra unit.
    if (m.b != 0 || m.c != 0) {
        // Each sum is formed before its single truncation.
        const double x = (double(dy) * m.c + double(dx) * m.a) / 65536.0;
        const double y = (double(m.b) * dx + double(m.d) * dy) / 65536.0;
        return {wrap_add(trunc_to_int32(x), out.x), wrap_add(trunc_to_int32(y), out.y)};
    }
    if (m.a == kOne && m.d == kOne)
        return {wrap_add(dx, out.x), wrap_add(dy, out.y)};
    // Scaling by 0x8000 takes an offset of 3 to 1 and -3 to -1.
    return {wrap_add(trunc_to_int32(double(dx) * m.a / 65536.0), out.x),
            wrap_add(trunc_to_int32(double(m.d) * dy / 65536.0), out.y)};
}

FixedPoint inverse_map(const Matrix& m, const FixedPoint& p, const FixedPoint& out, const FixedPoint& in)
{
    const RealMatrix r = as_reals(m);
    const double f = inverse_factor(r);
    // Subtracting as doubles avoids the 32-bit wrap that forward_map's offsets can have.
    const double u = double(p.x) - out.x;
    const double v = double(p.y) - out.y;
    return {wrap_add(round_to_int32((r.d * u - r.c * v) * f), in.x),
            wrap_add(round_to_int32((r.a * v - r.b * u) * f), in.y)};
}

Matrix inverse_matrix(const Matrix& m)
{
    const RealMatrix r = as_reals(m);
    const double f = inverse_factor(r);
    // Swaps the diagonal and negates b and c before scaling by 1/det.
    return {round_to_fixed(r.d * f), round_to_fixed(-r.b * f), round_to_fixed(-r.c * f),
            round_to_fixed(r.a * f)};
}

double real_determinant(const Matrix& m)
{
    // The sign is kept, so a mirroring matrix gives a negative result.
    const RealMatrix r = as_reals(m);
    return r.a * r.d - r.b * r.c;
}

} // namespace fixed_matrix
