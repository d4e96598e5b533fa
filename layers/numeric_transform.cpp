// layers/numeric_transform.cpp: the two conversions between a forward
// matrix and (scale, scale, angle, slant), the duplicate transform, and what
// the Set Transform dialog shows and applies.
#include "layers/numeric_transform.h"

#include <cmath>
#include <limits>

#include "layers/floater_transform.h"
#include "layers/image_pyramid.h"
#include "layers/selection_state.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"

FloaterTransform g_duplicate_transform = [] {
    FloaterTransform t = identity_floater_transform(0, 0);
    t.dest_x = 100 * 65536;
    t.dest_y = 100 * 65536;
    return t;
}();

namespace {

// a x 2^30 / k, the quotient of a 16.16 value by a 2.30 fraction; false when
// k is 0 or the quotient leaves 32 bits.
bool divide_by_fraction(int32_t a, OktFract k, int32_t* out)
{
    // On either failure the output is left untouched.
    if (k == 0)
        return false;
    // The 64-bit product cannot overflow: 2^31 times 2^30 is 2^61. For example 65536 (1.0) by 2^29
    // (0.5) gives 131072, which is 2.0.
    const int64_t q = (int64_t(a) * (int64_t(1) << 30)) / k;
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return false;
    *out = int32_t(q);
    return true;
}

// An offset in pixels as 16.16: x 65536 + 0.5, truncated toward zero, only
// when 16.16 can hold it.
bool offset_to_fixed(double value, int32_t* out)
{
    // Only the verdict of this conversion counts; the stored value is worked out separately, with
    // its own rounding.
    int32_t in_range = 0;
    if (!transform_real_to_fixed(value, &in_range))
        return false;
    *out = int32_t(value * 65536.0 + 0.5);
    return true;
}

bool is_edit_item(int16_t item)
{
    // Item 5 is missing because it is the constrain check box, which holds no number.
    return item == 3 || item == 4 || item == 6 || item == 7;
}

} // namespace

void transform_to_angle_and_scale(const FloaterTransform& t, TransformParameters* out)
{
    // The pair (fxx, fyx) is where the x axis goes and (fxy, fyy) where the y axis goes.
    const int32_t fxx = t.forwards_xx, fxy = t.forwards_xy, fyx = t.forwards_yx, fyy = t.forwards_yy;
    TransformParameters p;
    p.angle = -OktFixATan2(fxx, fyx);
    p.h_scale = fixed_hypot(fxx, fyx);
    if (p.h_scale == 0) {
        // The x axis maps to nothing: there is no direction to divide out.
        p.v_scale = 0;
        p.slant = 0;
        *out = p;
        return;
    }
    // Cosine and sine of the x axis's direction, as 2.30 fractions.
    const OktFract c = OktFracDiv(fxx, p.h_scale), s = OktFracDiv(fyx, p.h_scale);
    // The part of the y axis's image that stands at right angles to the x axis's image, which is
    // the determinant divided by h_scale. A mirrored matrix therefore gives a negative v_scale.
    p.v_scale = OktFracMul(fyy, c) + OktFracMul(fxy, -s);
    // The difference of two directions may pass a half turn: the same slant
    // is shown within one.
    int32_t slant = OktFixATan2(fxy, fyy) - OktFixATan2(fxx, fyx) - kHalfPiFixed;
    // With the x axis at 170 degrees and the y axis at -100, the difference less 90 is -360, which
    // comes back to 0. The result lies above -pi and up to pi.
    while (slant > kPiFixed)
        slant -= 2 * kPiFixed;
    while (slant <= -kPiFixed)
        slant += 2 * kPiFixed;
    p.slant = slant;
    *out = p;
}

void angle_and_scale_to_transform(const TransformParameters& p, FloaterTransform* t)
{
    // The same sign change as in transform_to_angle_and_scale, so the two undo each other.
    const OktFixed a = -p.angle;
    const int32_t fxx = OktFracMul(p.h_scale, OktFracCos(a));
    const int32_t fyx = OktFracMul(p.h_scale, OktFracSin(a));
    // Direction of the y axis's image: a right angle past the x axis, plus the slant.
    const OktFixed b = a + p.slant + kHalfPiFixed;
    // Dividing by this cosine keeps v_scale the height across the x axis, however far the y axis
    // leans. With v_scale 1.0, angle 0 and slant 60 degrees, b is 150 degrees, so fxy is -0.866 /
    // 0.5 = -1.732 and fyy is 0.5 / 0.5 = 1.0.
    const OktFract k = OktFracCos(p.slant);
    int32_t fxy = 0, fyy = 0;
    // A slant whose cosine is (nearly) 0 stretches the y axis past any
    // number: the matrices stay as they were.
    if (!divide_by_fraction(OktFracMul(p.v_scale, OktFracCos(b)), k, &fxy) ||
        !divide_by_fraction(OktFracMul(p.v_scale, OktFracSin(b)), k, &fyy))
        return;
    // Written only after both divisions have passed, so a refused slant never leaves half a
    // matrix.
    t->forwards_xx = fxx;
    t->forwards_xy = fxy;
    t->forwards_yx = fyx;
    t->forwards_yy = fyy;
    // When this rounds to 0 the backward matrix keeps its old values beside the new forward one.
    // Two scales of 1 percent, about 655 each, still give 6 or 7.
    const int32_t det = OktFixMul(fxx, fyy) - OktFixMul(fxy, fyx);
    if (det != 0)
        update_backwards_matrix(t);
}

bool set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale, double slant,
                             double angle)
{
    // Tested before the clamps, because fmax and fmin return the other operand for a NaN and would
    // turn it into a limit.
    if (!std::isfinite(slant) || !std::isfinite(angle))
        return false;
    int32_t dest_x = 0, dest_y = 0, slant_half_turns = 0, angle_half_turns = 0;
    slant = std::fmin(std::fmax(slant, -kDuplicateSlantLimit), kDuplicateSlantLimit);
    angle = std::fmin(std::fmax(angle, -kDuplicateAngleLimit), kDuplicateAngleLimit);
    // Everything that can fail is converted before the global is touched. Slant and angle become
    // half turns here: 45 degrees is 0.25, or 16384.
    if (!offset_to_fixed(h_offset, &dest_x) || !offset_to_fixed(v_offset, &dest_y) ||
        !transform_real_to_fixed(slant / 180.0, &slant_half_turns) ||
        !transform_real_to_fixed(angle / 180.0, &angle_half_turns))
        return false;
    int32_t lowest = 0, highest = 0;
    (void)transform_real_to_fixed(kDuplicateScaleMinimum, &lowest);
    (void)transform_real_to_fixed(kDuplicateScaleMaximum, &highest);
    TransformParameters p;
    // A zero or negative scale is raised to the minimum, so a script cannot mirror the copies this
    // way.
    p.h_scale = std::min(std::max(h_scale, lowest), highest);
    p.v_scale = std::min(std::max(v_scale, lowest), highest);
    // Half turns times pi give radians: 16384 becomes 51472, about 0.785.
    p.angle = OktFixMul(angle_half_turns, kPiFixed);
    p.slant = OktFixMul(slant_half_turns, kPiFixed);
    g_duplicate_transform.dest_x = dest_x;
    g_duplicate_transform.dest_y = dest_y;
    angle_and_scale_to_transform(p, &g_duplicate_transform);
    return true;
}

bool set_transform_slant_allowed(double degrees)
{
    // Both ends are refused: 79.9 passes, 80 and 90 do not, 90.1 passes.
    return !(degrees >= kSetTransformSlantRefusedLow && degrees <= kSetTransformSlantRefusedHigh);
}

FloaterRecord* set_transform_source_of(const FloaterRecord* floater)
{
    if (floater == nullptr || floater->type == kFloaterGroup || floater->type == kFloaterShape)
        return nullptr;
    // Level 0 serves as the source; a floater marked as a pyramid but without one yields null.
    if (floater->transform_kind == kTransformPyramid)
        return floater->transform_pyramid != nullptr ? floater->transform_pyramid->levels[0] : nullptr;
    if (floater->transform_kind == kTransformSource)
        return floater->transform_source;
    return nullptr;
}

bool set_transform_fields_of(const FloaterRecord* floater, SetTransformFields* out)
{
    if (floater == nullptr || floater->type == kFloaterGroup || floater->type == kFloaterShape ||
        floater->transform_kind == kTransformNone)
        return false;
    SetTransformFields f;
    transform_to_angle_and_scale(floater->transform, &f.parameters);
    // The comparison is exact, so scales that differ by 1/65536 after rounding open with constrain
    // off.
    f.constrain = f.parameters.h_scale == f.parameters.v_scale ? 1 : 0;
    f.retain_mask = floater->transform_retain_mask != 0 ? 1 : 0;
    // Any mode other than nearest is shown as bilinear.
    f.interpolation = floater->transform_interpolation == kTransformNearest ? 0 : 1;
    *out = f;
    return true;
}

void set_transform_item_value(const SetTransformFields& fields, int16_t item, double* out)
{
    const TransformParameters& p = fields.parameters;
    switch (item) {
    // 98304 is 1.5 and is shown as 150.0 percent.
    case 3:
        *out = double(p.h_scale) / 65536.0 * 100.0;
        return;
    case 4:
        *out = double(p.v_scale) / 65536.0 * 100.0;
        return;
    // Radians to degrees: 51472 is shown as 45.0.
    case 6:
        *out = double(p.angle) / 65536.0 * kDegreesPerRadian;
        return;
    case 7:
        *out = double(p.slant) / 65536.0 * kDegreesPerRadian;
        return;
    default:
        *out = 0.0;
    }
}

bool set_transform_item_edited(SetTransformFields* fields, int16_t item, double value)
{
    if (!is_edit_item(item) || !std::isfinite(value))
        return false;
    TransformParameters& p = fields->parameters;
    int32_t fixed = 0;
    if (item == 3 || item == 4) {
        // A refused value leaves the fields at the last accepted one.
        if (value < kSetTransformScaleMinimum || value > kSetTransformScaleMaximum ||
            !transform_real_to_fixed(value * 0.01, &fixed))
            return false;
        if (item == 3 || fields->constrain)
            p.h_scale = fixed;
        if (item == 4 || fields->constrain)
            p.v_scale = fixed;
        return true;
    }
    // Typing 85 digit by digit takes the 8 and then ignores 85, so the slant stays at 8 degrees
    // until another value is accepted.
    if (item == 7 && !set_transform_slant_allowed(value))
        return false;
    if (!transform_real_to_fixed(value * kRadiansPerDegree, &fixed))
        return false;
    (item == 6 ? p.angle : p.slant) = fixed;
    return true;
}

bool apply_set_transform_fields(FloaterRecord* floater, const SetTransformFields& fields)
{
    FloaterRecord* source = set_transform_source_of(floater);
    DocumentRecord* document = front_document();
    if (source == nullptr || document == nullptr)
        return false;
    // Opened before the first change to the floater, so a refusal here leaves it as it was.
    if (undo_begin_objects(kSetTransformUndoLabel) == nullptr)
        return false;
    (void)undo_note_transform_state(floater);
    // The centre of the source stays where it was on screen.
    const OktRect& r = source->bounds;
    // Halving comes last to keep half pixels: edges 0 and 5 give 163840, which is 2.5.
    const int32_t cx = int32_t((int32_t(r.left) + r.right) * 65536 / 2);
    const int32_t cy = int32_t((int32_t(r.top) + r.bottom) * 65536 / 2);
    int32_t before_x = 0, before_y = 0, after_x = 0, after_y = 0;
    // The centre has to be mapped with the old matrix before the next call replaces it.
    map_point_affine(floater->transform, cx, cy, &before_x, &before_y);
    angle_and_scale_to_transform(fields.parameters, &floater->transform);
    map_point_affine(floater->transform, cx, cy, &after_x, &after_y);
    // If the centre was at 100 and now lands at 130, the destination moves by -30 and brings it
    // back.
    floater->transform.dest_x += before_x - after_x;
    floater->transform.dest_y += before_y - after_y;
    floater->transform_retain_mask = fields.retain_mask;
    // Called on both sides of the render, first with the floater's old bounds and then with its
    // new ones.
    update_dynamic_floaters_above(document, floater);
    floater->mask_in_use = 1;
    floater->transform_interpolation = fields.interpolation == 1 ? kTransformBilinear : kTransformNearest;
    // A copy, because rendering can change the bounds and the old area is needed for the redraw.
    const OktRect before = floater->bounds;
    (void)render_pending_transform(floater);
    update_dynamic_floaters_above(document, floater);
    undo_close_step();
    // What the floater covered before and covers now is drawn again.
    OktRect changed = floater->bounds;
    union_rect_into(before, &changed);
    picture_invalidate_rect(document, changed);
    // Recorded last, so the script gets the destination already shifted to hold the centre.
    record_set_transform(floater->transform, floater->transform_retain_mask,
                         floater->transform_interpolation);
    return true;
}
