// brush/brush_state_controls.cpp: making a variant current in the brush
// engine and pushing it into the brush controls.
//
// The controls are reached only through the state broadcasts: each row of
// kControlRows names a state, the variant value it shows and the kind of brush
// it applies to. A few rows do something other than push a value (menus, the
// dab preview, the colour controls); they carry a step function.
#include "brush/brush_state.h"

#include "brush/brushstate_services.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "color/color_controls.h"
#include "color/current_colors.h"
#include "platform/okt_menus.h"
#include "script/state_binding.h"
#include "shell/current_tool.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// What a row pushes to its state.
enum class Shows : uint8_t {
    Nothing,
    Fixed,      // a float field, scaled, by the refresh conversion (set_state_fixed)
    WholeFixed, // a 16-bit whole number as 16.16 (set_state_fixed)
    Number,     // an integer field minus the row's bias (set_state_value)
    Flag,       // an integer field's bit, or the field not zero (set_state_flag)
    FlagValue,  // the same as a 16-bit value (set_state_value)
    Derived,    // a value worked out by the row's function (set_state_fixed)
    DerivedNumber,
    Step, // the row's step function, no state of its own
};

// When a row's control is enabled. Unchanged leaves its enable state alone.
enum class When : uint8_t {
    Unchanged,
    Never,
    Static,
    Shaped,
    Jitter,
    Grain,
    StaticNotHose,
    Resaturation,
    Bleed,
    Feature,
    Flow,
    Depth,
    LiquidInk,
    Hose,
    NotHose,
    MultiOrRake,
    StaticBristleDab,
    SizeRange,
    SizeStep,
    Tip,
    Spacing,
    StaticBleed,
    WaterColor,
    RakeStatic,
    WetMethod,
    BrushSource,
    DirectionRank,
    Count,
};

using Conditions = std::array<bool, std::size_t(When::Count)>;

constexpr uint16_t kNoSource = 0xFFFF;

struct ControlRow {
    int16_t state = -1;
    Shows shows = Shows::Nothing;
    When when = When::Unchanged;
    uint16_t offset = 0;               // the field in BrushVariant
    uint8_t width = 0;                 // integer fields: 1, 2 or 4 bytes
    int8_t bias = 0;                   // Number: subtracted from the field
    uint32_t mask = 0;                 // Flag: the bit; 0 means the whole field
    float scale = 1.0f;                // Fixed: the factor applied before the conversion
    uint16_t angle_source = kNoSource; // direction rows: the source byte that must be Angle
    bool only_when_enabled = false;    // the value is pushed only while the control applies
    int32_t (*derived)() = nullptr;
    void (*step)(const Conditions&) = nullptr;
};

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

bool in_range(int32_t value, int32_t first, int32_t last)
{
    return value >= first && value <= last;
}

// The kinds of brush the variant belongs to, one flag per When.
Conditions brush_conditions(const BrushVariant& v)
{
    const int32_t t = v.dab_type;
    const bool is_static = in_range(t, kDabCircular, kLastStaticDabType);
    const bool bristle_based = in_range(t, 4, 7) || in_range(t, 13, 16) || in_range(t, 18, 21);
    const bool liquid_ink_bristle = in_range(t, 13, 16);
    const bool hose = v.stroke_type == kStrokeImageHose;
    const bool bleed = !hose && current_brush_method() != 2;
    const bool any_rank_angle = v.rank1_animator == kExpressionAngle ||
                                v.rank2_animator == kExpressionAngle || v.rank3_animator == kExpressionAngle;

    Conditions c{};
    auto set = [&c](When when, bool value) { c[std::size_t(when)] = value; };
    set(When::Static, is_static);
    set(When::Shaped, t == kDabCircular || t == kDabCaptured);
    set(When::Jitter, t != kDabProjection && t != kDabRendered);
    set(When::Grain, current_method_uses_grain());
    set(When::StaticNotHose, is_static && !hose);
    set(When::Resaturation, bleed && t != kDabLineAirbrush);
    set(When::Bleed, bleed);
    set(When::Feature, !is_static && !in_range(t, 9, 12));
    set(When::Flow, in_range(t, 7, 11) || t == 17 || t == 22);
    set(When::Depth, (v.z_drawing_mask & kDrawToDepth) != 0);
    set(When::LiquidInk, in_range(t, 13, 17));
    set(When::Hose, hose);
    set(When::NotHose, !hose);
    set(When::MultiOrRake, v.stroke_type == kStrokeMulti || v.stroke_type == kStrokeRake);
    set(When::StaticBristleDab, t == kDabStaticBristle);
    set(When::SizeRange,
        t != kDabPaletteKnife && t != kDabLiquidInkPaletteKnife && t != kDabWaterColorPaletteKnife);
    set(When::SizeStep, is_static && t != kDabSinglePixel && !hose);
    set(When::Tip, t != kDabSinglePixel && !bristle_based);
    set(When::Spacing, is_static || liquid_ink_bristle);
    set(When::StaticBleed, is_static && bleed);
    set(When::WaterColor, v.wet != 0 || in_range(t, 18, 22));
    set(When::RakeStatic, v.stroke_type == kStrokeRake && is_static);
    set(When::WetMethod,
        in_range(v.pen_type, kMethodGrainDigitalWetSubtractive, kMethodDigitalWetDiffuseSubtractive));
    set(When::BrushSource, in_range(t, kDabLineAirbrush, kDabRendered));
    set(When::DirectionRank, hose && any_rank_angle);
    return c;
}

int32_t read_integer(const BrushVariant& v, const ControlRow& row)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&v) + row.offset;
    switch (row.width) {
    case 1:
        return *bytes;
    case 2: {
        int16_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    default: {
        int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    }
}

float read_float(const BrushVariant& v, uint16_t offset)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&v) + offset, sizeof value);
    return value;
}

bool row_enabled(const BrushVariant& v, const ControlRow& row, const Conditions& c)
{
    const bool base = row.when == When::Unchanged || c[std::size_t(row.when)];
    if (row.angle_source == kNoSource)
        return base;
    return base && reinterpret_cast<const uint8_t*>(&v)[row.angle_source] == kExpressionAngle;
}

void push_value(const BrushVariant& v, const ControlRow& row)
{
    const int32_t integer = row.width != 0 ? read_integer(v, row) : 0;
    switch (row.shows) {
    case Shows::Fixed:
        set_state_fixed(row.state, brush_fixed(read_float(v, row.offset) * row.scale), kDrawNow);
        break;
    case Shows::WholeFixed:
        set_state_fixed(row.state, int32_t(uint32_t(integer) << 16), kDrawNow);
        break;
    case Shows::Number:
        set_state_value(row.state, int16_t(integer - row.bias), kDrawNow);
        break;
    case Shows::Flag:
        set_state_flag(row.state, (row.mask != 0 ? (uint32_t(integer) & row.mask) : uint32_t(integer)) != 0,
                       kDrawNow);
        break;
    case Shows::FlagValue:
        set_state_value(row.state, (uint32_t(integer) & row.mask) != 0 ? 1 : 0, kDrawNow);
        break;
    case Shows::Derived:
        set_state_fixed(row.state, row.derived(), kDrawNow);
        break;
    case Shows::DerivedNumber:
        set_state_value(row.state, int16_t(row.derived()), kDrawNow);
        break;
    case Shows::Nothing:
    case Shows::Step:
        break;
    }
}

} // namespace

void refresh_brush_controls()
{
    // The variant becomes the brush engine's: its parameter values, paint
    // procedures and dab engine, and the plug-in brush behind its expression
    // sources; then the caution icon and the method popups follow.
    refresh_brush_parameters();
    bind_current_plugin_brush();
    update_brush_caution();
    sync_method_from_variant();

    const BrushVariant& v = current_variant;
    const Conditions conditions = brush_conditions(v);
    for (const ControlRow& row : kControlRows) {
        if (row.shows == Shows::Step) {
            row.step(conditions);
            continue;
        }
        const bool applies = row.when != When::Unchanged || row.angle_source != kNoSource;
        const bool enabled = row_enabled(v, row, conditions);
        if (row.shows != Shows::Nothing && (!row.only_when_enabled || enabled))
            push_value(v, row);
        if (applies)
            enable_state_objects(enabled, row.state, kDrawNow);
    }
}
