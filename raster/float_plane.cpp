// raster/float_plane.cpp: the float plane record and the pass counts.
#include "raster/float_plane.h"

#include <cmath>

#include "platform/okt_memory.h"

void FloatPlane::Clear()
{
    ownsData = 0;
    rows = 0;
    cols = 0;
    data = nullptr;
}

void FloatPlane::Free()
{
    // The fields keep their values after the release, so Clear must come before a second Free.
    if (ownsData && data)
        OktDisposePtr(data);
}

int16_t smoothing_passes_for(float x)
{
    if (x == 0.0f)
        return 0;
    // For x = 2 this is floor(2.5) + 1 = 3.
    return int16_t(std::floor(1.25f * x) + 1.0f);
}

int16_t plane_smoothing_passes_for(float x)
{
    return smoothing_passes_for(x);
}
