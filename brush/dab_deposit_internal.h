// brush/dab_deposit_internal.h: what the dab-deposit files and the rake's
// tines share: the brush expressions of the per-dab amounts, the colour-set
// pick, and the steps of laying a static dab.
#pragma once
#include <cmath>
#include <cstdint>

#include "brush/brush_state.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"

struct DabSet;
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

// ---- Laying a static dab

// Saves the paint colours and the primary slot's working forms and puts them
// back however the scope ends, so colour variability never accumulates from
// dab to dab.
class PaintColorGuard {
  public:
    PaintColorGuard() : primary_(primary_color), secondary_(secondary_color), slot_(primary_slot) {}
    ~PaintColorGuard()
    {
        primary_color = primary_;
        secondary_color = secondary_;
        primary_slot = slot_;
    }
    PaintColorGuard(const PaintColorGuard&) = delete;
    PaintColorGuard& operator=(const PaintColorGuard&) = delete;

  private:
    uint32_t primary_;
    uint32_t secondary_;
    ColorSlot slot_;
};

// Makes the primary colour, through the colour procedure (when active, on
// its HLS or RGB form), the paint colour; brought into the printable gamut
// while printable colours only is on, unless it was sampled from a clone
// source (`cloned`).
void vary_paint_color(ColorProcedure procedure, const DabContext* context, bool cloned);
// The dab's impasto depth: the depth expression x the variant's depth.
void set_dab_depth(int32_t depth_expression);

// What a static dab is laid with beside its set and point: the pick-up
// colour its colour well mixes in (moved on by the dab's bleed), its refresh
// weight (1, or the rake's tine count), and whether a clone layer takes part
// (a stroke's own dabs; a rake tine's do not).
struct StaticDabLaying {
    uint32_t* pickup_color;
    int16_t weight;
    bool clone_layer;
};
// Picks the mask at the point, fills the colour well from the clone source
// or mixes the pick-up colour in at the stroke's resaturation, and runs the
// dab procedures over the dab's span.
void lay_static_dab(const DabSet& set, const DabContext* context, const StrokePoint& point,
                    const StaticDabLaying& laying);
