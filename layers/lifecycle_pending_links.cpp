// Until the rendered copies and the floater moves are on this branch: no
// floater has a rendered copy, so there is nothing to discard, and no move
// can be made. Weak, so the real definitions replace them; this file goes
// when they land.
#include "layers/floater_picking.h"
#include "layers/group_collapse.h"

__attribute__((weak)) void discard_floater_rendering(FloaterRecord*) {}

__attribute__((weak)) bool offset_floater(FloaterRecord*, int16_t, int16_t)
{
    return false;
}
