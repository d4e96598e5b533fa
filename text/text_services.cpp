#include "text/text_services.h"

#include "raster/picture.h"

void free_text_layer(FloaterRecord* floater)
{
    picture_release(floater);
}

FloaterRecord* copy_text_layer(FloaterRecord*)
{
    return nullptr;
}

CFont* FontManager::FindFont(FontManager*, const uint8_t*)
{
    return nullptr;
}
