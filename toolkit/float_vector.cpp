/*
 * Normalises and compares float vectors, and converts float colour channels to and from packed
 * bytes. Packing truncates, so a channel of 0.5 becomes 127.
 */
#include "toolkit/float_vector.h"

#include <cmath>

namespace {

// The single-precision reciprocal of 255 that the colour conversion has always used.
constexpr float kInv255 = 0.003921569f;

uint32_t channel_byte(float channel)
{
    const float v = channel * 255.0f;
    // The range is settled before the cast, which is undefined for floats outside uint32_t.
    if (v > 255.0f)
        return 255;
    if (v > 0.0f)
        return uint32_t(v);
    return 0; // negative values and NaN
}

} // namespace

void FloatVector2::Normalize()
{
    const float length = std::sqrt(x * x + y * y);
    if (length == 0.0f)
        return;
    const float inv = 1.0f / length;
    x *= inv;
    y *= inv;
}

bool FloatVector2::IsEqual(const FloatVector2& other) const
{
    constexpr float kTolerance = 0.00001f;
    return std::fabs(x - other.x) <= kTolerance && std::fabs(y - other.y) <= kTolerance;
}

void FloatColor3::FromRGB(uint32_t packed)
{
    r = float((packed >> 16) & 0xFF) * kInv255;
    g = float((packed >> 8) & 0xFF) * kInv255;
    b = float(packed & 0xFF) * kInv255;
}

uint32_t FloatColor3::ToRGB() const
{
    // Each term is at most 255 before its shift, so no sum carries into the neighbouring channel.
    return (channel_byte(r) << 16) + (channel_byte(g) << 8) + channel_byte(b);
}
