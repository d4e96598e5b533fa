// brush/stroketokens_services.cpp: the paint target's origin until layer
// masks can be painted.
#include "brush/stroketokens_services.h"

#include "raster/picture.h"

int32_t target_origin_x(const FloaterRecord* layer)
{
    return layer != nullptr && !layer->is_document ? layer->h : 0;
}

int32_t target_origin_y(const FloaterRecord* layer)
{
    return layer != nullptr && !layer->is_document ? layer->v : 0;
}
