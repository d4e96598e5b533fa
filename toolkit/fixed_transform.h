// toolkit/fixed_transform.h: a 16.16 matrix with an input and an output origin.
//
// Maps x' = a.(x - inX) + c.(y - inY) + outX, y' = b.(x - inX) + d.(y - inY) + outY. The document
// view keeps its picture-to-window and window-to-picture mappings in this form. Forward mapping
// truncates toward zero; inverse mapping rounds to the nearest unit.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

struct FixedTransform {
    int32_t a = 0x10000, b = 0, c = 0, d = 0x10000; // 16.16
    int32_t outX = 0, outY = 0;
    int32_t inX = 0, inY = 0;

    void Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t new_outX, int32_t new_outY,
             int32_t new_inX, int32_t new_inY);
    void SetIdentity();
    // Copies each field to its output; a null output is skipped.
    void Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_outX,
             int32_t* out_outY, int32_t* out_inX, int32_t* out_inY) const;

    void OffsetOutput(const FixedPoint& p);
    void OffsetInput(const FixedPoint& p);

    void MapPoint(FixedPoint* p) const;
    void MapPointTo(const FixedPoint& src, FixedPoint* dst) const;
    // The same mapping in doubles, not truncated.
    void MapPointDouble(DoublePoint* p) const;
    // Through the inverse, rounded to the nearest unit; a singular matrix gives the input origin.
    void InverseMapPoint(FixedPoint* p) const;
    // The matrix alone.
    void MapVector(FixedPoint* v) const;
    // Bounds of the four mapped corners; an empty rectangle is left as it is.
    void MapRect(IntRect* r) const;

    // Inverts the matrix (entries rounded to 1/65536; a singular one becomes zero) and
    // exchanges the two origins.
    void Invert();

    // |a.d - b.c| and its square root, computed in reals and rounded to 1/65536 (16.16 results).
    int32_t Determinant() const;
    int32_t ScaleFactor() const;

    friend constexpr bool operator==(const FixedTransform&, const FixedTransform&) = default;
};
