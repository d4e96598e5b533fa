// color/color_services.cpp: the "not available" answers of color_services.h.
#include "color/color_services.h"

void set_text_layer_color(uint32_t, int16_t) {}

bool color_variability_active()
{
    return false;
}

uint32_t apply_color_variability(uint32_t rgb)
{
    return rgb;
}
