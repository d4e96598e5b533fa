#include "raster/palette_services.h"

ThumbnailCache* new_thumbnail_cache()
{
    return nullptr;
}

uint32_t interface_background_color()
{
    return 0x606060;
}
