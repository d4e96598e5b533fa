// raster/mosaic_services.h: the mosaic and movie services the picture record,
// the undo engine and the player call, until the mosaic and movie code
// exists. No mosaic can be started yet: freeing a node only takes it out of
// its list, and the document holds no tiles, buckets or mosaic values for a
// resize step to exchange, so the exchanges leave everything as it is. No
// document is a movie yet: a movie cannot be prepared or stepped (both answer
// false) and there is no frame to store.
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

// True when the document is a movie (a stack of frames).
bool picture_is_movie(const DocumentRecord* document);
// Makes the front movie ready to receive a script frame by frame (`start`
// true); true when it is.
bool apply_to_movie_frames(bool start);
// Stores the current frame of the open movie and moves it by one frame
// (direction 0: to the next); true when it moved.
bool step_movie_frame(int16_t direction);
// Stores the current frame of the open movie.
void store_movie_frame();
