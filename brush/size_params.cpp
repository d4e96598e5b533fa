// brush/size_params.cpp: the size model and the angle and thinness parameters.
#include "brush/size_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "brush/brush_params.h"
#include "brush/build_state.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "platform/plat_system.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/input_services.h"
#include "toolkit/fixed_math.h"

namespace {

// The state numbers go to set_state_fixed, which sends a value to the control showing it; the Id
// constants below go to record_param32, which writes it to a recording.
constexpr int kSizeState = 69;
constexpr int kSizeRangeState = 70;
constexpr int kSizeStepState = 71;
constexpr int16_t kSizeCentreId = 25;
// Recorded with the radius itself in 16.16, whereas kSizeCentreId carries a logarithm, so the
// values of the two can't be exchanged.
constexpr int16_t kMaxSizeId = 105;
constexpr int16_t kSizeFractionId = 106;
constexpr int16_t kSizeStepId = 27;
// The radius a token may ask for: from the size slider's one pixel to its
// largest radius.
constexpr int32_t kSmallestRadius = 0x10000;
constexpr int32_t kLargestRadius = 750 << 16;

// Holds the 16.16 values that the sliders and recordings use. current_variant holds the float
// counterparts, and the functions below carry a change from here to there.
BrushFixedParameters& p = brush_fixed_parameters;

float from_fixed(int32_t value)
{
    // 0x18000 gives 1.5. A float has 24 significant bits, so a value past 256.0 can lose its
    // lowest fraction bits.
    return float(value) * (1.0f / 65536.0f);
}

// A sum or product of 16.16 values held in 32 bits (saturating).
int32_t saturate(int64_t value)
{
    // The caller must widen to 64 bits before it adds or multiplies, or the overflow happens
    // before this clamp: -2 times INT32_MIN is 2^32 and comes back as INT32_MAX.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The current radius as a 16.16 pixel count.
int32_t radius_fixed()
{
    return param_refresh_value(current_variant.radius);
}

// The radius and smallest-radius fraction from C and H.
void size_from_centre_and_half_range()
{
    // The logs add, so the largest radius is exp(C + H) and the smallest exp(C - H); their ratio
    // is exp(-2H), the fraction stored next. With H = ln 2 the radius is twice the centre and the
    // fraction 0.25.
    current_variant.radius =
        from_fixed(fixed_exp(saturate(int64_t(p.size_log_center) + p.size_log_half_width)));
    current_variant.min_radius_fraction =
        from_fixed(fixed_exp(saturate(-2 * int64_t(p.size_log_half_width))));
    p.radius_ln = saturate(int64_t(p.size_log_center) + p.size_log_half_width);
}

// The playback's size scale, when it applies.
bool size_scale(const ScriptPlayer* player, int32_t* scale)
{
    // On false the scale is left unwritten, so callers use it only after a true result.
    if (player == nullptr || player->map_to_selection == 0)
        return false;
    *scale = player->mapping.scaleX;
    return true;
}

} // namespace

// ---- Size

namespace {

// The steps after the radius changed: the engine, the dab preview, the size control.
void size_changed()
{
    brush_engine_prepare();
    redraw_state_objects(kDabPreviewState, false);
    set_state_fixed(kSizeState, p.radius_ln, false);
    invalidate_brush_outline();
}

} // namespace

void apply_brush_size()
{
    // Derives the radius from p.radius_ln, which must be current: a radius set directly is
    // replaced here by the exponential of its log.
    current_variant.radius = from_fixed(fixed_exp(p.radius_ln));
    size_changed();
}

void set_size_log(int32_t value)
{
    p.radius_ln = value;
    set_state_fixed(kSizeState, value, true);
    apply_brush_size();
}

void size_slider_action()
{
    // The slider's value is already in p.radius_ln, so there is nothing to pass on.
    apply_brush_size();
}

void record_brush_size()
{
    record_param32(kMaxSizeId, radius_fixed());
    brush_build_if_stale();
}

void set_brush_size(int32_t radius)
{
    current_variant.radius = from_fixed(radius);
    // For 10 pixels, 655360 in 16.16, the log is about 2.3026. The centre and half width stay as
    // they were, so a later set_size_centre works from those and not from this radius.
    p.radius_ln = fixed_log(radius_fixed());
    set_state_fixed(kSizeState, p.radius_ln, true);
    // The radius stays the one asked for: taken back from its rounded log,
    // a recorded size would come back smaller at every playback.
    size_changed();
}

void set_size_centre(int32_t value)
{
    p.size_log_center = value;
    size_from_centre_and_half_range();
    set_state_fixed(kSizeState, p.radius_ln, true);
    // Yields the same radius again from the log just stored, and brings in the engine and preview
    // steps of size_changed.
    apply_brush_size();
}

void set_size_half_range(int32_t value)
{
    p.size_log_half_width = value;
    size_from_centre_and_half_range();
    // The helper above fills just the variant's float fraction; the fixed copy has to follow
    // before it is sent to the range control.
    p.min_radius_fraction = fixed_exp(saturate(-2 * int64_t(value)));
    set_state_fixed(kSizeState, p.radius_ln, true);
    set_state_fixed(kSizeRangeState, p.min_radius_fraction, true);
    redraw_state_objects(kDabPreviewState, false);
    invalidate_brush_outline();
}

void set_plus_or_minus_size(int32_t value)
{
    // Inverts fraction = exp(-2H): 0.25 has the log -1.386, giving H = 0.693. Zero has no
    // logarithm, so it takes half the radius log instead. The radius itself doesn't change here.
    p.size_log_half_width = value == 0 ? p.radius_ln / 2 : saturate(-(int64_t(fixed_log(value)) / 2));
    p.min_radius_fraction = value;
    current_variant.min_radius_fraction = from_fixed(value);
    set_state_fixed(kSizeRangeState, value, true);
    redraw_state_objects(kDabPreviewState, true);
    invalidate_brush_outline();
}

void record_plus_or_minus_size()
{
    current_variant.min_radius_fraction = from_fixed(p.min_radius_fraction);
    record_param32(kSizeFractionId, p.min_radius_fraction);
    brush_build_if_stale();
}

void plus_or_minus_size_slider_action()
{
    current_variant.min_radius_fraction = from_fixed(p.min_radius_fraction);
    redraw_state_objects(kDabPreviewState, false);
    set_state_fixed(kSizeRangeState, p.min_radius_fraction, false);
    invalidate_brush_outline();
}

void set_percent_of_size(int32_t value)
{
    p.radius_log = value;
    current_variant.radius_log = from_fixed(value);
    set_state_fixed(kSizeStepState, value, true);
    redraw_state_objects(kDabPreviewState, true);
    invalidate_brush_outline();
}

void record_percent_of_size()
{
    current_variant.radius_log = from_fixed(p.radius_log);
    record_param32(kSizeStepId, p.radius_log);
    brush_build_if_stale();
}

void percent_of_size_slider_action()
{
    current_variant.radius_log = from_fixed(p.radius_log);
    // Also takes the radius afresh from p.radius_ln, for the sake of the refresh steps that come
    // with it.
    apply_brush_size();
    set_state_fixed(kSizeStepState, p.radius_log, false);
}

bool execute_size_centre(int32_t value, const ScriptPlayer* player)
{
    int32_t scale = 0;
    // The centre is a log while the scale multiplies pixels, so it goes through exp and back.
    // Scaling a one-pixel centre (log 0) by 0.5 gives a negative log, which the clamp raises to 0.
    if (size_scale(player, &scale))
        value = std::clamp(fixed_log(OktFixMul(fixed_exp(value), scale)), 0, kSizeLogMaximum);
    set_size_centre(value);
    // The centre it applied, so that a playback of this recording applies it again.
    record_param32(kSizeCentreId, value);
    return true;
}

bool execute_max_size(int32_t value, const ScriptPlayer* player)
{
    int32_t scale = 0;
    if (size_scale(player, &scale))
        value = OktFixMul(value, scale);
    // Clamped after scaling: 500 pixels at scale 2 would be 1000 and becomes 750. The line below
    // records the resulting radius, not the one asked for.
    set_brush_size(std::clamp(value, kSmallestRadius, kLargestRadius));
    record_param32(kMaxSizeId, radius_fixed());
    return true;
}

// ---- Angles and thinness

namespace {

// Ties a parameter's recording id and control state to its two copies, reached through member
// pointers, so one set of helpers serves all four parameters.
struct AngleParam {
    int16_t id;
    int16_t state;
    int32_t BrushFixedParameters::*value;
    float BrushVariant::*field;
};

constexpr AngleParam kBase{28, 10, &BrushFixedParameters::base_angle, &BrushVariant::base_angle};
constexpr AngleParam kRange{29, 11, &BrushFixedParameters::delta_angle, &BrushVariant::delta_angle};
// This entry serves set_angle_delta yet is stored in min_angle. Its state is 13 and kThin's is 12,
// so the states don't follow the order of the ids.
constexpr AngleParam kStep{30, 13, &BrushFixedParameters::min_angle, &BrushVariant::min_angle};
constexpr AngleParam kThin{31, 12, &BrushFixedParameters::thinness, &BrushVariant::thinness};

// Copies one way, from the fixed value to the variant's float; the fixed value must be written
// first.
void take_slider(const AngleParam& a)
{
    current_variant.*a.field = from_fixed(p.*a.value);
}

void set_angle(const AngleParam& a, int32_t value)
{
    p.*a.value = value;
    take_slider(a);
    refresh_dab_transform();
    set_state_fixed(a.state, value, true);
    redraw_state_objects(kDabPreviewState, true);
    invalidate_brush_outline();
}

void record_angle(const AngleParam& a)
{
    // Copied again so that the variant agrees with the value being recorded.
    take_slider(a);
    record_param32(a.id, p.*a.value);
}

} // namespace

void set_base_angle(int32_t value)
{
    set_angle(kBase, value);
}
void record_base_angle()
{
    record_angle(kBase);
}
void base_angle_slider_action()
{
    take_slider(kBase);
    refresh_dab_transform();
    redraw_state_objects(kDabPreviewState, false);
    invalidate_brush_outline();
}

void set_delta_angle(int32_t value)
{
    set_angle(kRange, value);
}
void record_delta_angle()
{
    record_angle(kRange);
}
void delta_angle_slider_action()
{
    take_slider(kRange);
    set_state_fixed(kRange.state, p.delta_angle, false);
}

void set_angle_delta(int32_t value)
{
    set_angle(kStep, value);
}
void record_angle_delta()
{
    record_angle(kStep);
}
void angle_delta_slider_action()
{
    take_slider(kStep);
    set_state_fixed(kStep.state, p.min_angle, false);
}

void set_thinness(int32_t value)
{
    set_angle(kThin, value);
}
void record_thinness()
{
    record_angle(kThin);
}
void thinness_slider_action()
{
    take_slider(kThin);
    refresh_dab_transform();
    refresh_dab_preview(1);
    set_state_fixed(kThin.state, p.thinness, false);
}

// ---- Slider display procedures

namespace {

// The C text with the locale's decimal separator, leading blanks removed,
// as a counted string.
void to_counted(const char* text, uint8_t* out)
{
    while (*text == ' ')
        ++text;
    // The length has to fit the leading byte, hence 255; `out` needs room for one byte more than
    // the text, and no terminating zero is written.
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(n);
    for (size_t i = 0; i < n; ++i)
        out[i + 1] = uint8_t(text[i] == '.' ? plat_decimal_separator() : text[i]);
}

void print_exp(double factor, int32_t value, const char* format, uint8_t* out)
{
    char text[64];
    // The value is a 16.16 natural log, and snprintf cuts a very long result to 63 characters.
    std::snprintf(text, sizeof text, format, factor * std::exp(value / 65536.0));
    to_counted(text, out);
}

} // namespace

void slider_text_size(int32_t value, uint8_t* text)
{
    // The factor 2 turns a radius into a diameter: a log of 0, one pixel of radius, shows as 2.0.
    print_exp(2.0, value, "%3.1f", text);
}

void slider_text_size_range(int32_t value, uint8_t* text)
{
    print_exp(1.0, value, "%4.2f", text);
}

void slider_text_size_step(int32_t value, bool with_sign, uint8_t* text)
{
    // Shows the excess over 1.0 as a rounded percentage: 0x638000 is 99.5 in 16.16, that is 100
    // less the half that rounds. A value of 68813, about 1.05, gives 5, and 65536 gives 0. The
    // product needs 64 bits once the value passes about 327.
    const auto percent = int32_t((int64_t(value) * 100 - 0x638000) >> 16);
    char out[32];
    std::snprintf(out, sizeof out, with_sign ? "%d%%" : "%d", percent);
    to_counted(out, text);
}

void slider_text_resat_taper(int32_t value, uint8_t* text)
{
    // A result below 10 is padded to four characters, as in " 1.0" for a log of 0; to_counted
    // drops the blank.
    print_exp(1.0, value, "%4.1f", text);
}
