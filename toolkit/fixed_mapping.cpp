/*
 * Carries recorded coordinates into the current picture by subtracting the source origin, scaling,
 * and adding the destination origin, one axis at a time. Fixed-point, integer and double points
 * share this scheme, while lengths use the scale alone. Sums are formed in 64 bits and clamped
 * before they are narrowed.
 */
#include "toolkit/fixed_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_fixmath.h"

namespace {

int32_t mapping_saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t map_fixed(int32_t value, int32_t origin, int32_t scale, int32_t destination)
{
    const int32_t offset = mapping_saturate(int64_t(value) - origin);
    return mapping_saturate(int64_t(OktFixMul(offset, scale)) + destination);
}

// A 16.16 result rounded to an integer pixel coordinate in 0..32767.
int16_t round_to_coordinate(int64_t fixed)
{
    return int16_t(std::clamp<int64_t>((fixed + 0x8000) >> 16, 0, INT16_MAX));
}

int16_t map_coordinate(int16_t value, int32_t origin, int32_t scale, int32_t destination)
{
    // For value 10, origin 0x20000, scale 0x8000 and destination 0x10000, the offset is 0x80000,
    // the product 0x40000 and the sum 0x50000, giving 5.
    const int32_t offset = mapping_saturate((int64_t(value) << 16) - origin);
    return round_to_coordinate(int64_t(OktFixMul(offset, scale)) + destination);
}

int16_t scale_length(int16_t value, int32_t scale)
{
    // Lengths may be negative, so they are clamped to the full 16-bit range instead of starting at
    // 0.
    const int64_t scaled = (int64_t(OktFixMul(int32_t(value) * 65536, scale)) + 0x8000) >> 16;
    return int16_t(std::clamp<int64_t>(scaled, INT16_MIN, INT16_MAX));
}

int32_t double_to_fixed(double v)
{
    const double scaled = std::trunc(65536.0 * v + 0.5);
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

void FixedMapping::MapPoint(FixedPoint& point) const
{
    point.x = map_fixed(point.x, srcX, scaleX, dstX);
    point.y = map_fixed(point.y, srcY, scaleY, dstY);
}

void FixedMapping::MapMacPoint(OktPoint& point) const
{
    point.h = map_coordinate(point.h, srcX, scaleX, dstX);
    point.v = map_coordinate(point.v, srcY, scaleY, dstY);
}

void FixedMapping::MapMacRect(OktRect& rect) const
{
    // The vertical coordinate comes first in the initializer.
    OktPoint top_left{rect.top, rect.left}, bottom_right{rect.bottom, rect.right};
    MapMacPoint(top_left);
    MapMacPoint(bottom_right);
    rect = {top_left.v, top_left.h, bottom_right.v, bottom_right.h};
}

void FixedMapping::ScaleH(int16_t& value) const
{
    value = scale_length(value, scaleX);
}

void FixedMapping::ScaleV(int16_t& value) const
{
    value = scale_length(value, scaleY);
}

bool FixedMapping::MapDoublePoint(DoublePoint& point) const
{
    // Checked before converting, since a NaN would pass through the clamp and its cast to an
    // integer is undefined.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    FixedPoint fixed{double_to_fixed(point.x), double_to_fixed(point.y)};
    MapPoint(fixed);
    point = {fixed.x / 65536.0, fixed.y / 65536.0};
    return true;
}
