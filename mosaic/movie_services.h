// mosaic/movie_services.h: what operations over every frame of a movie ask
// of the movie code, which is not built yet, by their final names.
//
// No movie can be opened yet, so there is never an open movie: callers end
// at their first step. The frame calls do nothing. The grain movement
// settings are real state, which runs over the frames read.
// User-interface thread only.
#pragma once
#include <cstdint>

struct FrameStack;

// The frame stack of the open movie, or null: none can be open yet.
FrameStack* open_movie();
// Writes the current frame of `stack` back and reads frame `index` into its
// document. Nothing yet: no frame stack exists.
void goto_movie_frame(FrameStack* stack, int32_t index, int32_t flags);
// Draws the frame number in the frame-stack palette. Nothing yet: there is
// no frame-stack palette.
void show_frame_counter();

// What choosing an operation over the frames of a movie says while no movie
// can be opened: "not available".
void report_movies_not_available();

// How the paper grain moves from frame to frame of a run over a movie.
enum : int16_t {
    kMovieGrainStill = 0,
    kMovieGrainRandom = 1, // drawn at random over the paper for every frame
    kMovieGrainStep = 2,   // advanced by the steps for every frame
};
struct MovieGrainMovement {
    int16_t mode = kMovieGrainStill;
    int16_t step_v = 0, step_h = 0;
};
extern MovieGrainMovement movie_grain_movement;
