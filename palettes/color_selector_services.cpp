// palettes/color_selector_services.cpp: the shape colours kept for their
// swatches; no text layers.
#include "palettes/color_selector_services.h"

namespace {

uint32_t& slot(ShapeColor which)
{
    static uint32_t colors[4] = {};
    return colors[static_cast<uint8_t>(which)];
}

} // namespace

uint32_t shape_color(ShapeColor which)
{
    return slot(which);
}

void set_shape_color(ShapeColor which, uint32_t color)
{
    slot(which) = color;
}

bool current_text_layer_colors(uint32_t* /*first*/, uint32_t* /*second*/)
{
    return false;
}

bool text_settings_for_shadow()
{
    return false;
}
