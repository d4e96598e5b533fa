// shell/browser_services.h: the movie sizes the image browser asks of the
// movie files, by their final names.
//
// The movie readers are not built yet: each stands in by telling no size
// (false), and the browser shows such a movie as 0 x 0. The pictures'
// probes are fileio/image_formats.h's.
// User-interface thread only.
#pragma once
#include <cstdint>

// (open file, &height, &width, &frames): a movie's frame size and count.
bool quicktime_movie_size(int16_t file, int16_t* height, int16_t* width, int32_t* frames);
bool avi_movie_size(int16_t file, int16_t* height, int16_t* width, int32_t* frames);
