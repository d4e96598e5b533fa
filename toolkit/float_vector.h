// toolkit/float_vector.h: float and double points and the float colour.
#pragma once
#include <cstdint>

// A float point or direction.
struct FloatVector2 {
    float x = 0, y = 0;

    // Scales to unit length; a zero vector is left as it is.
    void Normalize();
    // True when x and y each differ by at most 0.00001.
    bool IsEqual(const FloatVector2& other) const;

    void Set(float new_x, float new_y) { x = new_x, y = new_y; }
    // Both coordinates times 1 / s.
    void DivideBy(float s)
    {
        const float k = 1.0f / s;
        x *= k, y *= k;
    }
    static FloatVector2 Difference(const FloatVector2& a, const FloatVector2& b)
    {
        return {a.x - b.x, a.y - b.y};
    }
    static FloatVector2 Sum(const FloatVector2& a, const FloatVector2& b) { return {a.x + b.x, a.y + b.y}; }
    static FloatVector2 Scaled(const FloatVector2& v, float s) { return {v.x * s, v.y * s}; }
    // v times 1 / s.
    static FloatVector2 Quotient(const FloatVector2& v, float s) { return Scaled(v, 1.0f / s); }

    friend constexpr bool operator==(const FloatVector2&, const FloatVector2&) = default;
};

// A point in doubles, for mappings that must not truncate.
struct DoublePoint {
    double x = 0, y = 0;
    friend constexpr bool operator==(const DoublePoint&, const DoublePoint&) = default;
};

// Colour channels, nominally 0.0 .. 1.0.
struct FloatColor3 {
    float r = 0, g = 0, b = 0;

    // From a packed 0x00RRGGBB word.
    void FromRGB(uint32_t packed);
    // Each channel x 255 truncated toward zero and clamped to 0 .. 255, packed as 0x00RRGGBB.
    uint32_t ToRGB() const;

    friend constexpr bool operator==(const FloatColor3&, const FloatColor3&) = default;
};
