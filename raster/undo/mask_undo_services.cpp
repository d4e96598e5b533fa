/*
 * Answers null for any record, so a mask step snapshots its target's colour plane.
 */
#include "raster/undo/mask_undo_services.h"

TileGrid* mask_record_plane(void*)
{
    return nullptr;
}
