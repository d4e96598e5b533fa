/*
 * Rectangle arithmetic on integer sides, where right and bottom lie just outside the covered area.
 * Widths and sums of sides are mostly taken in 64 bits or double, since they can exceed int32,
 * while moves go through the wrapping helpers. An empty rectangle has two standard forms,
 * kPixRectZero and the inverted accumulator, and they behave differently in unions. Some
 * operations ask IsEmpty first; others compare the sides as they stand, so their results for empty
 * rectangles differ.
 */
#include "toolkit/pix_rect.h"

#include <algorithm>
#include <cmath>

#include "toolkit/geometry_internal.h"

using geometry_internal::trunc_to_int32;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

void PixRect::Set(int32_t new_left, int32_t new_top, int32_t new_right, int32_t new_bottom)
{
    *this = {new_left, new_top, new_right, new_bottom};
}

void PixRect::SetFromCorners(const FixedPoint& top_left, const FixedPoint& bottom_right)
{
    *this = {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// The points may come in any order, unlike in SetFromCorners, which keeps the sides as given and
// can produce an inverted rectangle.
void PixRect::FromTwoPoints(const FixedPoint& a, const FixedPoint& b)
{
    *this = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void PixRect::SetZero()
{
    *this = kPixRectZero;
}

// The sides start inverted at the extremes, so the first rectangle or point merged in replaces
// them. After ExtendToPoint with (5, 7) the sides are 5, 7, 5, 7, which still counts as empty.
void PixRect::SetEmptyAccumulator()
{
    *this = {INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1};
}

bool PixRect::IsEmpty() const
{
    return top >= bottom || left >= right;
}

bool PixRect::Equals(const PixRect& other) const
{
    return *this == other;
}

bool PixRect::SameSize(const PixRect& other) const
{
    return int64_t(right) - left == int64_t(other.right) - other.left &&
           int64_t(bottom) - top == int64_t(other.bottom) - other.top;
}

// Inverted sides are not treated specially: one inverted direction gives a negative area, and two
// give a positive one.
int64_t PixRect::Area() const
{
    return (int64_t(bottom) - top) * (int64_t(right) - left);
}

namespace {

// Rounds down where the next helper rounds toward zero, so they differ for odd negative sums: with
// left -3 and right 0, Center gives x = -2 and TopCenter gives -1.
int32_t pix_half_sum_floor(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + b) >> 1);
}

int32_t pix_half_sum_toward_zero(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + b) / 2);
}

} // namespace

FixedPoint PixRect::Center() const
{
    return {pix_half_sum_floor(left, right), pix_half_sum_floor(top, bottom)};
}

FixedPoint PixRect::TopCenter() const
{
    return {pix_half_sum_toward_zero(left, right), top};
}

FixedPoint PixRect::BottomCenter() const
{
    return {pix_half_sum_toward_zero(left, right), bottom};
}

FixedPoint PixRect::LeftCenter() const
{
    return {left, pix_half_sum_toward_zero(top, bottom)};
}

FixedPoint PixRect::RightCenter() const
{
    return {right, pix_half_sum_toward_zero(top, bottom)};
}

// Negative amounts enlarge the rectangle; amounts past half its size leave it inverted.
void PixRect::Inset(int32_t dx, int32_t dy)
{
    *this = {wrap_add(left, dx), wrap_add(top, dy), wrap_sub(right, dx), wrap_sub(bottom, dy)};
}

void PixRect::Offset(int32_t dx, int32_t dy)
{
    *this = {wrap_add(left, dx), wrap_add(top, dy), wrap_add(right, dx), wrap_add(bottom, dy)};
}

void PixRect::OffsetPlus(const FixedPoint& p)
{
    Offset(p.x, p.y);
}

void PixRect::OffsetMinus(const FixedPoint& p)
{
    // Negating through wrap_sub keeps INT_MIN from overflowing.
    Offset(wrap_sub(0, p.x), wrap_sub(0, p.y));
}

void PixRect::ScaleBy(float factor)
{
    const auto scaled = [factor](int32_t side) {
        // Each side is rounded by itself, with halves going up, so shared edges stay shared but
        // widths may change: by 0.5, the sides 0 and 1 become 0 and 1, while 1 and 2 both become
        // 1.
        return trunc_to_int32(std::floor(side * double(factor) + 0.5));
    };
    *this = {scaled(left), scaled(top), scaled(right), scaled(bottom)};
}

FixedPoint PixRect::ClampPoint(const FixedPoint& p) const
{
    // The upper bound is applied last, so for an empty rectangle it wins: left = right = 10 gives
    // x = 9 for any p.
    return {std::min(std::max(p.x, left), right - 1), std::min(std::max(p.y, top), bottom - 1)};
}

bool PixRect::ContainsPointHalfOpen(const FixedPoint& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool PixRect::Contains(const PixRect& other) const
{
    // An empty rectangle neither contains anything nor is contained.
    if (IsEmpty() || other.IsEmpty())
        return false;
    return left <= other.left && top <= other.top && other.right <= right && other.bottom <= bottom;
}

bool PixRect::Overlaps(const PixRect& other) const
{
    // Strict comparisons mean that touching edges do not overlap: one right side at 4 and another
    // left side at 4 gives false.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

bool PixRect::Overlaps2(const PixRect& other) const
{
    return other.Overlaps(*this);
}

// Empty rectangles are not skipped: a zero rectangle pulls the union to the origin, while the
// accumulator form adds nothing. UnionNonEmpty is for inputs that may be zero.
void PixRect::UnionWith(const PixRect& other)
{
    *this = {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
             std::max(bottom, other.bottom)};
}

void PixRect::UnionNonEmpty(const PixRect& other)
{
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    UnionWith(other);
}

// The point lands on the edge, so one that sets right or bottom is not inside by
// ContainsPointHalfOpen.
void PixRect::ExtendToPoint(const FixedPoint& p)
{
    *this = {std::min(left, p.x), std::min(top, p.y), std::max(right, p.x), std::max(bottom, p.y)};
}

bool PixRect::IntersectNonEmpty(const PixRect& other, bool zero_when_empty)
{
    const bool was_empty = IsEmpty();
    *this = {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
             std::min(bottom, other.bottom)};
    if (!was_empty && !IsEmpty())
        return true;
    // A failed intersection is replaced by a standard empty form: sides 0, 0, 4, 4 and 4, 0, 8, 4
    // leave 4, 0, 4, 4, which is not kept. The accumulator form suits a caller that goes on to
    // build a union.
    if (zero_when_empty)
        SetZero();
    else
        SetEmptyAccumulator();
    return false;
}

void PixRect::CenterOn(const PixRect& other)
{
    const int64_t w = int64_t(right) - left;
    const int64_t h = int64_t(bottom) - top;
    const double middle_x = (double(other.left) + other.right) / 2.0;
    const double middle_y = (double(other.top) + other.bottom) / 2.0;
    // Only left and bottom are rounded; right and top follow from the size, which therefore stays
    // exact. A 3 by 3 rectangle centred on 0, 0, 10, 10 becomes 3, 3, 6, 6.
    left = trunc_to_int32(middle_x - double(w) / 2.0);
    bottom = trunc_to_int32(middle_y + double(h) / 2.0);
    right = int32_t(left + w);
    top = int32_t(bottom - h);
}

void PixRect::FitInside(const PixRect& other)
{
    const double other_w = double(other.right) - other.left;
    const double other_h = double(other.bottom) - other.top;
    const double other_extent = std::max(other_w, other_h);
    // Leaves this rectangle unchanged when other has no positive extent, which also avoids
    // dividing by zero.
    if (!(other_extent > 0.0))
        return;
    const double w = double(right) - left;
    const double h = double(bottom) - top;
    // The result takes other's proportions, with its longer side equal to this rectangle's longer
    // side. A 100 by 100 rectangle and a 200 by 50 other give scale 0.5 and a size of 100 by 25.
    const double scale = std::max(w, h) / other_extent;
    const double new_w = other_w * scale;
    const double new_h = other_h * scale;
    // The position is counted from 0, not from the old left and top: in that example the sides
    // become 0, 37, 100, 62.
    left = trunc_to_int32((w - new_w) / 2.0);
    top = trunc_to_int32((h - new_h) / 2.0);
    right = left + trunc_to_int32(new_w);
    bottom = top + trunc_to_int32(new_h);
}
