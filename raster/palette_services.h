// raster/palette_services.h: what the picture record needs from the palettes,
// until the palettes exist.
#pragma once
#include <cstdint>

// The per-document cache of list thumbnails. Only its invalidation is
// reached yet, and it does nothing: no cache is ever made (see
// new_thumbnail_cache).
struct ThumbnailCache {
    // Drops every cached thumbnail of the document.
    void InvalidateAll();
    // Drops the cached thumbnails (all sizes) of one layer, mask or the
    // document itself, keyed by its pointer; an unknown key is ignored.
    void Invalidate(const void* key);
};

// A new, empty thumbnail cache for a document, or null when none can be had
// (here always null: documents work without one).
ThumbnailCache* new_thumbnail_cache();
// The interface background colour of the compiled palette interface; 0x606060
// until that interface has been read.
uint32_t interface_background_color();
