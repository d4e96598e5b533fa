// toolkit/pix_rect.h: the integer rectangle of the toolkit's band regions and pixel blits.
//
// {left, top, right, bottom}, right and bottom exclusive for area and point tests. A rect is
// empty when top >= bottom or left >= right. Points are FixedPoint records holding plain
// integers. Unlike IntRect, the operations here never skip inverted rects unless they say so,
// and Center uses arithmetic shifts (rounding down) while the edge centres round toward zero.
#pragma once
#include <climits>
#include <cstdint>

#include "toolkit/fixed_point.h"

struct PixRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    void Set(int32_t new_left, int32_t new_top, int32_t new_right, int32_t new_bottom);
    // left and top from `top_left`, right and bottom from `bottom_right`.
    void SetFromCorners(const FixedPoint& top_left, const FixedPoint& bottom_right);
    // The rect spanned by two points: minimum and maximum per axis.
    void FromTwoPoints(const FixedPoint& a, const FixedPoint& b);
    void SetZero();
    // {INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1}.
    void SetEmptyAccumulator();

    bool IsEmpty() const;
    bool Equals(const PixRect& other) const;
    bool SameSize(const PixRect& other) const;
    // (bottom - top) x (right - left), formed in 64 bits.
    int64_t Area() const;

    // ((left + right) >> 1, (top + bottom) >> 1), sums formed in 64 bits.
    FixedPoint Center() const;
    // The middle of an edge; halves by signed division (toward zero).
    FixedPoint TopCenter() const;
    FixedPoint BottomCenter() const;
    FixedPoint LeftCenter() const;
    FixedPoint RightCenter() const;

    // left += dx, top += dy, right -= dx, bottom -= dy.
    void Inset(int32_t dx, int32_t dy);
    void Offset(int32_t dx, int32_t dy);
    void OffsetPlus(const FixedPoint& p);
    void OffsetMinus(const FixedPoint& p);
    // Each side becomes floor(side x factor + 0.5).
    void ScaleBy(float factor);

    // The point moved into the rect: at least left / top, at most right - 1 / bottom - 1.
    FixedPoint ClampPoint(const FixedPoint& p) const;
    bool ContainsPointHalfOpen(const FixedPoint& p) const;
    // False when either rect is empty; else whether `other` lies inside (edges may coincide).
    bool Contains(const PixRect& other) const;
    // The two rects share area (strict comparisons on both axes).
    bool Overlaps(const PixRect& other) const;
    bool Overlaps2(const PixRect& other) const; // the operands in the other order

    // Grows to the union, with no test for empty rects.
    void UnionWith(const PixRect& other);
    // An empty rect takes `other`; an empty `other` changes nothing; else UnionWith.
    void UnionNonEmpty(const PixRect& other);
    // Grows so that left <= x <= right and top <= y <= bottom.
    void ExtendToPoint(const FixedPoint& p);
    // Intersects with `other`. When this rect was empty or the result is empty, the rect is
    // emptied (all 0 when `zero_when_empty`, else SetEmptyAccumulator) and the answer is false.
    bool IntersectNonEmpty(const PixRect& other, bool zero_when_empty);
    // Keeps width w and height h: left = trunc(other's horizontal middle - w / 2), bottom =
    // trunc(other's vertical middle + h / 2), right = left + w, top = bottom - h.
    void CenterOn(const PixRect& other);
    // Becomes `other`'s size scaled by max(own width, own height) / max(other's width,
    // other's height), centred in a box of its own size at the origin. An `other` with no
    // extent leaves the rect unchanged (the scale would divide by zero).
    void FitInside(const PixRect& other);

    friend constexpr bool operator==(const PixRect&, const PixRect&) = default;
};

inline constexpr PixRect kPixRectZero{0, 0, 0, 0};
inline constexpr PixRect kPixRectEmptyAccumulator{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
inline constexpr PixRect kPixRectFull{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
