// brush/brush_param_table.cpp: the rows of every brush parameter.
#include "brush/brush_param_table.h"

#include <array>

#include "brush/brush_params.h"
#include "brush/brush_params_internal.h"
#include "brush/color_variability_params.h"
#include "brush/dab_type_controls.h"
#include "brush/engine_table.h"
#include "brush/expression_params.h"
#include "brush/media_options.h"
#include "brush/size_params.h"

namespace {

using V = BrushVariant;
using P = ParamPrint;

// ---- Fields

constexpr ParamField F(float V::*m, float factor = 1.0f)
{
    ParamField f;
    f.kind = ParamFieldKind::kFloat;
    f.f = m;
    // The factor turns a row's value into the number the variant holds: brush_param_field_range
    // multiplies the row's 16.16 bounds by factor / 65536. With the default of 1 a bound of 4 * k1
    // stands for 4.0 in the member. The tilt and bearing rows pass a smaller factor because their
    // members hold a fraction of a turn, not radians.
    f.factor = factor;
    return f;
}
// W and S take the same member type and differ in the kind alone. W is for counts edited by a
// slider: its rows give bounds in whole multiples of k1 and also carry kTraitWhole. njitter, for
// example, has the row range 2 * k1 to 30 * k1 but is stored as 2 to 30, since an int16_t could
// not hold even 2 * k1.
constexpr ParamField W(int16_t V::*m)
{
    ParamField f;
    f.kind = ParamFieldKind::kWhole;
    f.s = m;
    return f;
}
// S is for codes and masks stored as they are, without 16.16 scaling. Several rows may name one
// member: multiple_bristles, new_brush_model and stroke_type all view stroke_type, so a change
// made through one of them shows in the other two.
constexpr ParamField S(int16_t V::*m)
{
    ParamField f;
    f.kind = ParamFieldKind::kShort;
    f.s = m;
    return f;
}
// Each builder fills the one member pointer that fits its kind, so a reader must test the kind
// before it follows a pointer. brush_param_field_range does this when it checks for kFloat before
// using f.
constexpr ParamField L(int32_t V::*m)
{
    ParamField f;
    f.kind = ParamFieldKind::kLong;
    f.l = m;
    return f;
}
// Byte members serve both for expression sources, which are menu numbers, and for plain switches
// such as clone_sample. The kind does not tell them apart; the row's print style (kNumber or
// kChecked) and its descriptor do.
constexpr ParamField B(uint8_t V::*m)
{
    ParamField f;
    f.kind = ParamFieldKind::kByte;
    f.b = m;
    return f;
}
// The switches kept in behavior_flags share this member and differ by the mask, so bit is a mask
// and not a bit position. The rows use every bit from 0x4 (random_grain) to 0x100000
// (expression_volume_invert), which is too high for a 16-bit kind. A new switch needs a mask
// outside that run, or it would flip together with an existing one.
constexpr ParamField behavior(uint32_t bit)
{
    ParamField f;
    f.kind = ParamFieldKind::kBit32;
    f.w = &V::behavior_flags;
    f.bit = bit;
    return f;
}
// z_drawing_mask is seen in two ways: impasto_draw_to names the whole word through S, while
// impasto_invert and impasto_negative_depth name its bits 0x4 and 0x8. Setting the inversion in a
// word of 1 makes the whole word read 5, so these three rows are not independent of each other.
constexpr ParamField zmask(uint32_t bit)
{
    ParamField f;
    f.kind = ParamFieldKind::kBit16;
    f.s = &V::z_drawing_mask;
    f.bit = bit;
    return f;
}
// Stands in rows with no variant member behind them, min_spread_slider and direction_slider. No
// member pointer is set in it, so it must not be followed.
constexpr ParamField kNoField{};

// ---- Descriptors (16.16 bounds; p/q is the framework's rounded ratio)

constexpr int32_t k1 = 0x10000;
// Rounding to the nearest integer makes these steps slightly off: 65536 / 100 is 655.36 and
// becomes 655, 65536 / 50 is 1310.72 and becomes 1311. A range is therefore not an exact number of
// steps; a hundred steps of 655 reach 65500, which is 36 short of k1.
constexpr int32_t kHundredth = 655;    // 1/100
constexpr int32_t kFiftieth = 1311;    // 1/50
constexpr int32_t kTwentieth = 3277;   // 1/20
constexpr int32_t kTenth = 6554;       // 1/10
constexpr int32_t kTwoHundredth = 328; // 1/200
constexpr int32_t kThousandth = 66;    // 1/1000
// Pi * 65536 is about 205887.4 and is taken up to 205888, so an angle at this bound is a hair over
// a half turn. The upper bound of base_angle_slider, 0x64880, is exactly twice this value.
constexpr int32_t kPi = 0x32440;
// One degree in radians: pi / 180 * 65536 is about 1143.8, rounded to 1144. The angle sliders work
// in radians even though their rows print as degrees.
constexpr int32_t kDegreeStep = 0x478;

// The braces fill BrushParamDescriptor by position: kind, label, minimum, maximum, step, display.
// Bounds and step are 16.16 in this form; the check box and integer forms below use plain integers
// in the same slots.
constexpr BrushParamDescriptor slider(int16_t label, int32_t minimum, int32_t maximum, int32_t step,
                                      int16_t display)
{
    return {ParamDescriptorKind::kSlider, label, minimum, maximum, step, display};
}
// The common 0 to 1, step 1/100 slider.
constexpr BrushParamDescriptor unit(int16_t label, int16_t display = 0)
{
    // The bounds may still differ from the row's own range, as with the mouse tilt, where
    // with_range replaces the copied one. The rows that pass 5 for display use the code that the
    // angle sliders such as base_angle_slider use.
    return slider(label, 0, k1, kHundredth, display);
}
// The bounds are the plain integers 0 and 1. Read as 16.16 the upper one would be 1/65536, but
// brush_param_field_range does not get that far: check box rows have short, byte or bit fields,
// and it takes float fields alone.
constexpr BrushParamDescriptor check(int16_t label)
{
    return {ParamDescriptorKind::kCheckBox, label, 0, 1, 0, 0};
}
// The menu's id travels in the slot that holds the label elsewhere, so the kind must be known
// before that slot is used. The bounds 0 and 0 form an empty range, which cont copies into the
// row.
constexpr BrushParamDescriptor menu(int16_t menu_id)
{
    return {ParamDescriptorKind::kMenuChoice, menu_id, 0, 0, 0, 0};
}
constexpr BrushParamDescriptor integer(int16_t label)
{
    return {ParamDescriptorKind::kInteger, label, 0, 0, 0, 4};
}
// The integer form that has limits, here 0 to 5 in plain integers; brush_tip is the row that uses
// it. The form above leaves both bounds at 0 and so states no limit.
constexpr BrushParamDescriptor integer_range(int16_t label)
{
    return {ParamDescriptorKind::kIntegerRange, label, 0, 5, 0, 0};
}

// ---- Rows

constexpr BrushParamRow cont(int16_t id, const char* keyword, ParamField field, ParamPrint print,
                             BrushParamDescriptor descriptor, int16_t state, int16_t command, int32_t* value,
                             uint32_t traits = 0, const ParamHooks* hooks = nullptr)
{
    BrushParamRow r;
    r.id = id;
    r.keyword = keyword;
    r.field = field;
    r.print = print;
    r.descriptor = descriptor;
    r.state = state;
    r.command = command;
    r.traits = traits;
    r.hooks = hooks;
    // The row keeps the address of the slider's value, not a copy, so it follows the live value
    // for as long as the table exists. It is null for the choice rows and for direction_slider,
    // and must be tested before it is followed.
    r.slider = value;
    // The value's range starts out equal to the slider's bounds. Where the slider runs on another
    // scale than the value, with_range replaces these two and leaves the descriptor alone.
    r.range_minimum = descriptor.minimum;
    r.range_maximum = descriptor.maximum;
    return r;
}
// A choice has no slider value, so null goes to cont in that place. As traits come before hooks, a
// row with hooks but no traits has to pass an explicit 0.
constexpr BrushParamRow choice(int16_t id, const char* keyword, ParamField field, ParamPrint print,
                               BrushParamDescriptor descriptor, int16_t state, int16_t command,
                               uint32_t traits = 0, const ParamHooks* hooks = nullptr)
{
    return cont(id, keyword, field, print, descriptor, state, command, nullptr, traits, hooks);
}
// This helper and the next two change their own copy of the row and return it, so they can be
// nested around cont. An example is max_size_slider: its slider runs over the logarithm of the
// radius from 0, while its range is in pixels from k1, and e^0 = 1 makes the lower ends agree.
constexpr BrushParamRow with_range(BrushParamRow r, int32_t minimum, int32_t maximum)
{
    r.range_minimum = minimum;
    r.range_maximum = maximum;
    return r;
}
// Used for plus_or_minus_size_slider, which is tied to state 69 together with size_slider and to
// state 70 together with min_radius_fraction_slider. A row built without this helper keeps the
// default second_state.
constexpr BrushParamRow with_second_state(BrushParamRow r, int16_t state)
{
    r.second_state = state;
    return r;
}
// Needed where two parameters share a keyword: ids 11 and 111 both have n_multi_slider, so that
// word alone does not identify a row. Id 111 gets kCubicIntermediatesKeyword as its print keyword,
// while keyword itself stays as it was.
constexpr BrushParamRow printed_as(BrushParamRow r, const char* keyword)
{
    r.print_keyword = keyword;
    return r;
}

// Short names for the two stores of slider values, used to take addresses in the table. cont
// accepts an int32_t pointer, so a member named there must be an int32_t, even where the variant's
// own member is a float or a short.
BrushFixedParameters& fp = brush_fixed_parameters;
BrushParamSliders& sv = brush_param_sliders;

// ---- Hooks of the parameters with logic of their own

constexpr ParamHooks kSizeCentre{set_size_centre, nullptr, nullptr, execute_size_centre, nullptr};
// The slots are, in order, set, record, slider action, execute and change. They are filled by
// position, so a function of fitting type in the wrong slot would compile and run at the wrong
// moment. This one has a set hook and nothing else.
constexpr ParamHooks kSizeHalfRange{set_size_half_range, nullptr, nullptr, nullptr, nullptr};
// The slider this serves starts at 66191, which is k1 + kHundredth or about 1.01, and ends at 2 *
// k1. It edits radius_log.
constexpr ParamHooks kSizeStep{set_percent_of_size, record_percent_of_size, percent_of_size_slider_action,
                               nullptr, nullptr};
// Two pairs of parameters describe the same two members. size_slider and max_size_slider both name
// radius; plus_or_minus_size_slider and min_radius_fraction_slider both name min_radius_fraction.
// The first of each pair works with a centre or half width on the logarithmic scale and has no
// command, the second has one. A change to either member has to be thought through for both pairs.
constexpr ParamHooks kMaxSize{set_size_log, record_brush_size, size_slider_action, execute_max_size, nullptr};
constexpr ParamHooks kSizeFraction{set_plus_or_minus_size, record_plus_or_minus_size,
                                   plus_or_minus_size_slider_action, nullptr, nullptr};
constexpr ParamHooks kBaseAngle{set_base_angle, record_base_angle, base_angle_slider_action, nullptr,
                                nullptr};
constexpr ParamHooks kDeltaAngle{set_delta_angle, record_delta_angle, delta_angle_slider_action, nullptr,
                                 nullptr};
constexpr ParamHooks kAngleStep{set_angle_delta, record_angle_delta, angle_delta_slider_action, nullptr,
                                nullptr};
// The thinness slider starts at kHundredth and not at 0, unlike the angle sliders before it.
constexpr ParamHooks kThinness{set_thinness, record_thinness, thinness_slider_action, nullptr, nullptr};
// The colour variability amounts record from their action callbacks too;
// a played token goes through the amount's own playback.
template <ColorAmount Amount> bool execute_color_amount(int32_t value, const ScriptPlayer*)
{
    // The hook's signature has no room to say which amount is meant, so the amount is a template
    // argument and each instance becomes a separate function to point at. The player is not
    // needed, and the result is true whatever the value.
    play_color_variability_amount(Amount, value);
    return true;
}
// The same record function fills both the record and the action slot, here and in the next two. A
// change to it therefore affects both callbacks.
constexpr ParamHooks kValueVariability{set_value_variability, record_value_variability,
                                       record_value_variability, execute_color_amount<ColorAmount::Value>,
                                       nullptr};
constexpr ParamHooks kHueVariability{set_hue_variability, record_hue_variability, record_hue_variability,
                                     execute_color_amount<ColorAmount::Hue>, nullptr};
constexpr ParamHooks kSaturationVariability{set_saturation_variability, record_saturation_variability,
                                            record_saturation_variability,
                                            execute_color_amount<ColorAmount::Saturation>, nullptr};
constexpr ParamHooks kResatTaper{set_resat_taper, record_resat_taper, resat_taper_slider_action, nullptr,
                                 nullptr};

// Choice parameters: the execute hook and the command's change operation.
constexpr ParamHooks choice_hooks(bool (*execute)(int32_t, const ScriptPlayer*), void (*change)(int16_t))
{
    // The three slider slots stay null because a choice row has no slider value to set, record or
    // track.
    return {nullptr, nullptr, nullptr, execute, change};
}
// The null change slot goes with kNoCommand in the row of multiple_bristles, and the same holds
// for new_brush_model. If either row is given a command, it needs a change operation here as well.
constexpr ParamHooks kMultipleBristles = choice_hooks(execute_multiple_bristles, nullptr);
// The lambda drops its argument and toggles, so the command flips the current state whatever value
// comes with it. The execute hook, by contrast, is handed the played value.
constexpr ParamHooks kUseCloneColor =
    choice_hooks(execute_use_clone_color, [](int16_t) { toggle_use_clone_color(); });
constexpr ParamHooks kBrushTip = choice_hooks(execute_brush_tip, set_brush_tip);
constexpr ParamHooks kNewBrushModel = choice_hooks(execute_new_brush_model, nullptr);
// A lambda without captures converts to the plain function pointer the slot wants. It is used
// where the operation is not passed directly, and here it forwards the value unchanged.
constexpr ParamHooks kDabType = choice_hooks(execute_dab_type, [](int16_t t) { change_dab_type(t); });
constexpr ParamHooks kStrokeType = choice_hooks(execute_stroke_type, change_stroke_type);
constexpr ParamHooks kBrushSource = choice_hooks(execute_brush_source, change_brush_source);
constexpr ParamHooks kColorVariabilityType =
    choice_hooks(execute_color_variability_type, change_color_variability_type);
constexpr ParamHooks kLiquidInkType = choice_hooks(execute_liquid_ink_type, change_liquid_ink_type);
constexpr ParamHooks kImpastoDrawTo = choice_hooks(execute_impasto_draw_to, change_impasto_draw_to);
constexpr ParamHooks kImpastoDepthMethod =
    choice_hooks(execute_impasto_depth_method, change_impasto_depth_method);
// The change operation takes two arguments and the slot supplies one, so the lambda fixes the
// first at 0 and passes the command's value second. The negative depth and the expression
// inversions below do the same; swapping the two would still compile, as both are integers.
constexpr ParamHooks kImpastoInvert =
    choice_hooks(execute_impasto_invert, [](int16_t f) { change_impasto_invert(0, f); });
constexpr ParamHooks kImpastoNegativeDepth =
    choice_hooks(execute_impasto_negative_depth, [](int16_t f) { change_impasto_negative_depth(0, f); });

// Expression sources, ranks and inversions execute by the common pattern;
// only their palette commands go through their own change operations.
constexpr ParamHooks change_only(void (*change)(int16_t))
{
    // The change slot takes a function of one int16_t. The sources and ranks have such functions
    // and are named directly, while the inversions need a lambda to fit.
    return {nullptr, nullptr, nullptr, nullptr, change};
}
constexpr ParamHooks kSrcRadius = change_only(change_expression_palette_radius);
constexpr ParamHooks kSrcJitter = change_only(change_expression_palette_jitter);
constexpr ParamHooks kSrcGrain = change_only(change_expression_palette_penetration);
constexpr ParamHooks kSrcOpacity = change_only(change_expression_palette_concentration);
constexpr ParamHooks kSrcColor = change_only(change_expression_palette_color);
constexpr ParamHooks kSrcAngle = change_only(change_expression_palette_angle);
constexpr ParamHooks kSrcResat = change_only(change_expression_palette_resaturation);
constexpr ParamHooks kSrcBleed = change_only(change_expression_palette_bleed);
constexpr ParamHooks kSrcFeature = change_only(change_expression_palette_feature_size);
constexpr ParamHooks kSrcFlow = change_only(change_expression_palette_flow);
constexpr ParamHooks kSrcDepth = change_only(change_expression_palette_depth);
constexpr ParamHooks kSrcVolume = change_only(change_expression_palette_volume);
// The ranks are set up like the sources: a byte member, a menu number and kTraitSource in the row.
// Their rows use menu 102 where the other sources use 100 or 533.
constexpr ParamHooks kRank1 = change_only(change_rank_1);
constexpr ParamHooks kRank2 = change_only(change_rank_2);
constexpr ParamHooks kRank3 = change_only(change_rank_3);
// Each inversion has its own operation here and its own behavior_flags mask in the table. The
// masks do not follow the order of the ids (size is 0x8, jitter 0x80), so they cannot be computed
// from an id.
constexpr ParamHooks kInvSize = change_only([](int16_t f) { change_expression_size_invert(0, f); });
constexpr ParamHooks kInvJitter = change_only([](int16_t f) { change_expression_jitter_invert(0, f); });
constexpr ParamHooks kInvOpacity = change_only([](int16_t f) { change_expression_opacity_invert(0, f); });
constexpr ParamHooks kInvGrain = change_only([](int16_t f) { change_expression_grain_invert(0, f); });
constexpr ParamHooks kInvColor = change_only([](int16_t f) { change_expression_color_invert(0, f); });
constexpr ParamHooks kInvAngle = change_only([](int16_t f) { change_expression_angle_invert(0, f); });
constexpr ParamHooks kInvResat = change_only([](int16_t f) { change_expression_resaturation_invert(0, f); });
constexpr ParamHooks kInvBleed = change_only([](int16_t f) { change_expression_bleed_invert(0, f); });
constexpr ParamHooks kInvFeature =
    change_only([](int16_t f) { change_expression_feature_size_invert(0, f); });
constexpr ParamHooks kInvFlow = change_only([](int16_t f) { change_expression_flow_invert(0, f); });
constexpr ParamHooks kInvDepth = change_only([](int16_t f) { change_expression_depth_invert(0, f); });
constexpr ParamHooks kInvRank1 = change_only([](int16_t f) { change_expression_rank_1_invert(0, f); });
constexpr ParamHooks kInvRank2 = change_only([](int16_t f) { change_expression_rank_2_invert(0, f); });
constexpr ParamHooks kInvRank3 = change_only([](int16_t f) { change_expression_rank_3_invert(0, f); });
constexpr ParamHooks kInvVolume = change_only([](int16_t f) { change_expression_volume_invert(0, f); });

// The mouse tilt and bearing sliders are angles: a quarter turn and a whole
// turn, stored in the variant as fractions of them.
constexpr int32_t kQuarterTurn = 0x1921F;
// As a 16.16 number this is 411775, or about 6.28319 radians. Multiplied by the bearing row's
// factor 0.15915507, which is 1 / (2 pi), it gives 1.0, a full turn in the variant; the quarter
// turn times 0.63662231, or 2 / pi, likewise gives about 1.0. A constant and its factor must be
// changed together.
constexpr int32_t kWholeTurn = 0x6487F;
// The largest radius the size slider reaches, e^(0x69EBD / 65536) pixels.
constexpr int32_t kLargestRadius = 750 << 16;

// Goes with fields made by W. The P::kWhole in the row of wetness_slider is a print style and not
// this trait; that row has a float field and does not set it.
constexpr uint32_t kWhole = kTraitWhole;
constexpr uint32_t kSrc = kTraitSource;

// clang-format off
const BrushParamRow kRows[] = {
    cont(1, "penetration_slider", F(&V::grain), P::kPercent, unit(39), 47, 324, &fp.grain, kTraitRecordGrain),
    cont(2, "concentration_slider", F(&V::opacity), P::kPercent, unit(40), 64, 331, &fp.opacity, kTraitRecordOpacity),
    cont(8, "jitter_slider", F(&V::jitter), P::kReal, slider(20, 0, 4 * k1, kFiftieth, 3), 142, 366, &fp.jitter),
    cont(9, "advance_slider", F(&V::advance), P::kReal, slider(18, kHundredth, 2 * k1, kHundredth, 0), 144, 367, &fp.advance),
    cont(10, "min_advance_slider", F(&V::min_advance), P::kReal, slider(19, kTenth, 20 * k1, kTenth, 2), 143, 365, &fp.min_advance),
    cont(11, "n_multi_slider", W(&V::njitter), P::kReal, slider(26, 2 * k1, 30 * k1, k1, 1), 7, 305, &fp.njitter, kWhole),
    cont(12, "resaturation_slider", F(&V::resat), P::kPercent, unit(27), 68, 335, &sv.resat),
    cont(13, "bleed_slider", F(&V::bleed), P::kPercent, unit(28), 14, 313, &sv.bleed),
    cont(14, "clone_jitter_amount_slider", W(&V::clone_jitter_amount), P::kReal, slider(21, 0, 50 * k1, k1, 1), 88, 348, &fp.clone_jitter_amount, kWhole),
    cont(15, "clone_jitter_time_slider", W(&V::clone_jitter_time_threshold), P::kReal, slider(22, 0, 15 * k1, k1, 1), 91, 350, &fp.clone_jitter_time_threshold, kWhole),
    cont(16, "wet_fringe_slider", F(&V::wet_fringe), P::kReal, unit(30), 349, 485, &sv.wet_fringe),
    choice(17, "multiple_bristles", S(&V::stroke_type), P::kChecked, check(17), kNoState, kNoCommand, 0, &kMultipleBristles),
    choice(18, "use_clone_color", B(&V::clone_sample), P::kChecked, check(15), 330, 583, 0, &kUseCloneColor),
    choice(19, "expression_palette_radius", B(&V::radius_animator), P::kNumber, menu(100), 166, 394, kSrc, &kSrcRadius),
    choice(20, "expression_palette_jitter", B(&V::jitter_animator), P::kNumber, menu(100), 160, 391, kSrc, &kSrcJitter),
    choice(21, "expression_palette_penetration", B(&V::grain_animator), P::kNumber, menu(100), 158, 390, kSrc, &kSrcGrain),
    choice(22, "expression_palette_concentration", B(&V::opacity_animator), P::kNumber, menu(100), 162, 392, kSrc, &kSrcOpacity),
    choice(23, "expression_palette_color", B(&V::graduation_animator), P::kNumber, menu(100), 150, 386, kSrc, &kSrcColor),
    choice(24, "expression_palette_angle", B(&V::angle_animator), P::kNumber, menu(100), 146, 384, kSrc, &kSrcAngle),
    cont(25, "size_slider", F(&V::radius), P::kReal, slider(51, 0, kSizeLogMaximum, kTwentieth, 6), 69, kNoCommand, &fp.size_log_center, 0, &kSizeCentre),
    with_range(with_second_state(cont(26, "plus_or_minus_size_slider", F(&V::min_radius_fraction), P::kReal, slider(52, 0, k1, kFiftieth, 7), 69, kNoCommand, &fp.size_log_half_width, 0, &kSizeHalfRange), 70), 0, kSizeLogMaximum),
    cont(27, "percent_of_size_slider", F(&V::radius_log), P::kReal, slider(53, 66191, 2 * k1, kHundredth, 8), 71, 338, &fp.radius_log, 0, &kSizeStep),
    cont(28, "base_angle_slider", F(&V::base_angle), P::kDegrees, slider(55, 0, 0x64880, kDegreeStep, 5), 10, 309, &fp.base_angle, 0, &kBaseAngle),
    cont(29, "delta_angle_slider", F(&V::delta_angle), P::kDegrees, slider(56, 0, kPi, kDegreeStep, 5), 11, 310, &fp.delta_angle, 0, &kDeltaAngle),
    cont(30, "angle_delta_slider", F(&V::min_angle), P::kDegrees, slider(57, 0, kPi, kDegreeStep, 5), 13, 312, &fp.min_angle, 0, &kAngleStep),
    cont(31, "thinness_slider", F(&V::thinness), P::kPercent, slider(54, kHundredth, k1, kHundredth, 0), 12, 311, &fp.thinness, 0, &kThinness),
    choice(32, "brush_tip", L(&V::profile), P::kNumber, integer_range(50), 76, 342, 0, &kBrushTip),
    cont(34, "value_variability_slider", F(&V::v_jitter), P::kPercent, slider(69, 0, k1 / 2, kTwoHundredth, 0), 141, 360, &fp.v_jitter, 0, &kValueVariability),
    cont(35, "hue_variability_slider", F(&V::h_jitter), P::kPercent, slider(67, 0, k1 / 2, kTwoHundredth, 0), 139, 357, &fp.h_jitter, 0, &kHueVariability),
    cont(36, "saturation_variability_slider", F(&V::s_jitter), P::kPercent, slider(68, 0, k1 / 2, kTwoHundredth, 0), 140, 358, &fp.s_jitter, 0, &kSaturationVariability),
    choice(37, "new_brush_model", S(&V::stroke_type), P::kChecked, check(16), 310, kNoCommand, 0, &kNewBrushModel),
    choice(38, "spread_bristles", B(&V::pressure_radius), P::kChecked, check(14), 287, 578),
    choice(39, "edge_soften", behavior(0x20), P::kChecked, check(13), 288, 577),
    cont(41, "contact_slider", F(&V::contact_angle), P::kDegrees, slider(23, 0, kPi, kHundredth, 5), 286, 448, &fp.contact_angle),
    cont(42, "bristle_scale_slider", F(&V::bristle_scale), P::kPercent, slider(24, 0, 25 * k1, kHundredth, 0), 285, 447, &fp.bristle_scale),
    cont(43, "turn_angle_slider", F(&V::turn), P::kDegrees, slider(25, 0, 2 * k1, kHundredth, 0), 289, 449, &fp.turn),
    cont(44, "resat_taper_slider", F(&V::resat_taper_dist), P::kReal, slider(29, 0, 10 * k1, kTenth, 9), 42, 321, &sv.resat_taper, 0, &kResatTaper),
    choice(45, "random_grain", behavior(0x4), P::kChecked, check(12), 48, 565, kTraitValueBroadcast),
    choice(46, "random_cloning", behavior(0x10), P::kChecked, check(66), 90, 566, kTraitValueBroadcast),
    choice(47, "expression_palette_resaturation", B(&V::resat_animator), P::kNumber, menu(100), 164, 393, kSrc, &kSrcResat),
    choice(48, "expression_palette_bleed", B(&V::bleed_animator), P::kNumber, menu(100), 148, 385, kSrc, &kSrcBleed),
    cont(49, "post_diffuse_slider", W(&V::post_diffuse), P::kReal, slider(31, 0, 20 * k1, k1, 1), 348, 484, &sv.post_diffuse, kWhole | kTraitFixedBroadcast),
    choice(52, "rank_1", B(&V::rank1_animator), P::kNumber, menu(102), 241, 428, kSrc, &kRank1),
    choice(53, "rank_2", B(&V::rank2_animator), P::kNumber, menu(102), 243, 429, kSrc, &kRank2),
    choice(54, "rank_3", B(&V::rank3_animator), P::kNumber, menu(102), 245, 430, kSrc, &kRank3),
    choice(57, "dab_type", L(&V::dab_type), P::kNumber, integer(45), 145, 368, 0, &kDabType),
    choice(58, "stroke_type", S(&V::stroke_type), P::kNumber, integer(41), 310, 460, 0, &kStrokeType),
    cont(59, "thickness_slider", F(&V::factor), P::kPercent, unit(59), 9, 307, &fp.factor, kTraitRecordRebuild),
    cont(60, "clumpiness_slider", F(&V::rand_rad), P::kPercent, unit(58), 5, 303, &fp.rand_rad, kTraitRecordRebuild),
    cont(61, "hair_scale_slider", F(&V::speckle_scale), P::kReal, slider(60, k1, 10 * k1, kTenth, 0), 6, 304, &fp.speckle_scale, kTraitRecordRebuild),
    cont(62, "scale_size_slider", F(&V::scale_size), P::kPercent, unit(61), 8, 306, &fp.scale_size, kTraitRecordQuiet),
    choice(82, "expression_palette_feature_size", B(&V::feature_size_animator), P::kNumber, menu(100), 154, 388, kSrc, &kSrcFeature),
    choice(83, "expression_palette_flow", B(&V::flow_animator), P::kNumber, menu(100), 156, 389, kSrc, &kSrcFlow),
    choice(84, "two_dimensional_well", behavior(0x40), P::kChecked, check(12), 329, 582),
    choice(85, "expression_size_invert", behavior(0x8), P::kChecked, check(12), 167, 543, 0, &kInvSize),
    choice(86, "expression_jitter_invert", behavior(0x80), P::kChecked, check(12), 161, 540, 0, &kInvJitter),
    choice(87, "expression_opacity_invert", behavior(0x100), P::kChecked, check(12), 163, 541, 0, &kInvOpacity),
    choice(88, "expression_grain_invert", behavior(0x200), P::kChecked, check(12), 159, 539, 0, &kInvGrain),
    choice(89, "expression_color_invert", behavior(0x400), P::kChecked, check(12), 151, 535, 0, &kInvColor),
    choice(90, "expression_angle_invert", behavior(0x800), P::kChecked, check(12), 147, 533, 0, &kInvAngle),
    choice(91, "expression_resaturation_invert", behavior(0x1000), P::kChecked, check(12), 165, 542, 0, &kInvResat),
    choice(92, "expression_bleed_invert", behavior(0x2000), P::kChecked, check(12), 149, 534, 0, &kInvBleed),
    choice(93, "expression_feature_size_invert", behavior(0x4000), P::kChecked, check(12), 155, 537, 0, &kInvFeature),
    choice(94, "expression_flow_invert", behavior(0x8000), P::kChecked, check(12), 157, 538, 0, &kInvFlow),
    cont(95, "spread_slider", F(&V::spread), P::kDegrees, unit(27, 5), 74, 459, &sv.spread),
    cont(96, "min_spread_slider", kNoField, P::kPercent, unit(27), 56, 418, &sv.min_spread),
    cont(97, "flow_slider", F(&V::flow), P::kReal, slider(27, k1, 1200 * k1, k1, 1), 46, 403, &sv.flow),
    cont(98, "min_flow_slider", F(&V::min_flow), P::kPercent, unit(27), 55, 417, &sv.min_flow),
    cont(99, "mouse_pressure_slider", F(&V::mouse_pressure), P::kPercent, unit(27), 60, 422, &sv.mouse_pressure),
    with_range(cont(100, "mouse_tilt_slider", F(&V::mouse_tilt, 0.63662231f), P::kDegrees, unit(27, 5), 61, 423, &sv.mouse_tilt), 0, kQuarterTurn),
    with_range(cont(101, "mouse_bearing_slider", F(&V::mouse_bearing, 0.15915507f), P::kDegrees, unit(27, 5), 59, 421, &sv.mouse_bearing, kTraitOutline), 0, kWholeTurn),
    cont(102, "mouse_wheel_slider", F(&V::mouse_wheel), P::kPercent, unit(27), 62, 424, &sv.mouse_wheel),
    cont(103, "feature_size_slider", F(&V::feature_size), P::kPercent, unit(27), 45, 396, &fp.feature_size, kTraitPrepare),
    cont(104, "damping_slider", F(&V::damping), P::kPercent, unit(27), 23, 369, &fp.damping),
    with_range(cont(105, "max_size_slider", F(&V::radius), P::kReal, slider(51, 0, kSizeLogMaximum, kTwentieth, 6), 69, 336, &fp.radius_ln, 0, &kMaxSize), k1, kLargestRadius),
    cont(106, "min_radius_fraction_slider", F(&V::min_radius_fraction), P::kReal, unit(52), 70, 337, &fp.min_radius_fraction, 0, &kSizeFraction),
    choice(107, "brush_source", S(&V::brush_source), P::kNumber, integer(45), 73, 340, 0, &kBrushSource),
    choice(108, "color_variability_type", S(&V::color_variability_type), P::kNumber, integer(45), 101, 359, 0, &kColorVariabilityType),
    choice(109, "continuous_time_deposition", B(&V::continuous_time_deposition), P::kChecked, check(13), 103, 522),
    with_range(cont(110, "direction_slider", kNoField, P::kPercent, unit(27), kNoState, kNoCommand, nullptr, kTraitFanOut), 0, k1),
    printed_as(cont(111, "n_multi_slider", W(&V::ncubicintermediates), P::kReal, slider(26, 2 * k1, 30 * k1, k1, 1), 231, 426, &fp.ncubicintermediates, kWhole | kTraitCubicCount | kTraitCommandOnly), kCubicIntermediatesKeyword),
    cont(112, "impasto_depth_slider", F(&V::depth), P::kPercent, slider(23, 0, 3 * k1, kHundredth, 0), 204, 410, &sv.depth, kTraitDepthWord),
    cont(113, "impasto_smoothing_slider", F(&V::smoothing), P::kPercent, unit(23), 209, 413, &sv.smoothing, kTraitSmoothingWord),
    choice(114, "expression_palette_depth", B(&V::depth_animator), P::kNumber, menu(100), 152, 387, kSrc, &kSrcDepth),
    choice(115, "expression_depth_invert", behavior(0x10000), P::kChecked, check(12), 153, 536, 0, &kInvDepth),
    choice(116, "expression_rank_1_invert", behavior(0x20000), P::kChecked, check(12), 242, 554, 0, &kInvRank1),
    choice(117, "expression_rank_2_invert", behavior(0x40000), P::kChecked, check(12), 244, 555, 0, &kInvRank2),
    choice(118, "expression_rank_3_invert", behavior(0x80000), P::kChecked, check(12), 246, 556, 0, &kInvRank3),
    choice(119, "impasto_draw_to", S(&V::z_drawing_mask), P::kNumber, menu(100), 206, 412, 0, &kImpastoDrawTo),
    choice(120, "impasto_depth_method", S(&V::z_drawing_type), P::kNumber, menu(100), 205, 411, 0, &kImpastoDepthMethod),
    choice(121, "impasto_invert", zmask(0x4), P::kChecked, check(12), 207, 550, 0, &kImpastoInvert),
    choice(122, "impasto_negative_depth", zmask(0x8), P::kChecked, check(12), 208, 551, 0, &kImpastoNegativeDepth),
    cont(123, "impasto_plow_slider", F(&V::plow), P::kPercent, unit(23), 210, 414, &sv.plow),
    cont(130, "smoothness_slider", F(&V::smoothness), P::kPercent, unit(484), 72, 339, &sv.smoothness, kTraitRecordQuiet),
    cont(131, "volume_slider", F(&V::volume), P::kPercent, unit(485), 78, 344, &sv.volume, kTraitRecordQuiet),
    cont(132, "min_volume_slider", F(&V::min_volume), P::kPercent, unit(486), 57, 330, &sv.min_volume, kTraitRecordQuiet),
    choice(133, "liquid_ink_type", S(&V::liquid_ink_type), P::kNumber, integer(487), 50, 326, 0, &kLiquidInkType),
    cont(134, "min_feature_size_slider", F(&V::min_feature_size), P::kPercent, unit(488), 54, 329, &fp.min_feature_size),
    choice(135, "expression_palette_volume", B(&V::volume_animator), P::kNumber, menu(533), 168, 395, kSrc, &kSrcVolume),
    choice(136, "expression_volume_invert", behavior(0x100000), P::kChecked, check(12), 169, 544, 0, &kInvVolume),
    cont(137, "random_volume_slider", F(&V::random_volume), P::kPercent, unit(489), 67, 334, &sv.random_volume),
    cont(138, "random_size_slider", F(&V::random_size), P::kPercent, unit(490), 66, 333, &sv.random_size),
    cont(139, "bristle_fraction_slider", F(&V::bristle_fraction), P::kPercent, unit(491), 15, 314, &sv.bristle_fraction),
    cont(140, "bristle_random_volume_slider", F(&V::bristle_random_volume), P::kPercent, unit(492), 17, 316, &sv.bristle_random_volume, kTraitPrepare),
    cont(141, "bristle_random_size_slider", F(&V::bristle_random_size), P::kPercent, unit(493), 16, 315, &sv.bristle_random_size, kTraitPrepare),
    cont(142, "wetness_slider", F(&V::wetness), P::kWhole, slider(494, 0, 1000 * k1, kTenth, 1), 79, 345, &sv.wetness),
    cont(143, "pickup_slider", F(&V::pickup), P::kPercent, unit(495), 65, 332, &sv.pickup),
    cont(144, "dry_rate_slider", F(&V::dry_rate), P::kPercent, unit(496), 43, 322, &sv.dry_rate),
    cont(145, "evaporation_threshold_slider", F(&V::evaporation_threshold), P::kPercent, unit(497), 44, 323, &sv.evaporation_threshold),
    cont(146, "diffusion_amount_slider", F(&V::diffusion_amount), P::kPercent, unit(498), 26, 319, &sv.diffusion_amount),
    cont(147, "capillary_factor_slider", F(&V::capillary_factor), P::kReal, slider(499, 0, kTenth, kThousandth, 4), 19, 317, &sv.capillary_factor),
    cont(148, "grain_soak_in_slider", F(&V::grain_soak_in), P::kPercent, unit(500), 49, 325, &sv.grain_soak_in),
    cont(149, "diffuse_direc_amount_slider", F(&V::diffuse_direction_amount), P::kPercent, unit(502), 25, 318, &sv.diffuse_direction_amount),
    choice(150, "diffuse_accurate", B(&V::diffuse_accurate), P::kChecked, check(503), 24, 531),
    cont(152, "direction_angle_slider", F(&V::direction_angle), P::kPercent, unit(27), 27, 370, &fp.direction_angle),
    cont(153, "direction_bleed_slider", F(&V::direction_bleed), P::kPercent, unit(27), 28, 371, &fp.direction_bleed),
    cont(154, "direction_color_slider", F(&V::direction_color), P::kPercent, unit(27), 29, 372, &fp.direction_color),
    cont(155, "direction_depth_slider", F(&V::direction_depth), P::kPercent, unit(27), 30, 373, &fp.direction_depth),
    cont(156, "direction_feature_slider", F(&V::direction_feature), P::kPercent, unit(27), 31, 374, &fp.direction_feature),
    cont(157, "direction_flow_slider", F(&V::direction_flow), P::kPercent, unit(27), 32, 375, &fp.direction_flow),
    cont(158, "direction_grain_slider", F(&V::direction_grain), P::kPercent, unit(27), 33, 376, &fp.direction_grain),
    cont(159, "direction_jitter_slider", F(&V::direction_jitter), P::kPercent, unit(27), 34, 377, &fp.direction_jitter),
    cont(160, "direction_opacity_slider", F(&V::direction_opacity), P::kPercent, unit(27), 35, 378, &fp.direction_opacity),
    cont(161, "direction_rank_slider", F(&V::direction_rank), P::kPercent, unit(27), 36, 379, &fp.direction_rank),
    cont(162, "direction_resaturation_slider", F(&V::direction_resaturation), P::kPercent, unit(27), 37, 380, &fp.direction_resaturation),
    cont(163, "direction_size_slider", F(&V::direction_size), P::kPercent, unit(27), 38, 381, &fp.direction_size),
    cont(164, "direction_volume_slider", F(&V::direction_volume), P::kPercent, unit(27), 39, 382, &fp.direction_volume),
};
// clang-format on
static_assert(std::size(kRows) == kBrushParamCount);

// Row index by extended id, -1 where the id is no brush parameter.
struct RowIndex {
    // Direct lookup by id, with one slot for each id from 0 to kBrushParamMaxId. A row whose id
    // lies outside that range would write past the array in the constructor.
    std::array<int16_t, kBrushParamMaxId + 1> by_id{};
    RowIndex()
    {
        // Zero cannot mark an empty slot, because index 0 is a real row, the one with id 1. The
        // ids have gaps, so the -1 does remain in places: id 2 maps to index 1 and id 8 to index
        // 2, while 3 to 7 keep -1.
        by_id.fill(-1);
        // If two rows had the same id, the later one would win without notice. The static_assert
        // above checks the number of rows, not that their ids differ.
        for (int16_t i = 0; i < int16_t(std::size(kRows)); ++i)
            by_id[size_t(kRows[i].id)] = i;
    }
};

// Built at the first call and kept from then on; the language guarantees that a local static is
// initialised once, even if several threads arrive together.
const RowIndex& row_index()
{
    static const RowIndex index;
    return index;
}

} // namespace

// The span covers the static table itself, so it stays valid for the whole run and nothing has to
// be freed. The rows come in table order, which is ascending by id.
std::span<const BrushParamRow> brush_param_rows()
{
    return kRows;
}

const BrushParamRow* brush_param_row(int id)
{
    // The index is an array, so an id outside it has to be refused before the lookup. An id inside
    // it may still belong to no parameter, which the -1 below catches; both cases give null.
    if (id < 0 || id > kBrushParamMaxId)
        return nullptr;
    const int16_t i = row_index().by_id[size_t(id)];
    return i < 0 ? nullptr : &kRows[i];
}

// Finds the float member that starts at this byte offset in BrushVariant and gives its limits in
// the member's own units. For flow the bounds k1 and 1200 * k1 become 1.0 and 1200.0; for
// mouse_bearing they become 0 and about 1.0 through the factor. On false, low and high are left
// untouched.
bool brush_param_field_range(size_t offset, float* low, float* high)
{
    // A pointer to member does not convert to an offset, so the offset is measured as the distance
    // between a real object and its member. The object's values do not matter, and being static it
    // is built once.
    static const BrushVariant probe{};
    const auto* base = reinterpret_cast<const uint8_t*>(&probe);
    for (const BrushParamRow& row : kRows) {
        const ParamField& f = row.field;
        // A row with hooks has a conversion of its own, so scaling its bounds need not give the
        // member's limits: size_slider runs from 0 to kSizeLogMaximum in logarithms, yet its
        // member is radius. Giving a row hooks therefore takes its member out of this lookup. The
        // kind is tested before f is followed below, and an empty range says nothing about limits.
        if (row.hooks != nullptr || f.kind != ParamFieldKind::kFloat ||
            row.range_minimum >= row.range_maximum)
            continue;
        // The match is exact: an offset that points into the middle of a float finds nothing.
        if (size_t(reinterpret_cast<const uint8_t*>(&(probe.*f.f)) - base) != offset)
            continue;
        *low = float(row.range_minimum) * (f.factor / 65536.0f);
        *high = float(row.range_maximum) * (f.factor / 65536.0f);
        // The first matching row decides, so two rows without hooks on one float member would
        // leave the second one's range unused.
        return true;
    }
    return false;
}

// A linear search in table order, where the first row with the command wins. Unlike the lookup by
// id there is no index, so the cost grows with the table.
const BrushParamRow* brush_param_row_for_command(int command)
{
    // Rows without a menu command carry kNoCommand. Refusing negative numbers here means that no
    // such number can match a row, whatever the table holds.
    if (command < 0)
        return nullptr;
    for (const BrushParamRow& row : kRows)
        if (row.command == command)
            return &row;
    return nullptr;
}
