// palettes/thumbnail_services.h: the per-document cache of list thumbnails,
// until the thumbnail cache exists.
//
// No cache is ever made (new_thumbnail_cache gives null: documents work
// without one), so invalidating does nothing.
#pragma once

struct ThumbnailCache {
    // Drops every cached thumbnail of the document.
    void InvalidateAll();
    // Drops the cached thumbnails (all sizes) of one layer, mask or the
    // document itself, keyed by its pointer; an unknown key is ignored.
    void Invalidate(const void* key);
};

// A new, empty thumbnail cache for a document, or null when none can be had.
ThumbnailCache* new_thumbnail_cache();
