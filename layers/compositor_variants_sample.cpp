// layers/compositor_variants_sample.cpp: the 2 x 2 composited neighbourhood
// the plug-in picture suite interpolates.
#include "layers/compositor_variants.h"

#include "raster/layer_stack_sampling.h"

bool sample_composite(CompositeSample* request)
{
    if (request == nullptr || request->document == nullptr)
        return false;
    composite_fetch_2x2_as_shown(request->document, request->stop, request->x, request->y, request->top,
                                 request->bottom, &request->fx, &request->fy);
    return true;
}
