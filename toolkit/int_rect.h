// toolkit/int_rect.h: the 32-bit integer rectangle, also used with 16.16 coordinates (FixedRect).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

// Half-open: a pixel (x, y) is inside when left <= x < right and top <= y < bottom.
// Operations marked "non-empty only" leave a rectangle with right < left or bottom < top as it
// is; a zero-width rectangle is not empty for them, though it holds no pixel.
// Points are FixedPoint records holding plain integers (or 16.16 values for a FixedRect).
struct IntRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    // Arguments in the framework's order.
    void SetMacOrder(int32_t new_top, int32_t new_left, int32_t new_bottom, int32_t new_right);
    void FromMacRect(const OktRect& mac); // sign-extended
    void ToMacRect(OktRect* out) const;   // low 16 bits of each field, no clamping

    // The empty accumulator {INT_MAX, INT_MAX, INT_MIN, INT_MIN}: neutral for Union.
    void SetEmpty();
    // Min of left and top, max of right and bottom; no emptiness test.
    void Union(const IntRect& other);
    // Max of left and top, min of right and bottom; the result may be empty.
    void Intersect(const IntRect& other);
    // Shared edges allowed; no emptiness test.
    bool IsWithin(const IntRect& other) const;
    // Rectangles that only touch are disjoint.
    bool IsDisjoint(const IntRect& other) const;
    bool ContainsPoint(const FixedPoint& p) const;
    // Grows to hold the pixel p (the empty accumulator becomes the one-pixel rectangle).
    void ExtendToPixel(const FixedPoint& p);

    // Non-empty only: moves by p (OffsetPlus, OffsetBy) or by -p (OffsetMinus).
    void OffsetBy(const FixedPoint& p);
    IntRect& OffsetPlus(const FixedPoint& p);
    IntRect& OffsetMinus(const FixedPoint& p);
    // Non-empty only: negative values grow the rectangle.
    void InsetBy(int32_t dx, int32_t dy);

    // right < left or bottom < top.
    bool IsEmpty() const { return right < left || bottom < top; }

    // 0 when either axis is inverted.
    int32_t Width() const;
    int32_t Height() const;

    FixedPoint TopLeft() const { return {left, top}; }
    FixedPoint TopRight() const { return {right, top}; }
    FixedPoint BottomRight() const { return {right, bottom}; }
    FixedPoint BottomLeft() const { return {left, bottom}; }
    void SetTopLeft(const FixedPoint& p) { left = p.x, top = p.y; }
    void SetTopRight(const FixedPoint& p) { right = p.x, top = p.y; }
    void SetBottomRight(const FixedPoint& p) { right = p.x, bottom = p.y; }
    void SetBottomLeft(const FixedPoint& p) { left = p.x, bottom = p.y; }
    // Top-left, top-right, bottom-right, bottom-left.
    void GetCorners(FixedPoint (&corners)[4]) const;

    // Midpoints by division truncating toward zero.
    FixedPoint Center() const;
    // Non-empty only: each field = trunc(field x s / 65536) for a 16.16 factor s.
    void Scale(int32_t s);
    // Non-empty only: about the midpoint (left + right) >> 1, (top + bottom) >> 1 (rounding
    // down, unlike Center): field = c + trunc((field - c) x s / 65536).
    void ScaleAboutCenter(int32_t s);

    // FixedRect conversions (the record holding 16.16 coordinates).
    // Covers every pixel the fixed rectangle touches: left and top by floor, right and
    // bottom by ceiling, each then taken as a signed 16-bit value.
    void ToPixelRect(IntRect* out) const;
    // Each field << 16; an empty source (right < left or bottom < top) gives the empty accumulator.
    void FromPixelRect(const IntRect& pixels);

    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

// The same record holding 16.16 coordinates.
using FixedRect = IntRect;

// Converts the four fields of a rectangle read from big-endian data to native order.
void swap_be_rect32(IntRect* r);
