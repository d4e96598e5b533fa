// script/dispatch_services.cpp: the stand-ins of the dispatcher's queries.
#include "script/dispatch_services.h"

#include "raster/shell_services.h"

namespace {

bool dispatch_none()
{
    return false;
}
int16_t dispatch_no_resource_file()
{
    return -1;
}
OktFixed dispatch_unit_scale()
{
    return 0x10000;
}
uint32_t dispatch_no_effect(int /*which*/)
{
    return 0;
}
int16_t dispatch_no_plugin()
{
    return -1;
}
bool dispatch_collaboration_idle()
{
    return true;
}

constexpr DispatchServices kStandInServices{
    .program_resource_file = dispatch_no_resource_file,
    .update_menus = update_menus,
    .has_front_window = dispatch_none,
    .front_view_scale = dispatch_unit_scale,
    .has_front_document = dispatch_none,
    .front_document_has_current_floater = dispatch_none,
    .last_effect_menu_key = dispatch_no_effect,
    .current_floater_has_pending_transform = dispatch_none,
    .current_floater_is_shapes = dispatch_none,
    .floater_plugin_index = dispatch_no_plugin,
    .collaboration_idle = dispatch_collaboration_idle,
    .tracker_present = dispatch_none,
};

DispatchServices g_dispatch_services = kStandInServices;

} // namespace

DispatchServices& dispatch_services()
{
    return g_dispatch_services;
}

void reset_dispatch_services()
{
    g_dispatch_services = kStandInServices;
}
