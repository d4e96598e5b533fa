// Until the floater moves are on this branch no move can be made. Weak, so
// the real definition replaces it; this file goes when it lands.
#include "layers/floater_picking.h"

__attribute__((weak)) bool offset_floater(FloaterRecord*, int16_t, int16_t)
{
    return false;
}
