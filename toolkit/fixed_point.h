// toolkit/fixed_point.h: the 32-bit point, 16.16 or plain integers (the operations serve both).
//
// Products with a 16.16 factor truncate toward zero; additions wrap at 32 bits.
#pragma once
#include <cstdint>

struct FloatVector2;

// 1.0 in 16.16.
constexpr int32_t kFixedOne = 0x10000;

struct FixedPoint {
    int32_t x = 0, y = 0;

    void Set(int32_t new_x, int32_t new_y);
    // From a point of plain integers: each coordinate << 16.
    void FromIntPoint(const FixedPoint& integer_point);

    void Add(const FixedPoint& other);
    void AddTo(const FixedPoint& other); // the same as Add
    void Subtract(const FixedPoint& other);
    void Negated(FixedPoint* out) const;

    // (trunc(x x s / 65536), trunc(y x s / 65536)) for a 16.16 factor s.
    void ScaledBy(FixedPoint* out, int32_t s) const;
    void Scale(int32_t s);
    // Scales by 1/s rounded to 1/65536; s = 0 leaves the point unchanged.
    void DividedBy(FixedPoint* out, int32_t s) const;
    void Divide(int32_t s);

    // trunc(x x x / 65536) + trunc(y x y / 65536).
    int32_t LengthSquared() const;
    // sqrt(x x x + y x y) truncated, in the units of the coordinates.
    int32_t Length() const;
    // To length 0x10000: (0, 0) stays; axis vectors become exact unit vectors; other
    // results may differ from the exact unit vector in the last bits.
    void Normalize();

    // x / 65536, y / 65536.
    void ToFloats(FloatVector2* out) const;

    friend constexpr bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

void fixed_point_sum(FixedPoint* out, const FixedPoint& a, const FixedPoint& b);
void fixed_point_difference(FixedPoint* out, const FixedPoint& a, const FixedPoint& b);
void point_difference(FixedPoint* out, const FixedPoint& a, const FixedPoint& b); // a - b as well
bool point_equal(const FixedPoint& a, const FixedPoint& b);
bool point_not_equal(const FixedPoint& a, const FixedPoint& b);

// trunc((b.y x a.x - a.y x b.x) / 65536).
int32_t fixed_cross(const FixedPoint& a, const FixedPoint& b);
// trunc(a.y x b.y / 65536) + trunc(a.x x b.x / 65536), each product truncated on its own.
int32_t fixed_dot(const FixedPoint& a, const FixedPoint& b);
// sqrt(x x x + y x y) truncated toward zero; 0 for the zero vector.
int32_t fixed_vector_length(int32_t x, int32_t y);

void fixed_point_to_float_point(const FixedPoint& p, FloatVector2* out);
// Each coordinate v becomes v x 65536 + 0.5 truncated toward zero.
void float_point_to_fixed(const FloatVector2& v, FixedPoint* out);
// v x 65536 + 0.5 truncated toward zero, with values beyond the 32-bit range clamped to it and
// NaN giving 0 (converting those is undefined).
int32_t float_to_fixed(double v);
