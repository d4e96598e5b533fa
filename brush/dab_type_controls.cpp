// brush/dab_type_controls.cpp: the dab type, stroke type, brush source and
// brush tip changes and the control enabling rules they apply.
#include "brush/dab_type_controls.h"

#include <span>

#include "brush/brush_state.h"
#include "brush/brushstate_services.h"
#include "brush/build_state.h"
#include "brush/engine_table.h"
#include "brush/media_options.h"
#include "brush/method_categories.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "platform/okt_menus.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "script/state_groups.h"

namespace {

// Parameter ids.
constexpr int16_t kParamDabType = 57;
constexpr int16_t kParamStrokeType = 58;
constexpr int16_t kParamBrushSource = 107;

// States.
constexpr int kStateBristleNumber = 7;
constexpr int kStateBrushSource = 73;
constexpr int kStateBrushTip = 76;
constexpr int kStateImpastoDrawTo = 206;
constexpr int kStateStrokeType = 310;

// Menus.
constexpr int16_t kMenuBrushTip = 160;    // items 2 to 4: static dabs only
constexpr int16_t kMenuDabType = 209;     // items 5 to 23: single strokes only
constexpr int16_t kMenuBrushSource = 210; // items 1 to 6: sources 0 to 5
constexpr int16_t kMenuImpastoDrawTo = 300;

// Upper bound for change_brush_source.
constexpr int16_t kLastBrushSource = kBrushSourcePatternOpacity;
// Highest profile code. Tip indexes are one lower, so the last valid index is kLastProfile - 1.
constexpr int32_t kLastProfile = kProfileTrapezoid;

// The nesting counter of change_dab_type.
int16_t g_dab_type_depth = 0;

// What the enabling rules read, worked out once per change.
struct EnableInputs {
    int32_t dab_type;    // T
    int16_t stroke_type; // S
    bool uses_grain;     // G
    bool angle_controls; // A: a static dab with a shape (T < 4, not 1 or 2)
    bool resaturation;   // R: not the image hose, not the line airbrush
    // Points at the live current_variant, while the other fields are copies: the expression
    // sources are read when a rule runs, not when the inputs are gathered.
    const BrushVariant* variant;
};

// Reads current_variant, so a change must store its new type before calling this, or the rules
// would judge the old one.
EnableInputs enable_inputs()
{
    const int32_t t = current_variant.dab_type;
    const int16_t s = current_variant.stroke_type;
    return {t,
            s,
            current_method_uses_grain(),
            t <= kLastStaticDabType && t != kDabSinglePixel && t != kDabStaticBristle,
            s != kStrokeImageHose && t != kDabLineAirbrush,
            &current_variant};
}

// A direction control is useful only while its setting's expression is driven by angle. The rules
// below pair this test with the one that enables the expression itself, so the direction control
// goes dark with its parent.
bool follows_direction(uint8_t source)
{
    return source == kExpressionAngle;
}

bool static_dab(const EnableInputs& in)
{
    // Tests only the upper bound; change_dab_type keeps negative types out of the variant.
    return in.dab_type <= kLastStaticDabType;
}
bool not_hose(const EnableInputs& in)
{
    return in.stroke_type != kStrokeImageHose;
}
// Both conditions are needed: a static dab loses these controls under the image hose, and so does
// any other dab under any stroke type.
bool colour_expression(const EnableInputs& in)
{
    return not_hose(in) && static_dab(in);
}
bool jitter_controls(const EnableInputs& in)
{
    return in.dab_type != kDabProjection && in.dab_type != kDabRendered;
}
bool spray(const EnableInputs& in)
{
    return dab_type_in_group(DabGroup::Spray, in.dab_type);
}
bool feature(const EnableInputs& in)
{
    return dab_type_in_group(DabGroup::Feature, in.dab_type);
}
bool liquid_ink(const EnableInputs& in)
{
    return dab_type_in_group(DabGroup::LiquidInk, in.dab_type);
}
bool not_knife(const EnableInputs& in)
{
    return !dab_type_in_group(DabGroup::Knife, in.dab_type);
}
bool grain(const EnableInputs& in)
{
    return in.uses_grain;
}
bool angle(const EnableInputs& in)
{
    return in.angle_controls;
}
bool resaturation(const EnableInputs& in)
{
    return in.resaturation;
}

// One enabling rule: the controls of a state, or of a fixed group when
// `group` is set, enabled exactly when `rule` holds.
struct EnableRow {
    // Ignored when group is set; such rows hold -1.
    int16_t state;
    void (*group)(bool enable, bool draw_now);
    bool (*rule)(const EnableInputs&);
};

// Goes through the rows in table order and sets each control either on or off, so nothing carries
// over from the previous type. When a state is listed twice, the later row decides.
void apply_rows(std::span<const EnableRow> rows, const EnableInputs& in, bool draw_now)
{
    for (const EnableRow& row : rows) {
        // The rule gets the caller's inputs; they are not gathered again between rows, so a group
        // function that altered the variant would show only through the variant pointer.
        const bool enable = row.rule(in);
        if (row.group != nullptr)
            row.group(enable, draw_now);
        else
            enable_state_objects(enable, row.state, draw_now);
    }
}

// The dab type's first rules, before the brush-source menu.
// clang-format off
const EnableRow kDabTypeFirstRows[] = {
    {70, nullptr, not_knife},                                        // Brush Size Plus Minus
    {71, nullptr, [](const EnableInputs& in) { return static_dab(in) && in.dab_type != kDabSinglePixel; }}, // Brush Size Step
    {45, nullptr, feature},                                          // Feature Size
    {73, nullptr, [](const EnableInputs& in) {                       // Brush Source
         // A range over the dab type's numeric order, so a type added between these two gets the
         // control as well. Which items of the menu are usable is settled separately by
         // restrict_brush_source.
         return in.dab_type >= kDabLineAirbrush && in.dab_type <= kDabRendered; }},
};

// The dab type's remaining rules, in the order the controls are visited.
const EnableRow kDabTypeRows[] = {
    {10, nullptr, angle}, {11, nullptr, angle}, {13, nullptr, angle}, {12, nullptr, angle}, {146, nullptr, angle},
    {27, nullptr, [](const EnableInputs& in) { return in.angle_controls && follows_direction(in.variant->angle_animator); }},
    {147, nullptr, angle},
    {74, nullptr, spray}, {56, nullptr, spray}, {46, nullptr, spray}, {55, nullptr, spray},
    {144, nullptr, [](const EnableInputs& in) { return static_dab(in) || dab_type_in_group(DabGroup::LiquidInkBristle, in.dab_type); }},
    {143, nullptr, [](const EnableInputs& in) { return static_dab(in) || dab_type_in_group(DabGroup::LiquidInkBristle, in.dab_type); }},
    {42, nullptr, static_dab},                                       // Brush Dryout
    {150, nullptr, colour_expression},
    {29, nullptr, [](const EnableInputs& in) { return colour_expression(in) && follows_direction(in.variant->graduation_animator); }},
    {151, nullptr, colour_expression},
    {154, nullptr, feature},
    {31, nullptr, [](const EnableInputs& in) { return feature(in) && follows_direction(in.variant->feature_size_animator); }},
    {156, nullptr, spray},
    {32, nullptr, [](const EnableInputs& in) { return spray(in) && follows_direction(in.variant->flow_animator); }},
    {155, nullptr, feature},
    {157, nullptr, spray},
    {160, nullptr, jitter_controls},
    {34, nullptr, [](const EnableInputs& in) { return jitter_controls(in) && follows_direction(in.variant->jitter_animator); }},
    {161, nullptr, jitter_controls},
    {-1, enable_bristle_controls, [](const EnableInputs& in) { return in.stroke_type == kStrokeRake && static_dab(in); }},
    {76, nullptr, [](const EnableInputs& in) {                       // Brush Tip
         // The bristle group spans the plain, liquid-ink and water-colour bristle dabs, so the tip
         // control is off for all three families as well as for the single pixel.
         return in.dab_type != kDabSinglePixel && !dab_type_in_group(DabGroup::Bristle, in.dab_type); }},
    {158, nullptr, grain},
    {33, nullptr, [](const EnableInputs& in) { return grain(in) && follows_direction(in.variant->grain_animator); }},
    {159, nullptr, grain}, {48, nullptr, grain}, {47, nullptr, grain},
    {164, nullptr, resaturation},
    {37, nullptr, [](const EnableInputs& in) { return resaturation(in) && follows_direction(in.variant->resat_animator); }},
    {165, nullptr, resaturation},
    {168, nullptr, liquid_ink},
    {39, nullptr, [](const EnableInputs& in) { return liquid_ink(in) && follows_direction(in.variant->volume_animator); }},
    {169, nullptr, liquid_ink},
    {68, nullptr, resaturation},                                     // Brush Resaturation
    {142, nullptr, jitter_controls},                                 // Dab Location Randomness
    {72, nullptr, liquid_ink}, {78, nullptr, liquid_ink}, {57, nullptr, liquid_ink}, {50, nullptr, liquid_ink},
    {54, nullptr, liquid_ink}, {67, nullptr, liquid_ink}, {66, nullptr, liquid_ink}, {15, nullptr, liquid_ink},
    {17, nullptr, liquid_ink}, {16, nullptr, liquid_ink},
    {-1, enable_watercolor_controls, [](const EnableInputs& in) {
         // Either condition is enough: a wet variant keeps the water-colour controls even with a
         // dab type outside that group.
         return in.variant->wet != 0 || dab_type_in_group(DabGroup::WaterColor, in.dab_type); }},
    {348, nullptr, [](const EnableInputs& in) { return in.variant->pen_type >= kMethodGrainDigitalWetSubtractive &&
                                                        in.variant->pen_type <= kMethodDigitalWetDiffuseSubtractive; }},
    {349, nullptr, [](const EnableInputs& in) { return in.variant->pen_type >= kMethodGrainDigitalWetSubtractive &&
                                                        in.variant->pen_type <= kMethodDigitalWetDiffuseSubtractive; }},
};

// The stroke type's rules up to the method pop-ups ...
const EnableRow kStrokeGrainRows[] = {
    {158, nullptr, grain},
    {33, nullptr, [](const EnableInputs& in) { return grain(in) && follows_direction(in.variant->grain_animator); }},
    {159, nullptr, grain}, {48, nullptr, grain}, {47, nullptr, grain},
};

// ... and after them.
const EnableRow kStrokeRows[] = {
    {146, nullptr, angle},
    {27, nullptr, [](const EnableInputs& in) { return angle(in) && follows_direction(in.variant->angle_animator); }},
    {147, nullptr, angle}, {10, nullptr, angle}, {11, nullptr, angle}, {13, nullptr, angle}, {12, nullptr, angle},
    {139, nullptr, not_hose}, {140, nullptr, not_hose}, {141, nullptr, not_hose}, // colour variability amounts
    {150, nullptr, colour_expression},
    {29, nullptr, [](const EnableInputs& in) { return colour_expression(in) && follows_direction(in.variant->graduation_animator); }},
    {151, nullptr, colour_expression},
    {148, nullptr, not_hose},
    {28, nullptr, [](const EnableInputs& in) { return not_hose(in) && follows_direction(in.variant->bleed_animator); }},
    {149, nullptr, not_hose},
    {70, nullptr, not_knife},
    {71, nullptr, [](const EnableInputs& in) {
         // Joins dab and stroke conditions: a static dab other than the single pixel, and no image
         // hose.
         return in.dab_type != kDabSinglePixel && static_dab(in) && not_hose(in); }},
    {14, nullptr, not_hose},                                         // Brush Bleed
    {42, nullptr, colour_expression},                                // Brush Dryout
    {329, nullptr, colour_expression},                               // Two-Dimensional Well
    {101, nullptr, not_hose},                                        // Color Variability Type
    {164, nullptr, resaturation},
    {37, nullptr, [](const EnableInputs& in) { return resaturation(in) && follows_direction(in.variant->resat_animator); }},
    {165, nullptr, resaturation}, {68, nullptr, resaturation},
    {241, nullptr, [](const EnableInputs& in) { return !not_hose(in); }}, // the nozzle ranks
    {243, nullptr, [](const EnableInputs& in) { return !not_hose(in); }},
    {245, nullptr, [](const EnableInputs& in) { return !not_hose(in); }},
    {36, nullptr, [](const EnableInputs& in) {                       // Direction Rank
         // One control serves all three ranks, so a single rank driven by angle is enough to
         // enable it while the hose is selected.
         return !not_hose(in) && (follows_direction(in.variant->rank1_animator) ||
                                  follows_direction(in.variant->rank2_animator) ||
                                  follows_direction(in.variant->rank3_animator)); }},
};
// clang-format on

// Enables or disables items first to last of an installed menu; a menu that
// is not installed is left alone.
void enable_menu_items(int16_t menu_id, int16_t first, int16_t last, bool enable)
{
    OktMenuHandle menu = OktGetMenuHandle(menu_id);
    if (menu == nullptr)
        return;
    // Both ends are included, so equal first and last change one item. Items outside the range
    // keep their state, which is why callers set the allowed and the barred ranges separately.
    for (int16_t item = first; item <= last; ++item) {
        if (enable)
            OktEnableMenuItem(menu, item);
        else
            OktDisableMenuItem(menu, item);
    }
}

// The brush-source menu and the source itself, for the airbrushes whose
// source is limited.
void restrict_brush_source(int32_t dab_type)
{
    // Read once, before any correction. Dab types without a case below leave both the menu and the
    // source as they stand.
    const int16_t source = current_variant.brush_source;
    switch (dab_type) {
    case kDabLineAirbrush:
        enable_menu_items(kMenuBrushSource, 1, 2, true);
        enable_menu_items(kMenuBrushSource, 3, 6, false);
        // Corrects the source only when it is one the menu now bars, so a gradient survives the
        // switch. Going through change_brush_source also updates the bound state, the method
        // pop-ups and the recording.
        if (source != kBrushSourceColor && source != kBrushSourceGradient)
            change_brush_source(kBrushSourceColor);
        break;
    case kDabProjection:
        // Sources 0 to 4 stay available. The barred sixth item is pattern opacity, and its nearest
        // allowed source, the plain pattern, takes its place.
        enable_menu_items(kMenuBrushSource, 1, 5, true);
        enable_menu_items(kMenuBrushSource, 6, 6, false);
        if (source == kBrushSourcePatternOpacity)
            change_brush_source(kBrushSourcePattern);
        break;
    case kDabRendered:
        // Enables the whole menu again, since an earlier line airbrush or projection dab may have
        // disabled some items. Every source is allowed, so none is corrected.
        enable_menu_items(kMenuBrushSource, 1, 6, true);
        break;
    default:
        break;
    }
}

// The controls that follow the stroke type alone, shared by the three ways
// of setting it.
void apply_stroke_type_controls(bool draw_now)
{
    // change_stroke_type makes the same three calls itself, with drawing off, so a rule changed
    // here has to be changed there too.
    const int16_t s = current_variant.stroke_type;
    enable_bristle_controls(s == kStrokeRake, draw_now);
    enable_menu_items(kMenuDabType, 5, 23, s == kStrokeSingle);
    enable_state_objects(s == kStrokeMulti || s == kStrokeRake, kStateBristleNumber, draw_now);
}

} // namespace

// Groups are tested as ranges over the numeric order of the dab types, and they overlap. A new
// type must be placed in that order with care, since its position alone can make it a member of
// several groups and so switch controls on or off.
bool dab_type_in_group(DabGroup group, int32_t t)
{
    switch (group) {
    case DabGroup::Engine:
        // The upper bound is exclusive because kDabTypeCount is one past the last type.
        return t >= kDabCamelHair && t < kDabTypeCount;
    case DabGroup::LiquidInkBristle:
        return t >= kDabLiquidInkCamelHair && t <= kDabLiquidInkBristleSpray;
    case DabGroup::LiquidInk:
        return t >= kDabLiquidInkCamelHair && t <= kDabLiquidInkAirbrush;
    case DabGroup::WaterColor:
        return t >= kDabWaterColorCamelHair && t <= kDabWaterColorAirbrush;
    case DabGroup::Bristle:
        // kDabBristleSpray closes this range and also opens the Spray one, so that type belongs to
        // both groups and gets the controls of both.
        return (t >= kDabCamelHair && t <= kDabBristleSpray) ||
               dab_type_in_group(DabGroup::LiquidInkBristle, t) || is_watercolor_bristle_dab(t);
    case DabGroup::Spray:
        return (t >= kDabBristleSpray && t <= kDabProjection) || t == kDabLiquidInkAirbrush ||
               t == kDabWaterColorAirbrush;
    case DabGroup::Feature:
        // All engine dabs but the block from kDabPixelAirbrush to kDabRendered, both ends excluded
        // from the group.
        return dab_type_in_group(DabGroup::Engine, t) && (t < kDabPixelAirbrush || t > kDabRendered);
    case DabGroup::Knife:
        return t == kDabPaletteKnife || t == kDabLiquidInkPaletteKnife || t == kDabWaterColorPaletteKnife;
    }
    // Reached only by a group value that has no case above.
    return false;
}

bool is_watercolor_bristle_dab(int32_t t)
{
    return t >= kDabWaterColorCamelHair && t <= kDabWaterColorBristleSpray;
}

bool stroke_type_is_valid(int32_t s)
{
    // Two separate ranges: the built-in stroke types and the plug-in ones. A number in a gap
    // between them is invalid.
    return (s >= kStrokeSingle && s <= kStrokeImageHose) ||
           (s >= kStrokePluginBase && s <= kStrokePluginLast);
}

// 0 outside a change, 1 during one and 2 while a failed change is being undone, which lets a
// caller tell an undo from a user's change.
int16_t dab_type_change_depth()
{
    return g_dab_type_depth;
}

// Stores the new type first, brings menus and controls into line with it, then builds the brush.
// If the build fails, the function calls itself with the old type, so the undo passes through the
// same steps and resets every control that the failed change had touched.
void change_dab_type(int32_t t)
{
    // Refused before the counter moves, so a bad type changes nothing.
    if (t < 0 || t >= kDabTypeCount)
        return;
    // Must be matched by the decrement at the end. An early return added in between would leave
    // the depth too high, and later changes would be neither recorded nor undone.
    ++g_dab_type_depth;
    const int32_t old_type = current_variant.dab_type;
    current_variant.dab_type = t;

    refresh_dab_preview(false);
    set_state_value(kStateDabType, int16_t(t), true);
    enable_menu_items(kMenuBrushTip, 2, 4, t <= kLastStaticDabType);
    enable_bristle_shape_controls(t == kDabStaticBristle, true);
    // The inputs are gathered anew for each table, because restrict_brush_source, which runs
    // between them, may change the source and update the method pop-ups.
    apply_rows(kDabTypeFirstRows, enable_inputs(), true);
    restrict_brush_source(t);
    apply_rows(kDabTypeRows, enable_inputs(), true);

    restrict_impasto_draw_to();
    select_brush_engine();
    update_method_popups();

    // Zero or less counts as success; only a positive result leads to the undo.
    if (brush_build_if_stale() <= 0) {
        // A change made while reverting is not recorded: the failed change it
        // undoes was not recorded either.
        if (g_dab_type_depth < 2)
            record_param16(kParamDabType, int16_t(t));
        update_brush_caution();
    } else if (g_dab_type_depth < 2) {
        // The previous setting is kept and put back, not simply cleared, so a caller that had
        // already suppressed recording finds it still suppressed.
        const uint8_t was_suppressed = suppress_recording();
        // Say type 3 is current and type 12 fails to build: this call runs at depth 2 and restores
        // 3. If that build fails as well, the depth test stops a further undo, so the recursion
        // ends with 3 stored.
        change_dab_type(old_type);
        set_recording_suppressed(was_suppressed);
    }
    --g_dab_type_depth;
}

// Depends on the dab type and the wet setting in current_variant, so it has to run after either is
// stored.
void restrict_impasto_draw_to()
{
    OktMenuHandle menu = OktGetMenuHandle(kMenuImpastoDrawTo);
    // Without the menu the draw-to setting is left alone too, not just the items.
    if (menu == nullptr)
        return;
    const int32_t t = current_variant.dab_type;
    // The range runs from the first liquid-ink type to the last water-colour one. A wet variant
    // joins them only with a static dab.
    const bool colour_only = (t >= kDabLiquidInkCamelHair && t <= kDabWaterColorAirbrush) ||
                             (current_variant.wet != 0 && t <= kLastStaticDabType);
    if (colour_only) {
        OktDisableMenuItem(menu, 2);
        OktDisableMenuItem(menu, 3);
        // Disabling the items does not undo a choice already made, so the setting itself goes back
        // to 0, both in the bound state and in the brush.
        set_state_value(kStateImpastoDrawTo, 0, true);
        change_impasto_draw_to(0);
    } else {
        // Only makes the items available again; a choice that was reset to 0 earlier is not
        // brought back.
        OktEnableMenuItem(menu, 2);
        OktEnableMenuItem(menu, 3);
    }
}

void change_stroke_type(int16_t s)
{
    if (!stroke_type_is_valid(s))
        return;
    current_variant.stroke_type = s;
    // One snapshot serves both tables although the method pop-ups are updated between them: the
    // copied grain flag is used only by kStrokeGrainRows, which comes first, and the later rows
    // need just the dab type, the stroke type and the live variant.
    const EnableInputs in = enable_inputs();

    // The result is not used: unlike a dab type, a stroke type stays in place whatever the build
    // returns.
    brush_build_if_stale();
    record_param16(kParamStrokeType, s);
    set_state_value(kStateStrokeType, s, false);
    // These three calls mirror apply_stroke_type_controls but pass false for drawing, while the
    // tables that follow draw at once.
    enable_menu_items(kMenuDabType, 5, 23, s == kStrokeSingle);
    enable_bristle_controls(s == kStrokeRake, false);
    enable_state_objects(s == kStrokeMulti || s == kStrokeRake, kStateBristleNumber, false);

    apply_rows(kStrokeGrainRows, in, true);
    update_method_popups();
    apply_rows(kStrokeRows, in, true);

    bind_current_plugin_brush();
    update_brush_caution();
}

// A two-way switch: 0 gives the single stroke whatever type was set before, a rake or the image
// hose included. Unlike change_stroke_type it neither records nor builds, and it does not apply
// the stroke tables.
void set_multiple_bristles(int16_t flag)
{
    current_variant.stroke_type = flag != 0 ? kStrokeMulti : kStrokeSingle;
    apply_stroke_type_controls(true);
    bind_current_plugin_brush();
}

// The same kind of switch between rake and single. It also writes the bound stroke type state,
// then sets the controls that depend on the stroke type alone.
void set_new_brush_model(int16_t flag)
{
    current_variant.stroke_type = flag != 0 ? kStrokeRake : kStrokeSingle;
    set_state_value(kStateStrokeType, current_variant.stroke_type, true);
    apply_stroke_type_controls(true);
    bind_current_plugin_brush();
}

void change_brush_source(int16_t source)
{
    // Checks the range only. Limits that come from the dab type are applied by
    // restrict_brush_source, which calls back here with a source that dab allows.
    if (source < kBrushSourceColor || source > kLastBrushSource)
        return;
    current_variant.brush_source = source;
    set_state_value(kStateBrushSource, source, true);
    // Runs after the source is stored, so the pop-ups are updated for the new source.
    update_method_popups();
    record_param16(kParamBrushSource, source);
    update_brush_caution();
}

void set_brush_tip(int16_t index)
{
    // The index counts from 0 and the profile from 1, so kLastProfile itself is already too high.
    if (index < 0 || index >= kLastProfile)
        return;
    // Index 2 is stored as profile 3, and the state below is set back to 2.
    current_variant.profile = index + 1;
    refresh_dab_preview(false);
    set_state_value(kStateBrushTip, int16_t(current_variant.profile - 1), true);
    brush_build_if_stale();
}

// Takes the profile code itself: code 3 stores the same profile as index 2 of set_brush_tip. It
// leaves the preview and the build to the caller.
void set_brush_tip_code(int32_t code)
{
    if (code < kProfileCusp || code > kLastProfile)
        return;
    current_variant.profile = code;
    set_state_value(kStateBrushTip, int16_t(code - 1), true);
}
