/*
 * Answers false for any rectangle offered and leaves it unchanged.
 */
#include "palettes/palette_window_services.h"

bool snap_palette_rect(OktRect*)
{
    return false;
}
