/*
 * Makes no thumbnail cache, so invalidating one does nothing.
 */
#include "raster/palette_services.h"

void ThumbnailCache::InvalidateAll() {}

void ThumbnailCache::Invalidate(const void*) {}

ThumbnailCache* new_thumbnail_cache()
{
    return nullptr;
}

uint32_t interface_background_color()
{
    return 0x606060;
}
