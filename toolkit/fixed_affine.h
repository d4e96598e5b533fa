// toolkit/fixed_affine.h: the 16.16 affine transform with translation, and its decomposed form.
//
// Maps x' = a.x + c.y + tx, y' = b.x + d.y + ty. Forward mapping truncates toward zero; the
// inverse rounds to the nearest unit. Shapes, the glyph cache and text placement place their
// outlines with it.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

// A transform as flips, scales, skew, rotation and translation, in reals. It stands for
// a = fx.xScale.s.cos(angle), b = -fx.xScale.s.sin(angle),
// c = fy.yScale.(s.sin(angle) + skew.s.cos(angle)), d = fy.yScale.(s.cos(angle) - skew.s.sin(angle)),
// with s = scale, fx = -1 when flipX (else 1), fy likewise, plus the translation (tx, ty).
struct AffineParts {
    uint8_t flipX = 0; // mirrors the first column
    uint8_t flipY = 0; // mirrors the second column
    double xScale = 1.0;
    double yScale = 1.0;
    double skew = 0.0; // shear of the second column along the first
    double scale = 1.0;
    double angle = 0.0;        // radians
    double tx = 0.0, ty = 0.0; // in real units (a 16.16 translation / 65536)

    void Set(uint8_t new_flipX, uint8_t new_flipY, double new_xScale, double new_yScale, double new_skew,
             double new_scale, double new_angle, double new_tx, double new_ty);
    void SetIdentity();
    // No flips, xScale and yScale exactly 1.0, skew 0; scale, angle and translation not looked at.
    bool IsIdentity() const;
    // Also scale exactly 1.0 and angle 0; the translation is still not looked at.
    bool IsIdentityStrict() const;
    // The flips negate the input coordinate before the matrix.
    void TransformPoint(DoublePoint* p) const;
    void TransformVector(DoublePoint* v) const; // without the translation

    friend constexpr bool operator==(const AffineParts&, const AffineParts&) = default;
};

struct FixedAffine {
    int32_t a = 0x10000, b = 0; // 16.16: image of the x unit vector
    int32_t c = 0, d = 0x10000; // 16.16: image of the y unit vector
    int32_t tx = 0, ty = 0;     // in the units of the points mapped

    void Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t new_tx, int32_t new_ty);
    void SetIdentity();
    void Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_tx,
             int32_t* out_ty) const;
    void Translate(const FixedPoint& p);

    void TransformPoint(FixedPoint* p) const;
    void TransformPointTo(const FixedPoint& src, FixedPoint* dst) const;
    // Through the inverse, rounded to the nearest unit; a singular matrix gives (0, 0).
    void InverseTransformPoint(FixedPoint* p) const;
    // Bounds of the four mapped corners; an empty rectangle is left as it is.
    void TransformRect(IntRect* r) const;
    void InverseTransformRect(IntRect* r) const;

    // Replaces the transform by its inverse: matrix entries and translation rounded to 1/65536
    // (a singular matrix becomes zero).
    void Invert();
    // This becomes this applied after other; each product truncated on its own.
    void Concat(const FixedAffine& other);
    // Scales by the 16.16 factor s about p, after the transform.
    void ScaleAbout(int32_t s, const FixedPoint& p);

    // The matrix alone, each product truncated on its own.
    void MapVector(FixedPoint* v) const;
    // The inverse matrix alone, rounded as for inverse mapping.
    void InverseMapVector(FixedPoint* v) const;

    // |trunc(d.a) - trunc(c.b)| as a real number.
    double Determinant() const;
    // sqrt of the determinant, rounded to 1/65536 (16.16).
    int32_t ScaleFactor() const;

    // When the first column is zero only `scale` = 0 and the translation are set (the rest
    // stays as for the identity). flipX stays clear and xScale 1.0.
    void Decompose(AffineParts* out) const;
    // Each matrix entry and the translation rounded to 1/65536.
    void FromParts(const AffineParts& parts);

    friend constexpr bool operator==(const FixedAffine&, const FixedAffine&) = default;
};
