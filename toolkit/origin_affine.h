// toolkit/origin_affine.h: the 16.16 affine transform with an input and an
// output origin: p' = M (p - input origin) + output origin.
//
// Products of the matrix and a coordinate are formed in 64 bits and
// truncated toward zero, as FixedAffine maps.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct OriginAffine {
    int32_t a = 0x10000, b = 0; // image of the x unit vector
    int32_t c = 0, d = 0x10000; // image of the y unit vector
    FixedPoint output_origin;
    FixedPoint input_origin;

    // x' = a x + c y + tx, y' = b x + d y + ty: the output origin becomes
    // (tx, ty), the input origin (0, 0).
    void Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t tx, int32_t ty);
    // The eight fields; a null output is skipped.
    void Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_x, int32_t* out_y,
             int32_t* in_x, int32_t* in_y) const;
    // Adds the offset to the output origin.
    void OffsetOutput(const FixedPoint& offset);
    void MapPoint(FixedPoint* point) const;
    void MapPointTo(const FixedPoint& point, FixedPoint* out) const;
    // The box of the four mapped corners; an empty rectangle is left as it is.
    void MapRect(IntRect* rect) const;
};
