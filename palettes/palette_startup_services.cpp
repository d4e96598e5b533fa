#include "palettes/palette_startup_services.h"

bool saved_palette_entry(int16_t, uint8_t*)
{
    return false;
}

bool saved_palette_position(int16_t, OktRect*)
{
    return false;
}

bool saved_locations_header(uint8_t*)
{
    return false;
}

uint32_t interface_background_color()
{
    return 0x606060;
}
