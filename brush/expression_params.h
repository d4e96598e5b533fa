// brush/expression_params.h: the expression sources of the fifteen dab
// properties that can follow the pen (size, angle, feature size, flow,
// jitter, opacity, grain, colour, bleed, resaturation, impasto depth, the
// three nozzle ranks and the liquid-ink volume), their inversion flags, and
// the direction-amount controls that the "Angle" source uses.
//
// A source byte of current_variant holds the source code (ExpressionSource,
// 1 to 10), which is the item index of the source pop-up plus 1. The change
// operations below are the dispatcher's side (a pop-up or check box changed);
// the script handlers of the same parameters live with the brush parameter
// table and store the token's value directly. An item index that is not a
// source (outside 0 to 9) is refused: nothing changes and nothing is
// recorded. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "brush/variant_record.h"

enum class ExpressionProperty : uint8_t {
    Size,
    Angle,
    FeatureSize,
    Flow,
    Jitter,
    Opacity,
    Grain,
    Color,
    Bleed,
    Resaturation,
    Depth,
    Rank1,
    Rank2,
    Rank3,
    Volume,
};
constexpr int kExpressionPropertyCount = 15;

// One property's identifiers. The three ranks share one direction amount.
struct ExpressionPropertyRow {
    ExpressionProperty property;
    uint8_t BrushVariant::*source; // the source byte
    int16_t source_param;          // parameter id of the source
    int16_t source_state;          // state of the source pop-up
    int16_t source_command;
    uint32_t invert_bit; // in `behavior-flags`
    int16_t invert_param;
    int16_t invert_state;
    int16_t invert_command;
    float BrushVariant::*direction; // the direction amount field
    int16_t direction_param;
    int16_t direction_state;
    int16_t direction_command;
};
// The fifteen rows, in ExpressionProperty order.
std::span<const ExpressionPropertyRow> expression_property_rows();
const ExpressionPropertyRow& expression_property_row(ExpressionProperty property);

// A source pop-up changed to item `index`: the source byte becomes index + 1;
// the property's direction-amount control is enabled exactly when the source
// is "Angle" (3) (for jitter only while the dab type is neither 11 nor 12;
// for the ranks through update_direction_rank_control); a colour source
// reselects the colour variability procedure; the property's parameter is
// recorded with the byte. The ranks also broadcast the byte - 1.
void change_expression_source(ExpressionProperty property, int16_t index);

// The dispatcher's "Set Expression ..." commands (394, 384, 388, 389, 391,
// 392, 390, 386, 385, 393, 387, 395) and "Set Nozzle Rank 1..3" (428 to 430).
void change_expression_palette_radius(int16_t index);
void change_expression_palette_angle(int16_t index);
void change_expression_palette_feature_size(int16_t index);
void change_expression_palette_flow(int16_t index);
void change_expression_palette_jitter(int16_t index);
void change_expression_palette_concentration(int16_t index); // opacity
void change_expression_palette_penetration(int16_t index);   // grain
void change_expression_palette_color(int16_t index);
void change_expression_palette_bleed(int16_t index);
void change_expression_palette_resaturation(int16_t index);
void change_expression_palette_depth(int16_t index);
void change_expression_palette_volume(int16_t index);
void change_rank_1(int16_t index);
void change_rank_2(int16_t index);
void change_rank_3(int16_t index);

// Enables the "Direction Rank" control exactly when the stroke type is the
// image hose and at least one rank follows the direction; mode 0 draws at
// once, 1 marks for redrawing.
void update_direction_rank_control(int16_t mode);

// An invert check box changed (the dispatcher passes 0 first): sets or clears
// the property's bit of `behavior-flags`, records its parameter with the flag
// (0 or 1) and broadcasts it.
void change_expression_invert(ExpressionProperty property, int16_t flag);
// The dispatcher's "Toggle Expression ... Invert" and "Toggle Nozzle Rank n
// Invert" commands.
void change_expression_size_invert(int16_t ignored, int16_t flag);
void change_expression_angle_invert(int16_t ignored, int16_t flag);
void change_expression_feature_size_invert(int16_t ignored, int16_t flag);
void change_expression_flow_invert(int16_t ignored, int16_t flag);
void change_expression_jitter_invert(int16_t ignored, int16_t flag);
void change_expression_opacity_invert(int16_t ignored, int16_t flag);
void change_expression_grain_invert(int16_t ignored, int16_t flag);
void change_expression_color_invert(int16_t ignored, int16_t flag);
void change_expression_bleed_invert(int16_t ignored, int16_t flag);
void change_expression_resaturation_invert(int16_t ignored, int16_t flag);
void change_expression_depth_invert(int16_t ignored, int16_t flag);
void change_expression_rank_1_invert(int16_t ignored, int16_t flag);
void change_expression_rank_2_invert(int16_t ignored, int16_t flag);
void change_expression_rank_3_invert(int16_t ignored, int16_t flag);
void change_expression_volume_invert(int16_t ignored, int16_t flag);

// What the script handlers' execute operations do before recording: store
// the token's value as the source byte (a value outside 1 to 10 is refused)
// and broadcast value - 1 (mode 1); or set the invert bit and broadcast it
// (mode 0). Neither touches the direction-amount controls.
void play_expression_source(ExpressionProperty property, int16_t value);
void play_expression_invert(ExpressionProperty property, int16_t value);
