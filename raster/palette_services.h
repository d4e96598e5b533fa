// raster/palette_services.h: what the picture record needs from the palettes,
// until the palettes exist.
#pragma once
#include <cstdint>

struct ThumbnailCache;

// A new, empty thumbnail cache for a document, or null when none can be had
// (here always null: documents work without one).
ThumbnailCache* new_thumbnail_cache();
// The interface background colour of the compiled palette interface; 0x606060
// until that interface has been read.
uint32_t interface_background_color();
