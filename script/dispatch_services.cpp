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
    dispatch_no_resource_file,
    update_menus,
    dispatch_none,
    dispatch_unit_scale,
    dispatch_none,
    dispatch_none,
    dispatch_no_effect,
    dispatch_no_plugin,
    dispatch_collaboration_idle,
    dispatch_none,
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
