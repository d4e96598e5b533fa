// brush/brushstate_services.cpp: stand-ins for the stroke driver's tables and
// menus, the method categories, plug-in brushes and the palette controls.
#include "brush/brushstate_services.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<uint8_t[]> g_rake_angle_table;

} // namespace

bool alloc_angle_table()
{
    if (g_rake_angle_table == nullptr)
        g_rake_angle_table.reset(new (std::nothrow) uint8_t[kRakeAngleTableBytes]());
    return g_rake_angle_table != nullptr;
}

uint8_t* rake_angle_table()
{
    return g_rake_angle_table.get();
}

void load_saved_strokes_menu() {}

void update_brush_caution() {}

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
