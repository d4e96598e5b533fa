// brush/softdab_services.cpp: the stand-in blur of softdab_services.h.
#include "brush/softdab_services.h"

#include "raster/float_plane.h"

bool FloatBlur::Run(FloatPlane&, float radius)
{
    return !(radius >= 2.0f);
}
