// mosaic/mosaic_tiles.h: releasing the nodes of a document's mosaic tile
// list and tile buckets, as the picture record and the undo records empty
// them.
//
// A mosaic is kept as its file chunk until the mosaic code lays its tiles
// in memory; the lists' nodes belong to whoever linked them, so releasing
// one takes it out of its list. User-interface thread only.
#pragma once

struct CircularList;

// Releases one node of a document's mosaic tile list (or tile buckets).
void free_mosaic_tile_node(CircularList* node);
// Releases one mosaic tile.
void free_mosaic_tile(CircularList* tile);
