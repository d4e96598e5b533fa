// mosaic/mosaic_tiles.cpp: releasing mosaic tile list nodes and tiles.
#include "mosaic/mosaic_tiles.h"

#include "toolkit/circular_list.h"

void free_mosaic_tile_node(CircularList* node)
{
    list_unlink(node);
}

void free_mosaic_tile(CircularList* tile)
{
    list_unlink(tile);
}
