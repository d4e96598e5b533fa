/*
 * Takes a request for the inner band and leaves the picture unchanged.
 */
#include "palettes/widget_shading_services.h"

void shade_inner_edges(const OktRect&, int16_t, uint32_t, PixelMapHandle, const OktRect&, bool) {}
