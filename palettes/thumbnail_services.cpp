/*
 * Hands out null instead of a cache and ignores every invalidation.
 */
#include "palettes/thumbnail_services.h"

void ThumbnailCache::InvalidateAll() {}

void ThumbnailCache::Invalidate(const void*) {}

ThumbnailCache* new_thumbnail_cache()
{
    return nullptr;
}
