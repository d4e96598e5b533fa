// layers/paint_bucket.cpp: the paint bucket's settings, their states and
// sliders, and the commands that set them.
#include "layers/paint_bucket.h"

#include <algorithm>

#include "layers/fill_engine.h"
#include "layers/paint_bucket_internal.h"
#include "platform/okt_cursors.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/app_cursors.h"
#include "shell/dialog_slider.h"

// Keeps the bucket's settings in step across their forms: the integers in fill_state that the
// flood fill reads, the 16.16 copies that the sliders edit, and the states that controls show.
// Commands and sliders both go through the setters, which round, clamp and publish. A slider
// writes its 16.16 copy directly, so its change callback must hand that copy back to the setter.
// bucket_tool_selected runs the other way and rebuilds the copies from the integers.
OktFixed bucket_tolerance_fixed = 32 << 16;
OktFixed bucket_feather_fixed = 0;
int16_t what_to_fill = kWhatToFillColor;
int32_t mask_threshold_16 = 0;
uint8_t lockout_on = 0;
uint32_t lockout_color = 0;

BucketAreaKind bucket_area_kind = kBucketColorRegion;
uint8_t bucket_fill_pending = 0;
OktPoint bucket_start_point{};
OktRect bucket_drag_rect{};
uint8_t bucket_drag_shown = 0;
uint8_t script_limit_set = 0;

namespace {

constexpr int16_t kBucketSettingMaximum = 255; // 256 would divide by zero in the anti-alias ramp

// The rounded integer of a 16.16 setting, within 0..255.
int16_t bucket_setting_integer(OktFixed value)
{
    // Widened to 64 bits so that adding the half cannot overflow near the top of the 16.16 range.
    // 31.5 (0x1F8000) gives 32; 300.0 gives 255.
    const int64_t rounded = (int64_t(value) + 0x8000) >> 16;
    return int16_t(std::clamp<int64_t>(rounded, 0, kBucketSettingMaximum));
}

// The 16.16 copy: the value as given unless it had to be clamped.
OktFixed bucket_setting_fixed(OktFixed value, int16_t integer)
{
    // Compares the clamped and unclamped rounding. 31.5 keeps its fraction, 300.0 becomes 255.0,
    // and -0.25 stays as given because it rounds to 0.
    return bucket_setting_integer(value) == ((int64_t(value) + 0x8000) >> 16) ? value
                                                                              : OktFixed(integer) << 16;
}

bool set_bucket_color_feather_routine(const CommandCall& call)
{
    set_bucket_color_feather(call.value);
    return true;
}

bool set_bucket_tolerance_routine(const CommandCall& call)
{
    set_bucket_tolerance(call.value);
    return true;
}

bool set_paint_bucket_mode_routine(const CommandCall& call)
{
    // The setter ignores an unknown mode without a report, so the answer is true even then.
    set_paint_bucket_mode(int16_t(call.value));
    return true;
}

bool toggle_bucket_antialias_routine(const CommandCall& call)
{
    toggle_bucket_antialias(call.value != 0 ? 1 : 0);
    return true;
}

} // namespace

void set_bucket_tolerance(OktFixed value)
{
    fill_state.tolerance = bucket_setting_integer(value);
    bucket_tolerance_fixed = bucket_setting_fixed(value, fill_state.tolerance);
    // Both setters must refresh this sum. Its largest value, 255 + 255 = 510, fits 16 bits.
    fill_state.fill_threshold = int16_t(fill_state.tolerance + fill_state.feather);
    set_state_fixed(kStateBucketTolerance, bucket_tolerance_fixed, true);
}

void set_bucket_color_feather(OktFixed value)
{
    fill_state.feather = bucket_setting_integer(value);
    bucket_feather_fixed = bucket_setting_fixed(value, fill_state.feather);
    fill_state.fill_threshold = int16_t(fill_state.tolerance + fill_state.feather);
    set_state_fixed(kStateBucketColorFeather, bucket_feather_fixed, true);
}

void toggle_bucket_antialias(uint8_t on)
{
    fill_state.anti_alias = on != 0 ? 1 : 0;
    set_state_flag(kStateBucketAntialias, uint8_t(fill_state.anti_alias), true);
}

void set_paint_bucket_mode(int16_t value)
{
    // A refused value leaves both the variable and the state as they were.
    if (value != kWhatToFillColor && value != kWhatToFillMaskThreshold)
        return;
    what_to_fill = value;
    set_state_value(kStateWhatToFill, value, true);
}

int16_t get_paint_bucket_mode()
{
    return what_to_fill;
}

DialogSlider* bind_bucket_feather_value(DialogSlider* slider)
{
    if (slider != nullptr)
        slider->variable = &bucket_feather_fixed;
    return slider;
}

DialogSlider* bind_bucket_tolerance_value(DialogSlider* slider)
{
    if (slider != nullptr)
        slider->variable = &bucket_tolerance_fixed;
    return slider;
}

void bucket_feather_slider_changed(DialogSlider*)
{
    // The slider has already changed the copy; this clamps it and brings the integer, threshold
    // and state into line.
    set_bucket_color_feather(bucket_feather_fixed);
    redraw_state_objects(kStateBucketColorFeather, true);
}

void bucket_tolerance_slider_changed(DialogSlider*)
{
    set_bucket_tolerance(bucket_tolerance_fixed);
    redraw_state_objects(kStateBucketTolerance, true);
}

void bucket_tool_selected()
{
    // The integers win here: a copy left at 31.5 with the integer 32 becomes 32.0.
    set_state_fixed(kStateBucketColorFeather, OktFixed(fill_state.feather) << 16, true);
    bucket_feather_fixed = OktFixed(fill_state.feather) << 16;
    set_state_fixed(kStateBucketTolerance, OktFixed(fill_state.tolerance) << 16, true);
    bucket_tolerance_fixed = OktFixed(fill_state.tolerance) << 16;
    set_state_flag(kStateBucketAntialias, uint8_t(fill_state.anti_alias != 0), true);
}

void show_bucket_cursor(int16_t id)
{
    // Without a colour cursor the plain one of the same id is tried; if that is missing too, the
    // cursor stays unchanged.
    const OktCursor* cursor = id == kBucketColorCursor ? color_cursor_200() : nullptr;
    if (cursor == nullptr)
        cursor = OktGetCursor(id);
    if (cursor != nullptr)
        OktSetCursor(cursor);
}

void bind_paint_bucket_commands()
{
    bind_command_routine("set_bucket_color_feather", set_bucket_color_feather_routine);
    bind_command_routine("set_bucket_tolerance", set_bucket_tolerance_routine);
    bind_command_routine("set_paint_bucket_mode", set_paint_bucket_mode_routine);
    bind_command_routine("toggle_bucket_antialias", toggle_bucket_antialias_routine);
}
