/*
 * Unlinks mosaic nodes without disposing of their memory, and answers false to the movie calls.
 */
#include "raster/mosaic_services.h"

#include "toolkit/circular_list.h"

void free_mosaic_tile_node(CircularList* node)
{
    // A loop that releases first nodes until the list is empty ends only because of this.
    list_unlink(node);
}

void free_mosaic_tile(CircularList* tile)
{
    list_unlink(tile);
}

void swap_mosaic_lists(DocumentRecord*, CircularList&, CircularList&) {}

void swap_mosaic_values(DocumentRecord*, int32_t&, int32_t&) {}

bool picture_is_movie(const DocumentRecord*)
{
    return false;
}

bool apply_to_movie_frames(bool)
{
    return false;
}

bool step_movie_frame(int16_t)
{
    return false;
}

void store_movie_frame() {}
