// brush/brushstate_services.cpp: stand-ins for the plug-in brushes and the
// palette controls.
#include "brush/brushstate_services.h"

// Answers plug-in queries with false or null and ignores all arguments, so a variant passed in for
// packing comes back unchanged, and callers must accept null for the menu and the name.
bool has_plugin_brush(const uint8_t*)
{
    return false;
}

void bind_current_plugin_brush() {}

void pack_plugin_brush_data(BrushVariant&) {}

void unpack_plugin_brush_data(const BrushVariant&) {}

void unpack_plugin_floater_data(const BrushVariant&) {}

bool select_plugin_brush(const uint8_t*)
{
    return false;
}

OktMenuHandle plugin_method_menu()
{
    return nullptr;
}

const uint8_t* current_plugin_brush_name()
{
    return nullptr;
}

void set_state_objects_pict(int16_t, const uint8_t*) {}

int32_t min_spread_value = 0;
