// toolkit/float_rect.h: the float rectangle.
#pragma once
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"
#include "toolkit/float_vector.h"

struct IntRect;

// Closed for the overlap test. Empty when left > right or top > bottom; operations marked
// "non-empty only" leave such a rectangle as it is. The value made from an empty IntRect
// is {1e37, 1e37, -1e37, -1e37}.
struct FloatRect {
    float left = 0, top = 0, right = 0, bottom = 0;

    void FromMacRect(const OktRect& mac);
    // Each field truncated toward zero into 16 bits.
    void ToMacRect(OktRect* out) const;
    // Left and top by floor, right and bottom by ceiling, each within 16 bits.
    void ToIntRect(IntRect* out) const;
    void FromIntRect(const IntRect& r);

    // Each side replaced only when the other's is strictly beyond it.
    void UnionWith(const FloatRect& other);
    void IntersectWith(const FloatRect& other);
    // Each axis on its own, so the empty value becomes the point.
    void ExtendToPoint(const FloatVector2& p);
    // Rectangles that touch intersect.
    bool Intersects(const FloatRect& other) const;
    // Tests left > right only.
    bool IsEmpty() const;
    // Either axis inverted.
    bool IsEmptyEitherAxis() const;
    // Left and top by floor, right and bottom by ceiling, each clamped to the 32-bit range and
    // then taken as its low 16 bits, sign-extended.
    void ToShortIntRect(IntRect* out) const;

    FloatVector2 Center() const;
    FloatVector2 CenterPoint() const; // the same as Center

    // Non-empty only. Offset takes a point of plain integers.
    void Offset(const FixedPoint& integer_point);
    void Scale(float f); // about the origin
    void ScaleAboutCenter(float f);
    void Inset(float dx, float dy);
    // Non-empty only.
    void OffsetByFloat(const FloatVector2& v);
    // Non-empty only: the 16.16 insets converted to float first.
    void InsetFixed(int32_t dx, int32_t dy);
    // Each axis on its own after conversion, so the empty value becomes the point.
    void ExtendToFixedPoint(const FixedPoint& p);

    // 0.0 when empty.
    float Width() const;
    float Height() const;

    FloatVector2 TopLeft() const { return {left, top}; }
    FloatVector2 TopRight() const { return {right, top}; }
    FloatVector2 BottomRight() const { return {right, bottom}; }
    FloatVector2 BottomLeft() const { return {left, bottom}; }
    void SetTopLeft(const FloatVector2& p) { left = p.x, top = p.y; }
    void SetTopRight(const FloatVector2& p) { right = p.x, top = p.y; }
    void SetBottomRight(const FloatVector2& p) { right = p.x, bottom = p.y; }
    void SetBottomLeft(const FloatVector2& p) { left = p.x, bottom = p.y; }
    // Top-left, top-right, bottom-right, bottom-left.
    void Corners(FloatVector2 (&out)[4]) const;

    // The corners as 16.16 points (v x 65536 + 0.5 truncated toward zero, clamped).
    enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };
    FixedPoint CornerFixed(Corner corner) const;
    FixedPoint TopLeftFixed() const { return CornerFixed(kTopLeft); }
    FixedPoint TopRightFixed() const { return CornerFixed(kTopRight); }
    FixedPoint BottomRightFixed() const { return CornerFixed(kBottomRight); }
    FixedPoint BottomLeftFixed() const { return CornerFixed(kBottomLeft); }
    void CornersFixed(FixedPoint (&out)[4]) const;
    // Sets the two sides of that corner from the 16.16 point.
    void SetCornerFixed(Corner corner, const FixedPoint& p);

    friend constexpr bool operator==(const FloatRect&, const FloatRect&) = default;
};

// Converts the four fields of a rectangle read from big-endian data to native order.
void swap_be_float4(FloatRect* r);
