/*
 * Answers false without touching any state, so callers win no space.
 */
#include "raster/undo_stand_in.h"

bool undo_discard_oldest()
{
    return false;
}
