// mosaic/clone_movie.h: what cloning keeps of movies: the flag that says the
// source is a movie, the pairing that keeps a clone-source movie in step with
// the open movie, and the frame-stack test. The movies themselves are not
// built: no document gets a frame stack yet. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// Set while cloning takes its source from a movie; choosing a picture as the
// clone source clears it.
extern uint8_t movie_clone_flag;

// Frame n of the open movie pairs with frame n + frame_offset of the
// clone-source movie while `in_step` is set.
struct CloneMoviePairing {
    uint8_t in_step = 0;
    uint8_t recompute = 0; // frame_offset is to be taken again from the frames
    int32_t frame_offset = 0;
    int32_t recorded_source_frame = 0;
};
extern CloneMoviePairing clone_movie_pairing;

// The frame offset for the open movie at `current_frame`: while recompute is
// set, offset = recorded source frame - current frame, and recompute clears.
int32_t clone_movie_frame_offset(int32_t current_frame);

// True when the document shows a frame stack (a movie).
bool document_has_frame_stack(const DocumentRecord* document);
