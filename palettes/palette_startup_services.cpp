/*
 * Answers every request for the interface background with one constant.
 */
#include "palettes/palette_startup_services.h"

uint32_t interface_background_color()
{
    return 0x606060;
}
