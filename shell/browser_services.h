// shell/browser_services.h: the picture-size probes and movie sizes the
// image browser asks of the file formats and movies, by their final names.
//
// The readers of these formats are not built yet: each probe stands in by
// telling no size (false), and the browser shows such a picture as 0 x 0.
// The native document's probe is fileio/doc_preview.h's.
// User-interface thread only.
#pragma once
#include <cstdint>

// (open file, &height, &width): the picture size from the file's header.
bool psd_probe(int16_t file, int16_t* height, int16_t* width);
bool bmp_probe(int16_t file, int16_t* height, int16_t* width);
bool gif_probe(int16_t file, int16_t* height, int16_t* width);
bool jpeg_probe(int16_t file, int16_t* height, int16_t* width);
bool pcx_probe(int16_t file, int16_t* height, int16_t* width);
bool pict_probe(int16_t file, int16_t* height, int16_t* width);
bool tiff_probe(int16_t file, int16_t* height, int16_t* width);
bool targa_probe(int16_t file, int16_t* height, int16_t* width);
// (open file, &height, &width, &frames): a movie's frame size and count.
bool quicktime_movie_size(int16_t file, int16_t* height, int16_t* width, int32_t* frames);
bool avi_movie_size(int16_t file, int16_t* height, int16_t* width, int32_t* frames);
