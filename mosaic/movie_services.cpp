/*
 * Gives a null movie stack and empty frame calls, and holds the single shared grain movement
 * settings.
 */
#include "mosaic/movie_services.h"

#include "shell/alerts.h"

MovieGrainMovement movie_grain_movement;

FrameStack* open_movie()
{
    return nullptr;
}

void goto_movie_frame(FrameStack*, int32_t, int32_t) {}

void show_frame_counter() {}

void report_movies_not_available()
{
    report_not_available("Working on every frame of a movie");
}
