// shapes/vector/shape_color_commands.cpp: the routines of the property bar's
// shape commands and of the shape attributes dialog's commands.
#include "script/command_dispatch.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_colors.h"

namespace {

// Connects command names to the shape colour, switch and dialog functions. Each routine receives a
// CommandCall; the four switch routines reduce its value to 0 or 1 here and pass it on, and like
// the reset routine they answer true whatever the setter did. bind_shape_color_commands has to run
// before these names can be dispatched.
uint8_t control_state(const CommandCall& call)
{
    return call.value != 0 ? 1 : 0;
}

} // namespace

void bind_shape_color_commands()
{
    bind_command_routine("set_stroke_of_selected_shapes", [](const CommandCall& call) {
        set_selected_shapes_stroke_on(control_state(call));
        return true;
    });
    bind_command_routine("set_fill_of_selected_shapes", [](const CommandCall& call) {
        set_selected_shapes_fill_on(control_state(call));
        return true;
    });
    bind_command_routine("toggle_pb_default_shape_stroke", [](const CommandCall& call) {
        set_default_stroke_switch(control_state(call));
        return true;
    });
    bind_command_routine("toggle_pb_default_shape_fill", [](const CommandCall& call) {
        set_default_fill_switch(control_state(call));
        return true;
    });
    bind_command_routine("reset_shape_tool", [](const CommandCall&) {
        reset_shape_tool();
        return true;
    });
    bind_command_routine("shape_attributes_dialog", [](const CommandCall& call) {
        // Here the value is a number narrowed to 16 bits, and the dialog's own result becomes the
        // command's.
        return shape_attributes_dialog(int16_t(call.value));
    });
}
