// The float trigonometry through the framework's 16.16 functions, and the
// point marker.
#include "media/float_trig.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_fixmath.h"
#include "platform/okt_quickdraw.h"
#include "toolkit/fixed_point.h"

namespace {

// Carries double angles and coordinates into saturated 16.16 for the framework's arctangent, sine
// and cosine and scales the answers back to float, and rounds a 16.16 point to its pixel to invert
// a square around it.
constexpr double kFixedArgumentLimit = 32767.0;
constexpr float kFixedToFloat = 1.0f / 65536.0f;
// A 2.30 fraction becomes 16.16 by this shift.
constexpr int kFractToFixedShift = 14;

} // namespace

OktFixed double_to_fixed_saturated(double v)
{
    // A NaN has no place on the axis: it is taken as 0.
    if (std::isnan(v))
        return 0;
    const double held = std::clamp(v, -kFixedArgumentLimit, kFixedArgumentLimit);
    return OktFixed(std::trunc(held * 65536.0 + 0.5));
}

float atan2_float(double y, double x)
{
    // The framework's call takes x before y, the reverse of this function's own order.
    const OktFixed angle = OktFixATan2(double_to_fixed_saturated(x), double_to_fixed_saturated(y));
    return float(angle) * kFixedToFloat;
}

float sin_float(double angle)
{
    const OktFract s = OktFracSin(double_to_fixed_saturated(angle));
    return float(s >> kFractToFixedShift) * kFixedToFloat;
}

float cos_float(double angle)
{
    const OktFract c = OktFracCos(double_to_fixed_saturated(angle));
    return float(c >> kFractToFixedShift) * kFixedToFloat;
}

int16_t fixed_coordinate_pixel(int32_t c)
{
    // Widened first so that adding the half cannot overflow. Halves go up: 0x18000 (1.5) gives 2,
    // -0x18000 gives -1.
    return int16_t((int64_t(c) + 0x8000) >> 16);
}

OktRect point_marker_rect(const FixedPoint& point)
{
    const int16_t px = fixed_coordinate_pixel(point.x);
    const int16_t py = fixed_coordinate_pixel(point.y);
    constexpr int16_t before = kPointMarkerSide / 2;
    // 5 - 2 = 3, because the bottom and right edges are exclusive: pixels px - 2 to px + 2 are
    // covered.
    constexpr int16_t after = kPointMarkerSide - before;
    return OktRect{int16_t(py - before), int16_t(px - before), int16_t(py + after), int16_t(px + after)};
}

void invert_point_marker(const FixedPoint* point)
{
    if (point == nullptr)
        return;
    const OktRect r = point_marker_rect(*point);
    OktInvertRect(&r);
}
