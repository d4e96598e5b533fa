// brush/brushstate_services.cpp: stand-ins for the method categories, plug-in
// brushes and the palette controls.
#include "brush/brushstate_services.h"

int16_t brush_method_category = 0;

int16_t current_brush_method()
{
    return brush_method_category;
}

void sync_method_from_variant() {}

void update_method_popups() {}

bool has_plugin_brush(const uint8_t*)
{
    return false;
}

void bind_current_plugin_brush() {}

const uint8_t* current_plugin_brush_name()
{
    return nullptr;
}

void set_state_objects_pict(int16_t, const uint8_t*) {}

int32_t min_spread_value = 0;
