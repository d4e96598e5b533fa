#include "fileio/eps_services.h"

// No colour plug-in can be chosen, so active_color_conversion_plugin stays null.
bool choose_color_conversion_plugin(int16_t)
{
    return false;
}

bool color_plugin_offers_hexachrome(int16_t)
{
    return false;
}
