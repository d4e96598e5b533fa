/*
 * Creates pixel map records and points them at pixels the caller keeps owning.
 */
#include "raster/shell_pixmap_services.h"

#include "platform/okt_pixmaps.h"

OktPixMap* new_empty_pixmap32()
{
    OktPixMap* map = OktNewPixMap();
    if (map != nullptr)
        map->cmpCount = 4;
    return map;
}

bool pixmap32_attach(OktPixMap* map, int16_t height, int16_t width, void* pixels)
{
    // Tested before any write, so a refusal changes nothing. Width 8191 gives 32764 bytes and
    // fits; 8192 gives 32768 and does not.
    if (height < 0 || width < 0 || int32_t(width) * 4 > kOktRowBytesMask)
        return false;
    map->baseAddr = pixels;
    map->bounds = OktRect{0, 0, height, width};
    map->rowBytes = int16_t(width * 4 | kOktPixMapFlag);
    return true;
}
