// palettes/color_selector_services.cpp: no text layers.
#include "palettes/color_selector_services.h"

bool current_text_layer_colors(uint32_t* /*first*/, uint32_t* /*second*/)
{
    return false;
}

bool text_settings_for_shadow()
{
    return false;
}
