// color/color_services.cpp: the "not available" answers of color_services.h.
#include "color/color_services.h"

bool load_separation_tables(const uint8_t*)
{
    return false;
}

void release_separation_tables() {}

bool separation_tables_ready()
{
    return false;
}

bool ensure_separation_tables(const uint8_t*, bool* loaded)
{
    *loaded = false;
    return false;
}

void release_separation_tables_if(bool loaded)
{
    if (loaded)
        release_separation_tables();
}

void* g_separation_plugin = nullptr;

bool rgb_to_cmyk_pixels(const uint32_t*, uint32_t*, int32_t)
{
    return false;
}

bool cmyk_to_rgb_pixels(const uint32_t*, uint32_t*, int32_t)
{
    return false;
}

bool internal_to_separations(const uint32_t*, uint8_t*, int32_t, int16_t)
{
    return false;
}

uint32_t make_color_printable(uint32_t rgb)
{
    return rgb;
}

void set_text_layer_color(uint32_t, int16_t) {}
void set_shape_stroke_color(uint32_t) {}
void set_shape_fill_color(uint32_t) {}

bool color_variability_active()
{
    return false;
}

uint32_t apply_color_variability(uint32_t rgb)
{
    return rgb;
}
