// raster/mosaic_services.h: the mosaic services the picture record calls when
// it empties a document's mosaic lists, until the mosaic code exists. Each
// takes the node out of its list; nothing else can be freed yet.
#pragma once

struct CircularList;

void free_mosaic_tile_node(CircularList* node);
void free_mosaic_tile(CircularList* tile);
