/*
 * Maps points, vectors and rectangles through a 16.16 matrix placed between two origins. The
 * matrix work goes to the fixed_matrix helpers, with matrix_of packing the four entries for them.
 * Forward mapping passes the input origin first and the output origin second; inverse mapping
 * passes them the other way round.
 */
#include "toolkit/fixed_transform.h"

#include <cmath>

#include "toolkit/fixed_matrix_internal.h"
#include "toolkit/geometry_internal.h"

using fixed_matrix::Matrix;
using geometry_internal::round_to_fixed;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

namespace {

Matrix matrix_of(const FixedTransform& t)
{
    return {t.a, t.b, t.c, t.d};
}

void copy_if_wanted(int32_t* out, int32_t value)
{
    if (out != nullptr)
        *out = value;
}

} // namespace

void FixedTransform::Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t new_outX,
                         int32_t new_outY, int32_t new_inX, int32_t new_inY)
{
    *this = {new_a, new_b, new_c, new_d, new_outX, new_outY, new_inX, new_inY};
}

void FixedTransform::SetIdentity()
{
    *this = FixedTransform{};
}

void FixedTransform::Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_outX,
                         int32_t* out_outY, int32_t* out_inX, int32_t* out_inY) const
{
    copy_if_wanted(out_a, a);
    copy_if_wanted(out_b, b);
    copy_if_wanted(out_c, c);
    copy_if_wanted(out_d, d);
    copy_if_wanted(out_outX, outX);
    copy_if_wanted(out_outY, outY);
    copy_if_wanted(out_inX, inX);
    copy_if_wanted(out_inY, inY);
}

void FixedTransform::OffsetOutput(const FixedPoint& p)
{
    outX = wrap_add(outX, p.x);
    outY = wrap_add(outY, p.y);
}

void FixedTransform::OffsetInput(const FixedPoint& p)
{
    inX = wrap_add(inX, p.x);
    inY = wrap_add(inY, p.y);
}

void FixedTransform::MapPoint(FixedPoint* p) const
{
    MapPointTo(*p, p);
}

void FixedTransform::MapPointTo(const FixedPoint& src, FixedPoint* dst) const
{
    *dst = fixed_matrix::forward_map(matrix_of(*this), src, {inX, inY}, {outX, outY});
}

void FixedTransform::MapPointDouble(DoublePoint* p) const
{
    // Both differences are taken before *p is overwritten. With a = 0x20000, c = 0, inX = 10 and
    // outX = 100, x = 15 gives 5, then 10, then 110.
    const double dx = p->x - inX;
    const double dy = p->y - inY;
    *p = {(a * dx + c * dy) / 65536.0 + outX, (b * dx + d * dy) / 65536.0 + outY};
}

void FixedTransform::InverseMapPoint(FixedPoint* p) const
{
    // An identity matrix leaves a pure shift, done in wrapping integers with no division or
    // rounding.
    if (b == 0 && c == 0 && a == 0x10000 && d == 0x10000) {
        *p = {wrap_sub(wrap_add(p->x, inX), outX), wrap_sub(wrap_add(p->y, inY), outY)};
        return;
    }
    // With b = c = 0 the general inverse is exactly the division by A and D.
    *p = fixed_matrix::inverse_map(matrix_of(*this), *p, {outX, outY}, {inX, inY});
}

// Zero origins drop the translation, so the difference of two points maps the same wherever the
// origins lie.
void FixedTransform::MapVector(FixedPoint* v) const
{
    *v = fixed_matrix::forward_map(matrix_of(*this), *v, {}, {});
}

void FixedTransform::MapRect(IntRect* r) const
{
    fixed_matrix::map_rect_bounds(r, [this](FixedPoint* p) { MapPoint(p); });
}

void FixedTransform::Invert()
{
    // Solving the forward formula for x subtracts the output origin first and adds the input
    // origin last, hence the exchange. Rounded entries mean that inverting twice may not restore
    // the matrix: 0x30000 becomes 0x5555, then 0x30003.
    const Matrix inverse = fixed_matrix::inverse_matrix(matrix_of(*this));
    *this = {inverse.a, inverse.b, inverse.c, inverse.d, inX, inY, outX, outY};
}

int32_t FixedTransform::Determinant() const
{
    return round_to_fixed(std::fabs(fixed_matrix::real_determinant(matrix_of(*this))));
}

int32_t FixedTransform::ScaleFactor() const
{
    // The root turns an area factor into a length factor: a = d = 2.0 gives 2.0, and so does a =
    // 4.0 with d = 1.0.
    return round_to_fixed(std::sqrt(std::fabs(fixed_matrix::real_determinant(matrix_of(*this)))));
}
