// raster/coverage_blur.cpp: the margins and pass schedules of the coverage blurs.
#include "raster/coverage_blur.h"

#include <cmath>
#include <cstdlib>

namespace {

// 1.25 r with the 32-bit wrap-around of the engine's arithmetic.
int32_t spread(int32_t radius)
{
    return int32_t(uint32_t(radius) + uint32_t(radius >> 2));
}

// (|trunc(extent x component / 65536)| >> 16) + 1 as a 16-bit count.
int16_t axis_margin(int32_t extent, int32_t component)
{
    const int64_t projected = int64_t(extent) * component / 65536;
    return int16_t(uint16_t((std::llabs(projected) >> 16) + 1));
}

// Rounded to nearest, halves to even, as the engine's float unit rounds.
int32_t round_16_16(double value)
{
    return int32_t(std::nearbyint(value * 65536.0));
}

} // namespace

int16_t blur_margin(int32_t radius)
{
    if (radius == 0)
        return 0;
    return int16_t(uint16_t((spread(radius) >> 16) + 1));
}

void motion_blur_margin(int32_t radius, int32_t angle, int16_t* x_margin, int16_t* y_margin)
{
    if (radius == 0) {
        *x_margin = *y_margin = 0;
        return;
    }
    const BlurDirection d = blur_direction(angle);
    *x_margin = axis_margin(spread(radius), d.c);
    *y_margin = axis_margin(spread(radius), d.s);
}

BlurPasses blur_passes(int32_t radius)
{
    const int32_t log = round_16_16(std::log(double(radius) / 65536.0) / std::log(2.0));
    const int32_t whole = log >> 16;
    // Steps are 16-bit: 2^whole beyond that range is 0 there.
    const int16_t last_step = whole < 0 || whole > 30 ? 0 : int16_t(uint16_t(1u << whole));
    return {whole, log - whole * 65536, last_step};
}

BlurDirection blur_direction(int32_t angle)
{
    const double theta = double(angle) / 65536.0;
    return {round_16_16(std::cos(theta)), round_16_16(std::sin(theta))};
}
