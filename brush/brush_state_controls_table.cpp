// brush/brush_state_controls_table.cpp: the brush control rows, the values
// no single variant field holds, and the steps between the rows (menus, the
// dab preview, the colour controls).
#include "brush/brush_state.h"
#include "brush/brush_state_controls_internal.h"

#include "brush/brushstate_services.h"
#include "brush/color_variability_params.h"
#include "brush/engine_table.h"
#include "brush/media_options.h"
#include "brush/variant_record.h"
#include "color/color_controls.h"
#include "color/current_colors.h"
#include "platform/okt_menus.h"
#include "script/state_binding.h"
#include "shell/toolbox.h"

#include <cmath>
#include <cstddef>

namespace brush_controls {

namespace {

#define FIELD(name) uint16_t(offsetof(BrushVariant, name))
#define WIDTH(name) uint8_t(sizeof(BrushVariant::name))

constexpr ControlRow fixed(int16_t state, uint16_t offset, When when, float scale = 1.0f)
{
    ControlRow r;
    r.state = state;
    r.shows = Shows::Fixed;
    r.when = when;
    r.offset = offset;
    r.scale = scale;
    return r;
}

constexpr ControlRow number(int16_t state, uint16_t offset, uint8_t width, When when, int8_t bias = 0)
{
    ControlRow r;
    r.state = state;
    r.shows = Shows::Number;
    r.when = when;
    r.offset = offset;
    r.width = width;
    r.bias = bias;
    return r;
}

constexpr ControlRow whole_fixed(int16_t state, uint16_t offset, When when)
{
    ControlRow r = number(state, offset, 2, when);
    r.shows = Shows::WholeFixed;
    return r;
}

constexpr ControlRow flag(int16_t state, uint16_t offset, uint8_t width, uint32_t mask, When when)
{
    ControlRow r = number(state, offset, width, when);
    r.shows = Shows::Flag;
    r.mask = mask;
    return r;
}

constexpr ControlRow behavior(int16_t state, uint32_t bit, When when)
{
    return flag(state, FIELD(behavior_flags), 4, bit, when);
}

constexpr ControlRow behavior_value(int16_t state, uint32_t bit, When when)
{
    ControlRow r = behavior(state, bit, when);
    r.shows = Shows::FlagValue;
    return r;
}

// An expression source: its state carries the source code minus 1 (the popup item).
constexpr ControlRow source(int16_t state, uint16_t offset, When when)
{
    return number(state, offset, 1, when, 1);
}

// A direction amount: enabled with its expression control while the source is Angle.
constexpr ControlRow direction(int16_t state, uint16_t offset, When expression, uint16_t angle_source)
{
    ControlRow r = fixed(state, offset, expression);
    r.angle_source = angle_source;
    return r;
}

constexpr ControlRow derived(int16_t state, int32_t (*value)(), When when, bool as_number = false)
{
    ControlRow r;
    r.state = state;
    r.shows = as_number ? Shows::DerivedNumber : Shows::Derived;
    r.when = when;
    r.derived = value;
    return r;
}

constexpr ControlRow enable_only(int16_t state, When when)
{
    ControlRow r;
    r.state = state;
    r.when = when;
    return r;
}

constexpr ControlRow step(void (*function)(const Conditions&))
{
    ControlRow r;
    r.shows = Shows::Step;
    r.step = function;
    return r;
}

constexpr ControlRow only_when_enabled(ControlRow r)
{
    r.only_when_enabled = true;
    return r;
}

// ---- Values that no single field holds

// The log of the largest radius, what the brush size slider shows.
int32_t size_log_value()
{
    return brush_fixed_parameters.radius_ln;
}

// The resaturation taper: ln of the distance, or 10.0 for no tapering.
int32_t dryout_value()
{
    const BrushVariant& v = current_variant;
    return v.tapering_resat == 1 ? brush_fixed(std::log(v.resat_taper_dist)) : 0xA0000;
}

int32_t min_spread_slider_value()
{
    return min_spread_value;
}

// The draw-to choice of the impasto popup: 0 colour, 1 depth, 2 both.
int32_t impasto_draw_to_choice()
{
    switch (current_variant.z_drawing_mask & (kDrawToColor | kDrawToDepth)) {
    case kDrawToDepth:
        return 1;
    case kDrawToColor | kDrawToDepth:
        return 2;
    default:
        return 0;
    }
}

// ---- Steps

constexpr bool kDrawNow = true;

void set_menu_items(int16_t menu_id, int16_t first, int16_t last, bool enable)
{
    const OktMenuHandle menu = OktGetMenuHandle(menu_id);
    if (menu == nullptr)
        return;
    for (int16_t item = first; item <= last; ++item) {
        if (enable)
            OktEnableMenuItem(menu, item);
        else
            OktDisableMenuItem(menu, item);
    }
}

constexpr int16_t kStateDabPreview = 22;
constexpr int16_t kStrokeTypeMenu = 209;
constexpr int16_t kBrushSourceMenu = 210;
constexpr int16_t kDabTypeMenu = 160;
constexpr int16_t kStateWindDirection = 350;
constexpr int16_t kStateToggleUseCloneColor = 395;
constexpr int16_t kCloneColorTool = 1;

void redraw_dab_preview(const Conditions&)
{
    redraw_state_objects(kStateDabPreview, kDrawNow);
}

void stroke_type_menu(const Conditions&)
{
    set_menu_items(kStrokeTypeMenu, 5, 18, current_variant.stroke_type == kStrokeSingle);
}

void brush_source_menu(const Conditions&)
{
    // The sources a line airbrush, a projection and a rendered dab can take.
    int16_t enabled = 0;
    switch (current_variant.dab_type) {
    case kDabLineAirbrush:
        enabled = 2;
        break;
    case kDabProjection:
        enabled = 5;
        break;
    case kDabRendered:
        enabled = 6;
        break;
    default:
        return;
    }
    set_menu_items(kBrushSourceMenu, 1, enabled, true);
    if (enabled < 6)
        set_menu_items(kBrushSourceMenu, int16_t(enabled + 1), 6, false);
}

void dab_type_menu(const Conditions& c)
{
    set_menu_items(kDabTypeMenu, 2, 4, c[std::size_t(When::Static)]);
}

void wind_direction(const Conditions&)
{
    redraw_state_objects(kStateWindDirection, kDrawNow);
    update_wind_direction_text(0);
}

void color_controls(const Conditions&)
{
    refresh_color_controls(primary_slot_active(), 0);
    change_color_variability_type(current_variant.color_variability_type);
}

// The clone colour takes the place of the current colours while the clone
// tool paints with it.
void clone_color_toggle(const Conditions&)
{
    const bool on = current_variant.clone_sample != 0 && current_tool == kCloneColorTool;
    set_state_flag(kStateToggleUseCloneColor, on ? 1 : 0, kDrawNow);
    enable_state_objects(!on, kStateCurrentColor, kDrawNow);
    enable_state_objects(!on, kStateBackgroundColor, kDrawNow);
}

// ---- The rows, in the order the controls are refreshed

const ControlRow kControlRows[] = {
    // The expression sources and their inversions.
    source(166, FIELD(radius_animator), When::Unchanged), // "Expression Size"
    behavior(167, kBehaviorSizeInvert, When::Unchanged),
    source(160, FIELD(jitter_animator), When::Jitter), // "Expression Jitter"
    behavior(161, kBehaviorJitterInvert, When::Jitter),
    source(162, FIELD(opacity_animator), When::Unchanged), // "Expression Opacity"
    behavior(163, kBehaviorOpacityInvert, When::Unchanged),
    source(158, FIELD(grain_animator), When::Grain), // "Expression Grain"
    behavior(159, kBehaviorGrainInvert, When::Grain),
    source(150, FIELD(graduation_animator), When::StaticNotHose), // "Expression Color"
    behavior(151, kBehaviorColorInvert, When::StaticNotHose),
    source(146, FIELD(angle_animator), When::Shaped), // "Expression Angle"
    behavior(147, kBehaviorAngleInvert, When::Shaped),
    source(164, FIELD(resat_animator), When::Resaturation), // "Expression Resaturation"
    behavior(165, kBehaviorResaturationInvert, When::Resaturation),
    source(148, FIELD(bleed_animator), When::Bleed), // "Expression Bleed"
    behavior(149, kBehaviorBleedInvert, When::Bleed),
    source(154, FIELD(feature_size_animator), When::Feature), // "Expression Feature Size"
    behavior(155, kBehaviorFeatureSizeInvert, When::Feature),
    source(156, FIELD(flow_animator), When::Flow), // "Expression Flow"
    behavior(157, kBehaviorFlowInvert, When::Flow),
    source(152, FIELD(depth_animator), When::Depth), // "Expression Depth"
    behavior(153, kBehaviorDepthInvert, When::Depth),
    source(168, FIELD(volume_animator), When::LiquidInk), // "Expression Volume"
    behavior(169, kBehaviorVolumeInvert, When::LiquidInk),
    source(241, FIELD(rank1_animator), When::Hose), // "Nozzle Rank 1"
    behavior(242, kBehaviorRank1Invert, When::Hose),
    source(243, FIELD(rank2_animator), When::Hose), // "Nozzle Rank 2"
    behavior(244, kBehaviorRank2Invert, When::Hose),
    source(245, FIELD(rank3_animator), When::Hose), // "Nozzle Rank 3"
    behavior(246, kBehaviorRank3Invert, When::Hose), step(redraw_dab_preview),
    // The direction amounts ("Direction Angle" to "Direction Volume").
    direction(27, FIELD(direction_angle), When::Shaped, FIELD(angle_animator)),
    direction(28, FIELD(direction_bleed), When::Bleed, FIELD(bleed_animator)),
    direction(29, FIELD(direction_color), When::StaticNotHose, FIELD(graduation_animator)),
    direction(30, FIELD(direction_depth), When::Depth, FIELD(depth_animator)),
    direction(31, FIELD(direction_feature), When::Feature, FIELD(feature_size_animator)),
    direction(32, FIELD(direction_flow), When::Flow, FIELD(flow_animator)),
    direction(33, FIELD(direction_grain), When::Grain, FIELD(grain_animator)),
    direction(34, FIELD(direction_jitter), When::Jitter, FIELD(jitter_animator)),
    direction(35, FIELD(direction_opacity), When::Unchanged, FIELD(opacity_animator)),
    fixed(36, FIELD(direction_rank), When::DirectionRank),
    direction(37, FIELD(direction_resaturation), When::Resaturation, FIELD(resat_animator)),
    direction(38, FIELD(direction_size), When::Unchanged, FIELD(radius_animator)),
    direction(39, FIELD(direction_volume), When::LiquidInk, FIELD(volume_animator)),
    // Dab and stroke.
    number(7, FIELD(njitter), WIDTH(njitter), When::MultiOrRake),   // "Bristle Number"
    number(145, FIELD(dab_type), WIDTH(dab_type), When::Unchanged), // "Dab Type"
    step(stroke_type_menu),
    number(73, FIELD(brush_source), WIDTH(brush_source), When::BrushSource),    // "Brush Source"
    step(brush_source_menu), fixed(5, FIELD(rand_rad), When::StaticBristleDab), // "Bristle Clumpiness"
    fixed(6, FIELD(speckle_scale), When::StaticBristleDab),                     // "Bristle Hair Scale"
    fixed(8, FIELD(scale_size), When::StaticBristleDab),                        // "Bristle Scale Size"
    fixed(9, FIELD(factor), When::StaticBristleDab),                            // "Bristle Thickness"
    enable_only(18, When::Never),                                               // "Built Brush"
    derived(69, size_log_value, When::Unchanged),                               // "Brush Size"
    fixed(70, FIELD(min_radius_fraction), When::SizeRange),                     // "Brush Size Plus Minus"
    fixed(71, FIELD(radius_log), When::SizeStep),                               // "Brush Size Step"
    fixed(10, FIELD(base_angle), When::Shaped),                                 // "Brush Angle"
    fixed(11, FIELD(delta_angle), When::Shaped),                                // "Brush Angle Range"
    fixed(12, FIELD(thinness), When::Shaped),                                   // "Brush Angle Squeeze"
    fixed(13, FIELD(min_angle), When::Shaped),                                  // "Brush Angle Step"
    number(76, FIELD(profile), WIDTH(profile), When::Tip, 1),                   // "Brush Tip": the popup item
    fixed(144, FIELD(advance), When::Spacing),                                  // "Dab Spacing Size"
    fixed(143, FIELD(min_advance), When::Spacing),                              // "Dab Min Spacing"
    number(310, FIELD(stroke_type), WIDTH(stroke_type), When::Unchanged),       // "Stroke Type"
    step(dab_type_menu),
    flag(103, FIELD(continuous_time_deposition), 1, 0, When::Unchanged), // "Continuous Time Deposition"
    fixed(142, FIELD(jitter), When::Jitter),                             // "Dab Location Randomness"
    number(88, FIELD(clone_jitter_amount), WIDTH(clone_jitter_amount), When::Unchanged),
    number(91, FIELD(clone_jitter_time_threshold), WIDTH(clone_jitter_time_threshold), When::Unchanged),
    behavior_value(48, kBehaviorRandomGrainLookup, When::Grain),     // "Brush Grain Random"
    behavior_value(90, kBehaviorRandomCloneLookup, When::Unchanged), // "Clone Source Random"
    // The well.
    fixed(68, FIELD(resat), When::Resaturation),  // "Brush Resaturation"
    fixed(14, FIELD(bleed), When::Bleed),         // "Brush Bleed"
    derived(42, dryout_value, When::StaticBleed), // "Brush Dryout"
    behavior(329, kBehaviorTwoDimensionalWell, When::StaticBleed),
    // Water colour.
    only_when_enabled(fixed(79, FIELD(wetness), When::WaterColor)),
    only_when_enabled(fixed(65, FIELD(pickup), When::WaterColor)),
    only_when_enabled(fixed(43, FIELD(dry_rate), When::WaterColor)),
    only_when_enabled(fixed(44, FIELD(evaporation_threshold), When::WaterColor)),
    only_when_enabled(fixed(26, FIELD(diffusion_amount), When::WaterColor)),
    only_when_enabled(fixed(19, FIELD(capillary_factor), When::WaterColor)),
    only_when_enabled(fixed(49, FIELD(grain_soak_in), When::WaterColor)),
    only_when_enabled(fixed(25, FIELD(diffuse_direction_amount), When::WaterColor)),
    flag(24, FIELD(diffuse_accurate), 1, 0, When::WaterColor), // "Diffuse Accurate"
    step(wind_direction),
    // The rake.
    fixed(286, FIELD(contact_angle), When::RakeStatic), fixed(285, FIELD(bristle_scale), When::RakeStatic),
    fixed(289, FIELD(turn), When::RakeStatic),
    flag(287, FIELD(pressure_radius), 1, 0, When::RakeStatic), // "Rake Spread Bristles"
    behavior(288, kBehaviorFullEdge, When::RakeStatic),        // "Rake Soften Bristle Edge"
    // Opacity, grain and colour.
    fixed(64, FIELD(opacity), When::Unchanged),            // "Brush Opacity"
    fixed(47, FIELD(grain), When::Grain),                  // "Brush Grain"
    flag(330, FIELD(clone_sample), 1, 0, When::Unchanged), // "Use Clone Color"
    fixed(139, FIELD(h_jitter), When::Unchanged),          // "Color Variability Hue"
    fixed(140, FIELD(s_jitter), When::Unchanged),          // "Color Variability Saturation"
    fixed(141, FIELD(v_jitter), When::Unchanged),          // "Color Variability Value"
    step(color_controls), enable_only(101, When::NotHose), // "Color Variability Type"
    step(clone_color_toggle),
    // Airbrush flow.
    fixed(74, FIELD(spread), When::Flow),                                                 // "Spread"
    derived(56, min_spread_slider_value, When::Flow), fixed(46, FIELD(flow), When::Flow), // "Flow"
    fixed(55, FIELD(min_flow), When::Flow),                                               // "Min Flow"
    // The values assumed for the mouse.
    fixed(60, FIELD(mouse_pressure), When::Unchanged),
    fixed(61, FIELD(mouse_tilt), When::Unchanged, 1.5707901f),
    fixed(59, FIELD(mouse_bearing), When::Unchanged, 6.2831802f),
    fixed(62, FIELD(mouse_wheel), When::Unchanged),
    fixed(45, FIELD(feature_size), When::Feature), // "Feature Size"
    fixed(23, FIELD(damping), When::Unchanged),    // "Damping"
    number(231, FIELD(ncubicintermediates), WIDTH(ncubicintermediates), When::Unchanged),
    // Impasto.
    derived(206, impasto_draw_to_choice, When::Unchanged, true), // "Impasto Draw To"
    number(205, FIELD(z_drawing_type), WIDTH(z_drawing_type), When::Depth, 1),
    flag(207, FIELD(z_drawing_mask), WIDTH(z_drawing_mask), kDrawToInvert, When::Depth),
    flag(208, FIELD(z_drawing_mask), WIDTH(z_drawing_mask), kDrawToSubtract, When::Depth),
    fixed(204, FIELD(depth), When::Depth),     // "Impasto Depth"
    fixed(209, FIELD(smoothing), When::Depth), // "Impasto Smoothing"
    fixed(210, FIELD(plow), When::Depth),      // "Impasto Plow"
    // Liquid ink.
    fixed(72, FIELD(smoothness), When::LiquidInk), fixed(78, FIELD(volume), When::LiquidInk),
    fixed(57, FIELD(min_volume), When::LiquidInk),
    number(50, FIELD(liquid_ink_type), WIDTH(liquid_ink_type), When::LiquidInk, 1),
    fixed(54, FIELD(min_feature_size), When::LiquidInk), fixed(67, FIELD(random_volume), When::LiquidInk),
    fixed(66, FIELD(random_size), When::LiquidInk), fixed(15, FIELD(bristle_fraction), When::LiquidInk),
    fixed(17, FIELD(bristle_random_volume), When::LiquidInk),
    fixed(16, FIELD(bristle_random_size), When::LiquidInk),
    // Digital wet paint.
    whole_fixed(348, FIELD(post_diffuse), When::WetMethod), // "Wet Brush Diffusion"
    fixed(349, FIELD(wet_fringe), When::WetMethod),         // "Wet Brush Fringe"
};

#undef FIELD
#undef WIDTH

} // namespace

std::span<const ControlRow> control_rows()
{
    return kControlRows;
}

} // namespace brush_controls
