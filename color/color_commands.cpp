// color/color_commands.cpp: the colour commands behind the dispatcher's rows.
#include "color/color_commands.h"

#include "brush/brush_state.h"
#include "color/color_controls.h"
#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "script/recording.h"

namespace {

// A slider of the colour palette moved: the setter keeps its value, then
// "set_color_component" applies the three.
template <int Index> bool set_slider(const CommandCall& call)
{
    set_color_slider(Index, call.value);
    return true;
}

bool apply_sliders(const CommandCall&)
{
    apply_color_sliders();
    return true;
}

bool swap(const CommandCall&)
{
    swap_colors();
    return true;
}

bool toggle_sliders_hsv(const CommandCall&)
{
    toggle_color_info_hsv();
    return true;
}

bool toggle_info_mode(const CommandCall& call)
{
    toggle_hsv_rgb_square(uint16_t(call.request.modifiers));
    return true;
}

bool toggle_printable(const CommandCall& call)
{
    const bool on = call.value != 0;
    if (!set_printable_colors_only(on))
        return false;
    record_param16(kExtendedPrintableColorsOnly, on ? 1 : 0);
    return true;
}

// The dispatcher has stored the primary colour as the document's paper
// colour; the command is recorded.
bool paper_color_set(const CommandCall& call)
{
    if (call.document != nullptr)
        record_paper_color(call.document->paper_color);
    return true;
}

bool primary_pixel(uint32_t* pixel)
{
    *pixel = primary_color;
    return true;
}

} // namespace

void bind_color_commands()
{
    bind_command_routine("set_red", set_slider<0>);
    bind_command_routine("set_color_green", set_slider<1>);
    bind_command_routine("set_blue", set_slider<2>);
    bind_command_routine("set_color_component", apply_sliders);
    bind_command_routine("color_palette_command", swap);
    bind_command_routine("toggle_color_info_hsv", toggle_sliders_hsv);
    bind_command_routine("toggle_hsv_rgb_square", toggle_info_mode);
    bind_command_routine("toggle_printable_colors_only", toggle_printable);
    bind_command_routine("set_paper_color", paper_color_set);
    dispatch_services().primary_color_pixel = primary_pixel;
}
