// raster/mosaic_services.h: the mosaic services the picture record and the
// undo engine call, until the mosaic code exists. No mosaic can be started
// yet: freeing a node only takes it out of its list, and the document holds
// no tiles, buckets or mosaic values for a resize step to exchange, so the
// exchanges leave everything as it is.
#pragma once
#include <cstdint>

struct CircularList;
struct DocumentRecord;

void free_mosaic_tile_node(CircularList* node);
void free_mosaic_tile(CircularList* tile);
// Exchanges the document's mosaic tile list and tile buckets with the kept ones.
void swap_mosaic_lists(DocumentRecord* document, CircularList& tiles, CircularList& buckets);
// Exchanges the document's two mosaic values with the kept ones.
void swap_mosaic_values(DocumentRecord* document, int32_t& value_a, int32_t& value_b);
