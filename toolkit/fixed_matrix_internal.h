// toolkit/fixed_matrix_internal.h: the 16.16 matrix arithmetic FixedAffine and FixedTransform share.
#pragma once
#include <cstdint>

#include "toolkit/bounding_box.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

namespace fixed_matrix {

// x' = a.x + c.y, y' = b.x + d.y, each entry 16.16.
struct Matrix {
    int32_t a, b, c, d;
};

// M (p - in) + out, truncating, with the integer fast paths for a pure offset and a pure scale.
FixedPoint forward_map(const Matrix& m, const FixedPoint& p, const FixedPoint& in, const FixedPoint& out);

// M^-1 (p - out) + in in doubles, each coordinate rounded to the nearest unit (ties to even).
// A singular matrix maps every point to `in`.
FixedPoint inverse_map(const Matrix& m, const FixedPoint& p, const FixedPoint& out, const FixedPoint& in);

// The inverse matrix with each entry rounded to 1/65536; a singular matrix gives zeros.
Matrix inverse_matrix(const Matrix& m);

// The real determinant A.D - B.C of the matrix read as reals.
double real_determinant(const Matrix& m);

// Replaces a non-empty rectangle by the bounds of its four mapped corners (the exclusive corner
// taken as a point, no + 1); an empty one (right < left or bottom < top) is left as it is.
template <class MapPoint> void map_rect_bounds(IntRect* r, MapPoint map_point)
{
    if (r->right < r->left || r->bottom < r->top)
        return;
    FixedPoint corners[4];
    r->GetCorners(corners);
    r->SetEmpty();
    for (FixedPoint& corner : corners) {
        map_point(&corner);
        int_rect_extend_to_point(corner, r);
    }
}

} // namespace fixed_matrix
