// brush/expression_params.cpp: expression sources, their inversions and the
// direction-amount controls.
#include "brush/expression_params.h"

#include "brush/dab_deposit.h"
#include "script/recording.h"
#include "script/state_binding.h"

namespace {

using P = ExpressionProperty;
using V = BrushVariant;

// The same number 36 stands in the three rank rows of kRows, which share the one direction_rank
// member, so a change here must be made there too.
constexpr int16_t kStateDirectionRank = 36;

// clang-format off
constexpr ExpressionPropertyRow kRows[kExpressionPropertyCount] = {
    {P::Size,         &V::radius_animator,       19,  166, 394, kBehaviorSizeInvert,         85,  167, 543, &V::direction_size,         163, 38, 381},
    {P::Angle,        &V::angle_animator,        24,  146, 384, kBehaviorAngleInvert,        90,  147, 533, &V::direction_angle,        152, 27, 370},
    {P::FeatureSize,  &V::feature_size_animator, 82,  154, 388, kBehaviorFeatureSizeInvert,  93,  155, 537, &V::direction_feature,      156, 31, 374},
    {P::Flow,         &V::flow_animator,         83,  156, 389, kBehaviorFlowInvert,         94,  157, 538, &V::direction_flow,         157, 32, 375},
    {P::Jitter,       &V::jitter_animator,       20,  160, 391, kBehaviorJitterInvert,       86,  161, 540, &V::direction_jitter,       159, 34, 377},
    {P::Opacity,      &V::opacity_animator,      22,  162, 392, kBehaviorOpacityInvert,      87,  163, 541, &V::direction_opacity,      160, 35, 378},
    {P::Grain,        &V::grain_animator,        21,  158, 390, kBehaviorGrainInvert,        88,  159, 539, &V::direction_grain,        158, 33, 376},
    {P::Color,        &V::graduation_animator,   23,  150, 386, kBehaviorColorInvert,        89,  151, 535, &V::direction_color,        154, 29, 372},
    {P::Bleed,        &V::bleed_animator,        48,  148, 385, kBehaviorBleedInvert,        92,  149, 534, &V::direction_bleed,        153, 28, 371},
    {P::Resaturation, &V::resat_animator,        47,  164, 393, kBehaviorResaturationInvert, 91,  165, 542, &V::direction_resaturation, 162, 37, 380},
    {P::Depth,        &V::depth_animator,        114, 152, 387, kBehaviorDepthInvert,        115, 153, 536, &V::direction_depth,        155, 30, 373},
    {P::Rank1,        &V::rank1_animator,        52,  241, 428, kBehaviorRank1Invert,        116, 242, 554, &V::direction_rank,         161, 36, 379},
    {P::Rank2,        &V::rank2_animator,        53,  243, 429, kBehaviorRank2Invert,        117, 244, 555, &V::direction_rank,         161, 36, 379},
    {P::Rank3,        &V::rank3_animator,        54,  245, 430, kBehaviorRank3Invert,        118, 246, 556, &V::direction_rank,         161, 36, 379},
    {P::Volume,       &V::volume_animator,       135, 168, 395, kBehaviorVolumeInvert,       136, 169, 544, &V::direction_volume,       164, 39, 382},
};
// clang-format on

bool is_rank(P property)
{
    // The ranks need their own path because they share one direction amount: whether its control
    // is enabled depends on three sources, not on one row.
    return property == P::Rank1 || property == P::Rank2 || property == P::Rank3;
}

// Tests codes, not palette indices, and relies on the source codes being contiguous between the
// two named ends. The wide parameter lets an index of 32767 plus one arrive as 32768 instead of
// wrapping.
bool is_source_code(int32_t code)
{
    return code >= kExpressionNone && code <= kExpressionSequential;
}

} // namespace

// The span views a constant static array, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const ExpressionPropertyRow> expression_property_rows()
{
    return kRows;
}

const ExpressionPropertyRow& expression_property_row(ExpressionProperty property)
{
    // The enumerator's value is the array position and the row's own property column is not
    // consulted, so kRows must stay in the order of ExpressionProperty. There is no range check.
    return kRows[static_cast<int>(property)];
}

// Applies a choice made by list position: stores the source in the variant, adjusts the control of
// its direction amount and records the change. Which members and numbers are touched comes from
// the property's row, so a new property needs a row rather than new code here.
void change_expression_source(ExpressionProperty property, int16_t index)
{
    // Positions count from 0 and codes are one higher: position 2 is code 3. An unknown code
    // returns before anything has been changed or recorded.
    const int32_t code = int32_t(index) + 1;
    if (!is_source_code(code))
        return;
    const ExpressionPropertyRow& row = expression_property_row(property);
    const uint8_t byte = uint8_t(code);
    // Stored before the steps below, since update_direction_rank_control reads the three rank
    // sources back from the variant.
    current_variant.*row.source = byte;
    // The direction amount matters to the controls just when the source is kExpressionAngle; for
    // other sources its control is disabled.
    const bool direction = byte == kExpressionAngle;

    if (is_rank(property)) {
        update_direction_rank_control(1);
        record_param16(row.source_param, byte);
        // The state value is the zero-based position again, so code 3 is shown as 2, while the
        // recorded parameter keeps the code.
        set_state_value(row.source_state, int16_t(byte - 1), true);
        return;
    }
    // Jitter has a further condition: with a projection or rendered dab its direction control
    // stays disabled even when the source is kExpressionAngle. The dab type is read at the time of
    // this call.
    if (property == P::Jitter) {
        const int32_t t = current_variant.dab_type;
        enable_state_objects(direction && t != kDabProjection && t != kDabRendered, row.direction_state,
                             true);
    } else {
        enable_state_objects(direction, row.direction_state, false);
    }
    // Runs after the new source is in the variant, so the procedure is chosen with that source in
    // place.
    if (property == P::Color)
        select_color_variability_proc();
    // Records the code and not the position, which is the form play_expression_source accepts
    // without adding one.
    record_param16(row.source_param, byte);
}

// Like the handlers after it, this fixes the property and passes the zero-based position on; range
// checking and recording are left to change_expression_source.
void change_expression_palette_radius(int16_t index)
{
    change_expression_source(P::Size, index);
}
void change_expression_palette_angle(int16_t index)
{
    change_expression_source(P::Angle, index);
}
void change_expression_palette_feature_size(int16_t index)
{
    change_expression_source(P::FeatureSize, index);
}
void change_expression_palette_flow(int16_t index)
{
    change_expression_source(P::Flow, index);
}
void change_expression_palette_jitter(int16_t index)
{
    change_expression_source(P::Jitter, index);
}
// Concentration is the Opacity property here: it writes opacity_animator.
void change_expression_palette_concentration(int16_t index)
{
    change_expression_source(P::Opacity, index);
}
// Penetration is the Grain property here: it writes grain_animator.
void change_expression_palette_penetration(int16_t index)
{
    change_expression_source(P::Grain, index);
}
void change_expression_palette_color(int16_t index)
{
    change_expression_source(P::Color, index);
}
void change_expression_palette_bleed(int16_t index)
{
    change_expression_source(P::Bleed, index);
}
void change_expression_palette_resaturation(int16_t index)
{
    change_expression_source(P::Resaturation, index);
}
void change_expression_palette_depth(int16_t index)
{
    change_expression_source(P::Depth, index);
}
void change_expression_palette_volume(int16_t index)
{
    change_expression_source(P::Volume, index);
}
// The three rank handlers take the early-return branch, so a change to one rank re-evaluates the
// shared direction control from all three.
void change_rank_1(int16_t index)
{
    change_expression_source(P::Rank1, index);
}
void change_rank_2(int16_t index)
{
    change_expression_source(P::Rank2, index);
}
void change_rank_3(int16_t index)
{
    change_expression_source(P::Rank3, index);
}

void update_direction_rank_control(int16_t mode)
{
    const BrushVariant& v = current_variant;
    // One following rank is enough. If rank 1 leaves kExpressionAngle while rank 3 still uses it,
    // the control stays enabled, provided the stroke type is image hose.
    const bool any_rank_follows = v.rank1_animator == kExpressionAngle ||
                                  v.rank2_animator == kExpressionAngle ||
                                  v.rank3_animator == kExpressionAngle;
    // The mode does not affect whether the control is enabled; it only sets the last argument,
    // which is true for mode 0 and false for the 1 passed by change_expression_source.
    enable_state_objects(v.stroke_type == kStrokeImageHose && any_rank_follows, kStateDirectionRank,
                         mode == 0);
}

// Sets or clears one bit of behavior_flags and leaves the others alone. For the parameters in
// kExpressionInputs, expression_flags later shifts that bit down to bit 0, so the bit constants
// and those shifts must agree.
void change_expression_invert(ExpressionProperty property, int16_t flag)
{
    const ExpressionPropertyRow& row = expression_property_row(property);
    // Any nonzero flag, negative ones included, becomes 1, so the recording and the state flag
    // receive 0 or 1 and not the raw argument.
    const uint8_t on = flag != 0 ? 1 : 0;
    if (on != 0)
        current_variant.behavior_flags |= row.invert_bit;
    else
        current_variant.behavior_flags &= ~row.invert_bit;
    record_param16(row.invert_param, on);
    set_state_flag(row.invert_state, on, true);
}

// The first argument is ignored by this handler and by the other invert handlers below; the new
// setting is carried by flag alone.
void change_expression_size_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Size, flag);
}
void change_expression_angle_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Angle, flag);
}
void change_expression_feature_size_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::FeatureSize, flag);
}
void change_expression_flow_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Flow, flag);
}
void change_expression_jitter_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Jitter, flag);
}
void change_expression_opacity_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Opacity, flag);
}
void change_expression_grain_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Grain, flag);
}
void change_expression_color_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Color, flag);
}
void change_expression_bleed_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Bleed, flag);
}
void change_expression_resaturation_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Resaturation, flag);
}
void change_expression_depth_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Depth, flag);
}
// Each rank has its own invert bit, although the three share one direction amount, so inverting
// one leaves the other two as they were.
void change_expression_rank_1_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Rank1, flag);
}
void change_expression_rank_2_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Rank2, flag);
}
void change_expression_rank_3_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Rank3, flag);
}
void change_expression_volume_invert(int16_t, int16_t flag)
{
    change_expression_invert(P::Volume, flag);
}

// Takes a source code directly, unlike change_expression_source, which takes a position. It does
// not record, and it does not itself touch the direction controls or choose the colour-variability
// procedure.
void play_expression_source(ExpressionProperty property, int16_t value)
{
    if (!is_source_code(value))
        return;
    const ExpressionPropertyRow& row = expression_property_row(property);
    current_variant.*row.source = uint8_t(value);
    // Code 3 is stored in the variant as 3 and shown as position 2.
    set_state_value(row.source_state, int16_t(value - 1), false);
}

// Makes the same bit change as change_expression_invert but without recording it. Here too any
// nonzero value counts as on.
void play_expression_invert(ExpressionProperty property, int16_t value)
{
    const ExpressionPropertyRow& row = expression_property_row(property);
    if (value != 0)
        current_variant.behavior_flags |= row.invert_bit;
    else
        current_variant.behavior_flags &= ~row.invert_bit;
    set_state_flag(row.invert_state, value != 0 ? 1 : 0, true);
}
