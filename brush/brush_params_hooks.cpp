// brush/brush_params_hooks.cpp: the execute operations of the choice
// parameters whose token runs a change operation of its own.
#include "brush/brush_params.h"
#include "brush/brush_params_internal.h"
#include "brush/build_state.h"
#include "brush/color_variability_params.h"
#include "brush/dab_type_controls.h"
#include "brush/media_options.h"
#include "brush/variant_record.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/input_services.h"

// The 32-bit token value is narrowed to 16 bits once, so the change, the record and state 145 all
// get the same number. The change runs first, and the hook then reports success whatever the
// operation did.
bool execute_dab_type(int32_t value, const ScriptPlayer*)
{
    const auto dab_type = int16_t(value);
    change_dab_type(dab_type);
    record_param16(57, dab_type);
    set_state_value(145, dab_type, false);
    return true;
}

bool execute_stroke_type(int32_t value, const ScriptPlayer*)
{
    const auto stroke_type = int16_t(value);
    change_stroke_type(stroke_type);
    record_param16(58, stroke_type);
    return true;
}

bool execute_multiple_bristles(int32_t value, const ScriptPlayer*)
{
    // The test looks at the low 16 bits only: 2 and -1 both become 1, while 0x10000 narrows to 0.
    // The operation and the record therefore see nothing but 0 or 1.
    const int16_t on = int16_t(value) != 0 ? 1 : 0;
    set_multiple_bristles(on);
    record_param16(17, on);
    return true;
}

bool execute_new_brush_model(int32_t value, const ScriptPlayer*)
{
    // Reduced to 0 or 1 as above, but this hook makes no record call of its own.
    set_new_brush_model(int16_t(value) != 0 ? 1 : 0);
    return true;
}

bool execute_brush_source(int32_t value, const ScriptPlayer*)
{
    const auto source = int16_t(value);
    change_brush_source(source);
    record_param16(107, source);
    set_state_value(73, source, false);
    return true;
}

bool execute_brush_tip(int32_t value, const ScriptPlayer*)
{
    const auto code = int16_t(value);
    redraw_state_objects(kDabPreviewState, true);
    set_brush_tip_code(code);
    // The build check has to follow the new tip code; run earlier, it would judge the brush by the
    // old tip.
    brush_build_if_stale();
    record_param16(32, code);
    return true;
}

bool execute_color_variability_type(int32_t value, const ScriptPlayer*)
{
    play_color_variability_type(int16_t(value));
    return true;
}

bool execute_liquid_ink_type(int32_t value, const ScriptPlayer*)
{
    const auto index = int16_t(value);
    change_liquid_ink_type(index);
    record_param16(133, index);
    // The record keeps the token's index, while state 50 takes the variant's type less one: a
    // stored type of 3 gives 2. The field is read after the change, since before it the state
    // would get the old type.
    set_state_value(50, int16_t(current_variant.liquid_ink_type - 1), false);
    return true;
}

bool execute_use_clone_color(int32_t value, const ScriptPlayer*)
{
    const int16_t on = int16_t(value) != 0 ? 1 : 0;
    set_use_clone_color(on);
    record_param16(18, on);
    return true;
}

bool execute_impasto_draw_to(int32_t value, const ScriptPlayer*)
{
    // The mask is passed on and recorded as it came, not reduced to 0 or 1 as the check box values
    // are.
    const auto mask = int16_t(value);
    play_impasto_draw_to(mask);
    record_param16(119, mask);
    return true;
}

bool execute_impasto_depth_method(int32_t value, const ScriptPlayer*)
{
    const auto method = int16_t(value);
    play_impasto_depth_method(method);
    record_param16(120, method);
    return true;
}

bool execute_impasto_invert(int32_t value, const ScriptPlayer*)
{
    const int16_t on = int16_t(value) != 0 ? 1 : 0;
    set_impasto_invert(on);
    record_param16(121, on);
    return true;
}

bool execute_impasto_negative_depth(int32_t value, const ScriptPlayer*)
{
    const int16_t on = int16_t(value) != 0 ? 1 : 0;
    set_impasto_negative_depth(on);
    record_param16(122, on);
    return true;
}
