// toolkit/origin_affine.h: the 16.16 affine transform with an input and an
// output origin, p' = M (p - input origin) + output origin, as shapes and
// their strokes are mapped from picture to block or window coordinates.
//
// It is the view's two-origin transform (FixedTransform: Get, OffsetOutput,
// MapPoint, MapPointTo, MapRect) with the plain affine setter beside it.
#pragma once
#include <cstdint>

#include "toolkit/fixed_transform.h"

struct OriginAffine : FixedTransform {
    // x' = a x + c y + tx, y' = b x + d y + ty: the output origin becomes
    // (tx, ty), the input origin (0, 0).
    void Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t tx, int32_t ty)
    {
        FixedTransform::Set(new_a, new_b, new_c, new_d, tx, ty, 0, 0);
    }
    using FixedTransform::Set;
};
