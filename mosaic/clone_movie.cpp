// mosaic/clone_movie.cpp: the movie-clone flag, the clone-source movie
// pairing and the frame-stack test.
#include "mosaic/clone_movie.h"

#include "raster/picture.h"

uint8_t movie_clone_flag = 0;
CloneMoviePairing clone_movie_pairing;

int32_t clone_movie_frame_offset(int32_t current_frame)
{
    CloneMoviePairing& pairing = clone_movie_pairing;
    if (pairing.recompute != 0) {
        pairing.frame_offset = pairing.recorded_source_frame - current_frame;
        pairing.recompute = 0;
    }
    return pairing.frame_offset;
}

bool document_has_frame_stack(const DocumentRecord* document)
{
    return document != nullptr && document->frame_stack != nullptr;
}
