/*
 * Does the arithmetic of a six-number affine map in floats: building it from other forms, mapping
 * points, vectors and rectangles both ways, and combining maps. The fixed-point methods convert to
 * float, call their float twin and convert back where they return a result, so each formula stands
 * in one place. No inverse is stored; each inverse call works out the determinant again, so the
 * components may be changed freely between calls.
 */
#include "text/glyphs/float_affine.h"

#include <cmath>

namespace {

// A power of two, so the multiplication itself adds no rounding: 98304 becomes 1.5.
constexpr float kAffineFixedUnit = 1.0f / 65536.0f;

// A float holds 24 significant bits, so coordinates beyond 256.0 in 16.16 can lose their lowest
// bits here.
FloatVector2 affine_point_from_fixed(const FixedPoint& p)
{
    return {float(p.x) * kAffineFixedUnit, float(p.y) * kAffineFixedUnit};
}

FixedPoint affine_point_to_fixed(const FloatVector2& v)
{
    return {float_to_fixed(v.x), float_to_fixed(v.y)};
}

// The reciprocal of the determinant, 0 for a singular matrix.
float affine_inverse_determinant(const FloatAffine& m)
{
    // Only an exact 0 counts as singular; the 0 returned then wipes out both coordinates in the
    // inverse methods instead of dividing by zero.
    const float det = m.a * m.d - m.b * m.c;
    return det == 0.0f ? 0.0f : 1.0f / det;
}

template <typename Map> void affine_map_rect(FloatRect* r, Map map)
{
    if (r->IsEmptyEitherAxis())
        return;
    FloatVector2 corners[4];
    r->Corners(corners);
    // The bounds start inside out so that the first corner replaces them. All four corners are
    // needed, since under a rotation any of them can become an extreme.
    FloatRect bounds{1e38f, 1e38f, -1e38f, -1e38f};
    for (FloatVector2& corner : corners) {
        map(&corner);
        bounds.ExtendToPoint(corner);
    }
    *r = bounds;
}

} // namespace

// Relies on the member initializers in the header, which spell the identity.
void FloatAffine::SetIdentity()
{
    *this = {};
}

void FloatAffine::Set(float new_a, float new_b, float new_c, float new_d, float new_tx, float new_ty)
{
    *this = {new_a, new_b, new_c, new_d, new_tx, new_ty};
}

void FloatAffine::SetFromFixed(int32_t fa, int32_t fb, int32_t fc, int32_t fd, int32_t ftx, int32_t fty)
{
    *this = {float(fa) * kAffineFixedUnit, float(fb) * kAffineFixedUnit,  float(fc) * kAffineFixedUnit,
             float(fd) * kAffineFixedUnit, float(ftx) * kAffineFixedUnit, float(fty) * kAffineFixedUnit};
}

void FloatAffine::FromOriginAffine(const OriginAffine& m)
{
    a = float(m.a) * kAffineFixedUnit;
    b = float(m.b) * kAffineFixedUnit;
    c = float(m.c) * kAffineFixedUnit;
    d = float(m.d) * kAffineFixedUnit;
    const float ox = float(m.outX) * kAffineFixedUnit, oy = float(m.outY) * kAffineFixedUnit;
    const float ix = float(m.inX) * kAffineFixedUnit, iy = float(m.inY) * kAffineFixedUnit;
    // The transform is out + M (p - in), so the part of the input origin is folded into the
    // offset. With a = 2, inX = 10 and outX = 3, tx is 3 - 20 = -17, and x = 10 maps to 3 again.
    tx = ox - (ix * a + iy * c);
    ty = oy - (ix * b + iy * d);
}

void FloatAffine::FromParts(const AffineParts& parts)
{
    // The angle is in radians. A point is first scaled and flipped along its own axes, then
    // skewed, rotated, scaled as a whole and offset. With an angle of pi / 2 and unit scales, (1,
    // 0) goes to (0, -1).
    const double sn = std::sin(parts.angle) * parts.scale;
    const double cs = std::cos(parts.angle) * parts.scale;
    double na = cs * parts.xScale, nb = -(sn * parts.xScale);
    if (parts.flipX)
        na = -na, nb = -nb;
    double nc = (cs * parts.skew + sn) * parts.yScale, nd = (cs - sn * parts.skew) * parts.yScale;
    if (parts.flipY)
        nc = -nc, nd = -nd;
    *this = {float(na), float(nb), float(nc), float(nd), float(parts.tx), float(parts.ty)};
}

void FloatAffine::Get(float* out_a, float* out_b, float* out_c, float* out_d, float* out_tx,
                      float* out_ty) const
{
    *out_a = a, *out_b = b, *out_c = c, *out_d = d, *out_tx = tx, *out_ty = ty;
}

void FloatAffine::GetFixed(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_tx,
                           int32_t* out_ty) const
{
    *out_a = float_to_fixed(a), *out_b = float_to_fixed(b), *out_c = float_to_fixed(c);
    *out_d = float_to_fixed(d), *out_tx = float_to_fixed(tx), *out_ty = float_to_fixed(ty);
}

void FloatAffine::Translate(const FloatVector2& v)
{
    tx += v.x;
    ty += v.y;
}

void FloatAffine::TranslateFixed(const FixedPoint& p)
{
    Translate(affine_point_from_fixed(p));
}

// Both results are computed before the point is overwritten, so the new y still uses the old x.
void FloatAffine::TransformPoint(FloatVector2* p) const
{
    *p = {a * p->x + c * p->y + tx, b * p->x + d * p->y + ty};
}

void FloatAffine::TransformFixedPoint(FixedPoint* p) const
{
    FloatVector2 v = affine_point_from_fixed(*p);
    TransformPoint(&v);
    *p = affine_point_to_fixed(v);
}

void FloatAffine::TransformVector(FloatVector2* v) const
{
    *v = {a * v->x + c * v->y, b * v->x + d * v->y};
}

void FloatAffine::InverseTransformPoint(FloatVector2* p) const
{
    const float k = affine_inverse_determinant(*this);
    // The offset was added last going forward, so it has to come off first.
    const float dx = p->x - tx, dy = p->y - ty;
    *p = {k * (d * dx - c * dy), k * (a * dy - b * dx)};
}

void FloatAffine::InverseTransformFixedPoint(FixedPoint* p) const
{
    FloatVector2 v = affine_point_from_fixed(*p);
    InverseTransformPoint(&v);
    *p = affine_point_to_fixed(v);
}

void FloatAffine::InverseTransformVector(FloatVector2* v) const
{
    const float k = affine_inverse_determinant(*this);
    *v = {k * (d * v->x - c * v->y), k * (a * v->y - b * v->x)};
}

float FloatAffine::ScaleFactor() const
{
    // The determinant is the area factor, so this is the geometric mean for uneven scales: 2 by 8
    // gives 4.
    return std::sqrt(std::fabs(a * d - b * c));
}

void FloatAffine::TransformRect(FloatRect* r) const
{
    affine_map_rect(r, [this](FloatVector2* p) { TransformPoint(p); });
}

void FloatAffine::InverseTransformRect(FloatRect* r) const
{
    affine_map_rect(r, [this](FloatVector2* p) { InverseTransformPoint(p); });
}

void FloatAffine::ScaleAbout(float f, const FloatVector2& p)
{
    a *= f, b *= f, c *= f, d *= f;
    // This is p + f (t - p) rearranged, which keeps p in place. With f = 2, p.x = 10 and tx = 4,
    // tx becomes 4 - 6 = -2. The point is in target coordinates.
    tx += (1 - f) * (p.x - tx);
    ty += (1 - f) * (p.y - ty);
}

void FloatAffine::ScaleAboutFixed(int32_t f, const FixedPoint& p)
{
    ScaleAbout(float(f) * kAffineFixedUnit, affine_point_from_fixed(p));
}

// The six values are complete before the assignment, so `o` may be this same object. If this moves
// by 5 and `o` doubles, x = 1 goes to 2 and then to 7.
void FloatAffine::Concat(const FloatAffine& o)
{
    *this = {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
             b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}
