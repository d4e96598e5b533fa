// text/glyphs/float_affine.h: the float affine transform that places glyphs.
//
// A point (x, y) maps to (a x + c y + tx, b x + d y + ty); a vector maps without tx, ty. It is
// the float twin of FixedAffine: glyph outlines, the baseline curve and the placement of every
// glyph work in floats, and compositing hands the text renderer a translation in this form.
#pragma once
#include <cstdint>

#include "toolkit/fixed_affine.h"
#include "toolkit/fixed_point.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/origin_affine.h"

struct FloatAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    void SetIdentity();
    void Set(float new_a, float new_b, float new_c, float new_d, float new_tx, float new_ty);
    // Each 16.16 component divided by 65536.
    void SetFromFixed(int32_t fa, int32_t fb, int32_t fc, int32_t fd, int32_t ftx, int32_t fty);
    // Maps every point as the two-origin transform does.
    void FromOriginAffine(const OriginAffine& m);
    // Flips, scales, skew, rotation and offsets, computed in doubles.
    void FromParts(const AffineParts& parts);

    void Get(float* out_a, float* out_b, float* out_c, float* out_d, float* out_tx, float* out_ty) const;
    // Each component as 16.16 (x 65536 + 0.5 truncated toward zero, clamped to 32 bits).
    void GetFixed(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_tx,
                  int32_t* out_ty) const;

    void Translate(const FloatVector2& v);
    void TranslateFixed(const FixedPoint& p);

    void TransformPoint(FloatVector2* p) const;
    void TransformFixedPoint(FixedPoint* p) const;
    void TransformVector(FloatVector2* v) const;
    // Through the inverse; a singular transform (determinant 0) maps everything to (0, 0).
    void InverseTransformPoint(FloatVector2* p) const;
    void InverseTransformFixedPoint(FixedPoint* p) const;
    void InverseTransformVector(FloatVector2* v) const;

    // sqrt(|a d - b c|): one target unit measures 1 / ScaleFactor source units.
    float ScaleFactor() const;

    // Bounds of the four mapped corners; an empty rectangle is left as it is.
    void TransformRect(FloatRect* r) const;
    void InverseTransformRect(FloatRect* r) const;

    // This transform followed by a scaling by f about p.
    void ScaleAbout(float f, const FloatVector2& p);
    void ScaleAboutFixed(int32_t f, const FixedPoint& p);

    // This becomes `other` followed by this transform.
    void Concat(const FloatAffine& other);

    friend constexpr bool operator==(const FloatAffine&, const FloatAffine&) = default;
};
