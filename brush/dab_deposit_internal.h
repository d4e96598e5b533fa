// brush/dab_deposit_internal.h: what the dab-deposit files share: the brush
// expressions of the per-dab amounts and the colour-set pick.
#pragma once
#include <cmath>
#include <cstdint>

#include "brush/variant_record.h"

struct DabContext;
struct ColorSetEntries;

// One per-dab amount: the variant's expression source, the behaviour bit
// that inverts it, the variant's direction angle for it, and the kind.
struct DabExpressionAmount {
    uint8_t BrushVariant::*source;
    uint32_t invert_bit;
    float BrushVariant::*direction;
    int16_t kind;
};

inline constexpr DabExpressionAmount kSizeAmount{&BrushVariant::radius_animator, kBehaviorSizeInvert,
                                                 &BrushVariant::direction_size, 0};
inline constexpr DabExpressionAmount kAngleAmount{&BrushVariant::angle_animator, kBehaviorAngleInvert,
                                                  &BrushVariant::direction_angle, 3};
inline constexpr DabExpressionAmount kGrainAmount{&BrushVariant::grain_animator, kBehaviorGrainInvert,
                                                  &BrushVariant::direction_grain, 0};
inline constexpr DabExpressionAmount kOpacityAmount{&BrushVariant::opacity_animator, kBehaviorOpacityInvert,
                                                    &BrushVariant::direction_opacity, 0};
inline constexpr DabExpressionAmount kDepthAmount{&BrushVariant::depth_animator, kBehaviorDepthInvert,
                                                  &BrushVariant::direction_depth, 0};
inline constexpr DabExpressionAmount kColorAmount{&BrushVariant::graduation_animator, kBehaviorColorInvert,
                                                  &BrushVariant::direction_color, 0};
inline constexpr DabExpressionAmount kJitterAmount{&BrushVariant::jitter_animator, kBehaviorJitterInvert,
                                                   &BrushVariant::direction_jitter, 0};
inline constexpr DabExpressionAmount kHoseAngleAmount{&BrushVariant::angle_animator, kBehaviorAngleInvert,
                                                      &BrushVariant::direction_angle, 2};
inline constexpr DabExpressionAmount kRankAmounts[3] = {
    {&BrushVariant::rank1_animator, kBehaviorRank1Invert, &BrushVariant::direction_rank, 2},
    {&BrushVariant::rank2_animator, kBehaviorRank2Invert, &BrushVariant::direction_rank, 2},
    {&BrushVariant::rank3_animator, kBehaviorRank3Invert, &BrushVariant::direction_rank, 2},
};

// A variant field in 16.16, rounded half up: round(value x 65536). Inline
// and branch-free, as it runs for several fields on every dab.
inline int32_t fixed_of(float value)
{
    return int32_t(std::floor(double(value) * 65536.0 + 0.5));
}

// The amount's expression value (16.16, 0..1.0) for the dab context.
int32_t dab_expression(const DabExpressionAmount& amount, const DabContext* context);

// The colour-set procedure's pick: entry (r x count) >> 16; false, the colour
// unchanged, for a set without entries.
bool pick_color_set_entry(const ColorSetEntries& set, int32_t r, uint32_t* color);
