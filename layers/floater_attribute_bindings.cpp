// layers/floater_attribute_bindings.cpp: the command-table routines of the
// layer attributes and the attribute commands.
#include "layers/floater_attributes.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_attributes.h"
#include "script/command_dispatch.h"

namespace {

// Keeps the low 16 bits only: a value of 65537 would arrive as 1.
int16_t choice_of(const CommandCall& call)
{
    return int16_t(call.value);
}

// The setter's result is dropped, so the command counts as handled even when the setter changed
// nothing. The depth routine does the same.
bool compositing_method_routine(const CommandCall& call)
{
    (void)set_current_floater_compositing_method(choice_of(call));
    return true;
}

bool depth_method_routine(const CommandCall& call)
{
    (void)set_current_floater_depth_method(choice_of(call));
    return true;
}

// For commands that take nothing from the call; its value is ignored.
template <void (*Apply)()> bool apply_routine(const CommandCall&)
{
    Apply();
    return true;
}

// Passes all 32 bits of the value on, with no narrowing or range check; limits are left to the
// setter.
template <void (*Set)(int32_t)> bool fixed_routine(const CommandCall& call)
{
    Set(call.value);
    return true;
}

// Compares with 0 before narrowing to a byte: a plain cast would turn 256 into 0 and switch the
// option off.
template <void (*Set)(uint8_t)> bool option_routine(const CommandCall& call)
{
    Set(call.value != 0 ? 1 : 0);
    return true;
}

// set_shape_fill takes an int16_t, so it cannot be an argument of option_routine; the value is
// reduced to 0 or 1 in the same way.
bool shape_fill_routine(const CommandCall& call)
{
    set_shape_fill(call.value != 0 ? 1 : 0);
    return true;
}

} // namespace

// The names must match those in the command table. Both methods are bound twice, once with the
// choice taken from the call and once without a value.
void bind_floater_attribute_commands()
{
    bind_command_routine("set_current_floater_compositing_method", compositing_method_routine);
    bind_command_routine("set_floater_composite_method", apply_routine<set_floater_composite_method>);
    bind_command_routine("set_current_floater_depth_method", depth_method_routine);
    bind_command_routine("set_floater_depth_method", apply_routine<set_floater_depth_method>);
    bind_command_routine("set_floater_opacity_state", fixed_routine<set_floater_opacity_state>);
    bind_command_routine("apply_opacity_to_selected_floaters",
                         apply_routine<apply_opacity_to_selected_floaters>);
    bind_command_routine("set_floater_feather", fixed_routine<set_floater_feather>);
    bind_command_routine("set_floater_feather_from_slider", apply_routine<set_floater_feather_from_slider>);
    bind_command_routine("set_shape_line_width_state", fixed_routine<set_shape_line_width_state>);
    bind_command_routine("set_shape_stroke_width", apply_routine<set_shape_stroke_width>);
    bind_command_routine("set_auto_select_layer", option_routine<set_auto_select_layer>);
    bind_command_routine("set_preserve_transparency", option_routine<set_preserve_transparency>);
    bind_command_routine("set_pick_up_underlying_color", option_routine<set_pick_up_underlying_color>);
    bind_command_routine("toggle_floater_marquee", apply_routine<toggle_floater_marquee>);
    // The key command sets the flag inverted.
    bind_command_routine("set_floater_marquee_visible", apply_routine<toggle_floater_marquee>);
    bind_command_routine("set_shape_fill", shape_fill_routine);
}
