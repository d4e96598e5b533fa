/*
 * Applies, combines and inverts 16.16 affine transforms, and converts them to and from separate
 * flips, scale, skew and angle. Point mapping and inversion hand the matrix to the shared
 * fixed_matrix routines, with the translation passed as an offset; Concat and ScaleAbout work
 * entry by entry with fixed-point products. Decompose and FromParts go through doubles and share
 * one sign convention for the angle, so a change to one must be matched in the other.
 */
#include "toolkit/fixed_affine.h"

#include <cmath>

#include "toolkit/fixed_matrix_internal.h"
#include "toolkit/geometry_internal.h"

using fixed_matrix::Matrix;
using geometry_internal::fixed_product;
using geometry_internal::round_to_fixed;
using geometry_internal::round_to_int32;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

namespace {

// Skews this close to 0 are rounding noise of the decomposition.
constexpr double kSkewEpsilon = 1e-6;

struct RealMatrix {
    double a, b, c, d;
};

// The matrix the parts stand for, flips included.
RealMatrix matrix_of_parts(const AffineParts& p)
{
    // Each flip negates a whole column, so flipX affects a and b, and flipY affects c and d.
    const double fx = p.flipX ? -1.0 : 1.0;
    const double fy = p.flipY ? -1.0 : 1.0;
    const double s_cos = p.scale * std::cos(p.angle);
    const double s_sin = p.scale * std::sin(p.angle);
    return {fx * p.xScale * s_cos, -fx * p.xScale * s_sin, fy * p.yScale * (s_sin + p.skew * s_cos),
            fy * p.yScale * (s_cos - p.skew * s_sin)};
}

Matrix matrix_of(const FixedAffine& t)
{
    return {t.a, t.b, t.c, t.d};
}

} // namespace

void AffineParts::Set(uint8_t new_flipX, uint8_t new_flipY, double new_xScale, double new_yScale,
                      double new_skew, double new_scale, double new_angle, double new_tx, double new_ty)
{
    *this = {new_flipX, new_flipY, new_xScale, new_yScale, new_skew, new_scale, new_angle, new_tx, new_ty};
}

void AffineParts::SetIdentity()
{
    *this = AffineParts{};
}

bool AffineParts::IsIdentity() const
{
    // The exact test on skew can succeed after Decompose because that snaps tiny skews to 0 and
    // leaves xScale at 1.0.
    return !flipX && !flipY && xScale == 1.0 && yScale == 1.0 && skew == 0.0;
}

bool AffineParts::IsIdentityStrict() const
{
    return IsIdentity() && scale == 1.0 && angle == 0.0;
}

void AffineParts::TransformPoint(DoublePoint* p) const
{
    TransformVector(p);
    p->x += tx;
    p->y += ty;
}

void AffineParts::TransformVector(DoublePoint* v) const
{
    // The matrix is rebuilt, sine and cosine included, on each call; for many points, FromParts
    // gives a fixed-point transform that avoids this.
    const RealMatrix m = matrix_of_parts(*this);
    *v = {m.a * v->x + m.c * v->y, m.b * v->x + m.d * v->y};
}

void FixedAffine::Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t new_tx,
                      int32_t new_ty)
{
    *this = {new_a, new_b, new_c, new_d, new_tx, new_ty};
}

void FixedAffine::SetIdentity()
{
    *this = FixedAffine{};
}

void FixedAffine::Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_tx,
                      int32_t* out_ty) const
{
    *out_a = a;
    *out_b = b;
    *out_c = c;
    *out_d = d;
    *out_tx = tx;
    *out_ty = ty;
}

void FixedAffine::Translate(const FixedPoint& p)
{
    tx = wrap_add(tx, p.x);
    ty = wrap_add(ty, p.y);
}

void FixedAffine::TransformPoint(FixedPoint* p) const
{
    // Source and destination may be the same point, since the mapped result is complete before it
    // is stored.
    TransformPointTo(*p, p);
}

void FixedAffine::TransformPointTo(const FixedPoint& src, FixedPoint* dst) const
{
    *dst = fixed_matrix::forward_map(matrix_of(*this), src, {}, {tx, ty});
}

void FixedAffine::InverseTransformPoint(FixedPoint* p) const
{
    *p = fixed_matrix::inverse_map(matrix_of(*this), *p, {tx, ty}, {});
}

void FixedAffine::TransformRect(IntRect* r) const
{
    // Under rotation or skew any corner can become an extreme, so two opposite corners would not
    // be enough.
    fixed_matrix::map_rect_bounds(r, [this](FixedPoint* p) { TransformPoint(p); });
}

void FixedAffine::InverseTransformRect(IntRect* r) const
{
    fixed_matrix::map_rect_bounds(r, [this](FixedPoint* p) { InverseTransformPoint(p); });
}

void FixedAffine::Invert()
{
    // The inverse translation is -(M^-1 t). For a = d = 0x20000 and tx = 0x30000, the inverse a is
    // 0x8000 and the new tx is -0x18000. A singular matrix gives a zero inverse, and so a zero
    // translation too.
    const Matrix inverse = fixed_matrix::inverse_matrix(matrix_of(*this));
    // The new translation takes the old one back through the rounded inverse matrix.
    const double x = (double(inverse.a) * tx + double(inverse.c) * ty) / 65536.0;
    const double y = (double(inverse.b) * tx + double(inverse.d) * ty) / 65536.0;
    *this = {inverse.a, inverse.b, inverse.c, inverse.d, round_to_int32(-x), round_to_int32(-y)};
}

void FixedAffine::Concat(const FixedAffine& other)
{
    // Each column of the other matrix, and its translation, goes through this matrix.
    FixedPoint first_column{other.a, other.b};
    // Working on copies leaves both operands unchanged until the final assignment, so a transform
    // can be concatenated with itself.
    FixedPoint second_column{other.c, other.d};
    FixedPoint translation{other.tx, other.ty};
    MapVector(&first_column);
    MapVector(&second_column);
    MapVector(&translation);
    *this = {first_column.x,
             first_column.y,
             second_column.x,
             second_column.y,
             wrap_add(translation.x, tx),
             wrap_add(translation.y, ty)};
}

void FixedAffine::ScaleAbout(int32_t s, const FixedPoint& p)
{
    // The new translation t + (1 - s)(p - t) equals s t + (1 - s) p, which keeps p fixed. With s =
    // 0x8000, tx = 0x20000 and p.x = 0x40000, keep is 0x8000 and tx becomes 0x30000, halfway to p.
    const int32_t keep = wrap_sub(0x10000, s);
    *this = {fixed_product(s, a),
             fixed_product(s, b),
             fixed_product(s, c),
             fixed_product(s, d),
             wrap_add(tx, fixed_product(keep, wrap_sub(p.x, tx))),
             wrap_add(ty, fixed_product(keep, wrap_sub(p.y, ty)))};
}

// Both results are formed before v is overwritten, so the second still reads the old x.
void FixedAffine::MapVector(FixedPoint* v) const
{
    *v = {wrap_add(fixed_product(c, v->y), fixed_product(a, v->x)),
          wrap_add(fixed_product(b, v->x), fixed_product(d, v->y))};
}

void FixedAffine::InverseMapVector(FixedPoint* v) const
{
    *v = fixed_matrix::inverse_map(matrix_of(*this), *v, {}, {});
}

double FixedAffine::Determinant() const
{
    // The absolute value drops the sign a mirroring matrix would give, which keeps the square root
    // in ScaleFactor defined.
    return std::fabs(double(fixed_product(d, a)) - double(fixed_product(c, b))) / 65536.0;
}

int32_t FixedAffine::ScaleFactor() const
{
    // The root of the area factor is a mean linear scale: a = d = 0x20000 gives determinant 4.0
    // and factor 0x20000.
    return round_to_fixed(std::sqrt(Determinant()));
}

void FixedAffine::Decompose(AffineParts* out) const
{
    AffineParts parts;
    parts.tx = tx / 65536.0;
    parts.ty = ty / 65536.0;
    const double ra = a / 65536.0;
    const double rb = b / 65536.0;
    const double rc = c / 65536.0;
    const double rd = d / 65536.0;
    // The first column's length becomes the overall scale, which is why xScale can stay 1.0.
    const double s = std::sqrt(ra * ra + rb * rb);
    parts.scale = s;
    if (s == 0.0) {
        *out = parts;
        return;
    }
    const double x = ra / s;
    // Negated because b stands for -scale.sin(angle).
    const double y = -rb / s;
    parts.angle = std::atan2(y, x);
    // This is the determinant divided by s, so dividing by s again gives the second column's scale
    // relative to the first. For a = 2.0, d = 3.0 and no skew, s is 2, this is 3 and yScale is
    // 1.5.
    const double det_over_s = x * rd + y * rc;
    parts.yScale = det_over_s / s;
    // A mirrored matrix is recorded as flipY, keeping yScale non-negative.
    if (parts.yScale < 0.0) {
        parts.yScale = -parts.yScale;
        parts.flipY = 1;
    }
    // Parallel columns have no finite skew; it stays 0 rather than becoming inf or NaN.
    if (det_over_s != 0.0) {
        // Solves c's equation for the skew, or d's when the cosine is 0, as at a quarter turn,
        // where the first form would divide by zero. det_over_s keeps its sign here, so flipY is
        // already accounted for.
        const double skew = x != 0.0 ? (rc / det_over_s - y) / x : -(rd / det_over_s - x) / y;
        parts.skew = (skew > -kSkewEpsilon && skew < kSkewEpsilon) ? 0.0 : skew;
    }
    *out = parts;
}

void FixedAffine::FromParts(const AffineParts& parts)
{
    const RealMatrix m = matrix_of_parts(parts);
    *this = {round_to_fixed(m.a), round_to_fixed(m.b),      round_to_fixed(m.c),
             round_to_fixed(m.d), round_to_fixed(parts.tx), round_to_fixed(parts.ty)};
}
