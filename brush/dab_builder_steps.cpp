// brush/dab_builder_steps.cpp: the size, angle and phase steps of a dab
// build, the checks on the variant's shaping fields, and the estimate.
#include "brush/dab_builder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "brush/dab_builder_internal.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "toolkit/fixed_math.h"

namespace {

// The smallest angle step, about 2.0 degrees.
constexpr OktFixed kMinAngleStep = 2288;
// Set counts are 16-bit: a plan that needs more is refused.
constexpr int64_t kMostDabSets = std::numeric_limits<int16_t>::max();
// Bytes per table entry, as the limit has always counted them.
constexpr int64_t kTableEntryBytes = 4;
constexpr int64_t kMaskHeaderBytes = int64_t(sizeof(DabMask));

// round(x x 65536), saturating; the caller has checked x is finite.
int64_t fixed_round(double x)
{
    const double scaled = std::nearbyint(x * 65536.0);
    return int64_t(std::clamp(scaled, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// (a << 16) / b truncated, then rounded to a whole number: a 16.16 quotient
// rounded half up. b > 0.
int64_t rounded_quotient(int64_t a, int64_t b)
{
    const int64_t q = (a * 65536) / b;
    return (q + 0x8000) >> 16;
}

bool field_finite(float x)
{
    return std::isfinite(x);
}

} // namespace

int16_t round_half_up_short(double x)
{
    const double r = std::trunc(x + 0.5);
    return int16_t(std::clamp(std::isnan(r) ? 0.0 : r, -32768.0, 32767.0));
}

int16_t floor_short(double x)
{
    const double r = std::floor(x);
    return int16_t(std::clamp(std::isnan(r) ? 0.0 : r, -32768.0, 32767.0));
}

int16_t ceil_short(double x)
{
    const double r = std::ceil(x);
    return int16_t(std::clamp(std::isnan(r) ? 0.0 : r, -32768.0, 32767.0));
}

DabSizeSteps dab_size_steps(const BrushVariant& variant)
{
    const float radius = variant.radius;
    if (!field_finite(radius) || !(radius > 0.0f) || !field_finite(variant.min_radius_fraction))
        return {};
    // A fraction above 1 would step the sizes down from a dab larger than the
    // radius, one below 0 means "from the smallest dab": both are clamped.
    const double fraction = std::clamp(double(variant.min_radius_fraction), 0.0, 1.0);
    const OktFixed smallest = OktFixed(fixed_round(fraction * double(radius)));
    if (fraction == 1.0)
        return {1, smallest, 0x10000};

    // From the smallest size when it is at least a pixel, else from one pixel.
    const bool from_smallest = fraction * double(radius) >= 1.0;
    const int64_t logged =
        from_smallest ? -fixed_round(std::log(fraction)) : fixed_round(std::log(double(radius)));
    if (!field_finite(variant.radius_log))
        return {};
    const int64_t step_log = fixed_round(std::log(double(variant.radius_log)));
    // A size step at or below 1.0 (or too close to it to show in 16.16) never
    // reaches the radius.
    if (step_log <= 0)
        return {};
    const int64_t steps = std::max<int64_t>(rounded_quotient(logged, step_log), 0);
    if (steps + 1 > kMostDabSets)
        return {};
    const OktFixed factor = steps == 0 ? 0x10000 : fixed_exp(int32_t(logged / steps));
    return {int32_t(steps + 1), from_smallest ? smallest : 0x10000, factor};
}

DabAngleSteps dab_angle_steps(const BrushVariant& variant)
{
    if (!field_finite(variant.base_angle) || !field_finite(variant.delta_angle) ||
        !field_finite(variant.min_angle))
        return {};
    const OktFixed first = OktFixed(fixed_round(variant.base_angle));
    if (variant.delta_angle == 0.0f)
        return {1, first, 0};
    const int64_t least = std::max<int64_t>(fixed_round(variant.min_angle), kMinAngleStep);
    const int64_t range = fixed_round(variant.delta_angle);
    // A negative range from a damaged record steps the other way.
    const int64_t steps = rounded_quotient(range < 0 ? -range : range, least);
    if (steps == 0)
        return {1, first, 0};
    if (steps + 1 > kMostDabSets)
        return {};
    return {int32_t(steps + 1), first, OktFixed(range / steps)};
}

int16_t dab_phases(OktFixed size, int32_t dab_type)
{
    if (dab_type == kDabStaticBristle)
        return 4;
    if (size < 2 * 0x10000)
        return 8;
    if (size < 10 * 0x10000)
        return 4;
    if (size < 30 * 0x10000)
        return 2;
    return 1;
}

OktFixed dab_step_angle(const DabAngleSteps& angles, int32_t index)
{
    const int64_t angle = int64_t(angles.first) + int64_t(index) * angles.step;
    return OktFixed(
        std::clamp<int64_t>(angle, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void set_dab_rotation(OktFixed angle, OktFixed thinness)
{
    const OktFixed c = OktFracCos(angle) >> 14;
    const OktFixed s = OktFracSin(angle) >> 14;
    const OktFixed rotation[8] = {c,
                                  -s,
                                  OktFixDiv(s, thinness),
                                  OktFixDiv(c, thinness),
                                  c,
                                  OktFixMul(s, thinness),
                                  -s,
                                  OktFixMul(c, thinness)};
    std::copy(std::begin(rotation), std::end(rotation), dab_rotation);
}

DabBuildPlan plan_dab_build(const BrushVariant& variant)
{
    DabBuildPlan plan;
    plan.sizes = dab_size_steps(variant);
    plan.angles = dab_angle_steps(variant);
    bool fields_finite = field_finite(variant.thinness);
    if (variant.dab_type == kDabStaticBristle)
        fields_finite = fields_finite && field_finite(variant.factor) && field_finite(variant.rand_rad) &&
                        field_finite(variant.speckle_scale) && field_finite(variant.scale_size);
    if (!fields_finite || plan.sizes.count == 0 || plan.angles.count == 0 ||
        int64_t(plan.sizes.count) * plan.angles.count > kMostDabSets) {
        plan.refused = true;
        return plan;
    }
    plan.thinness = OktFixed(fixed_round(variant.thinness));
    plan.radius = OktFixed(fixed_round(variant.radius));
    return plan;
}

int64_t estimate_dab_table_bytes(const BrushVariant& variant)
{
    const DabBuildPlan plan = plan_dab_build(variant);
    if (plan.refused)
        return -1;
    int64_t bytes = kTableEntryBytes * plan.sizes.count * plan.angles.count;
    DabMaskShape shape;
    shape.thinness = plan.thinness;
    for (int32_t a = 0; a < plan.angles.count; ++a) {
        shape.angle = dab_step_angle(plan.angles, a);
        set_dab_rotation(shape.angle, plan.thinness);
        shape.size = plan.sizes.first;
        for (int32_t s = 0; s < plan.sizes.count;
             ++s, shape.size = OktFixMul(shape.size, plan.sizes.factor)) {
            const int32_t phases = dab_phases(shape.size, variant.dab_type);
            const OktFixed phase_step = 0x10000 / phases;
            // Only the bristle box moves with the phase; the others are one box.
            const int32_t distinct = variant.dab_type == kDabStaticBristle ? phases : 1;
            const int64_t repeat = int64_t(phases) * phases / (int64_t(distinct) * distinct);
            for (int32_t r = 0; r < distinct; ++r)
                for (int32_t c = 0; c < distinct; ++c) {
                    shape.x_offset = c * phase_step;
                    shape.y_offset = r * phase_step;
                    const DabMaskBox box = dab_mask_box(variant, shape);
                    if (box.height > 0)
                        bytes += repeat * (kMaskHeaderBytes + int64_t(box.height) * box.width);
                }
        }
    }
    return bytes;
}
