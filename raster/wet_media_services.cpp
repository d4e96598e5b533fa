#include "raster/wet_media_services.h"

bool watercolor_layer_convert(FloaterRecord*)
{
    return false;
}
