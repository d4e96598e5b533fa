#include "fileio/eps_services.h"

#include "fileio/separations.h"

// No colour plug-in can be chosen, so active_color_conversion_plugin stays null.
bool choose_color_conversion_plugin(int16_t)
{
    return false;
}

bool color_plugin_offers_hexachrome(int16_t)
{
    return false;
}

// Until the separations model's own conversions land: no plug-in, nothing converted.
int32_t convert_row_for_eps_plate(const uint32_t*, void*, int32_t)
{
    return 0;
}
