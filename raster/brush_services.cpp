/*
 * Gives the shared stroke anchor its storage, starting at zero.
 */
#include "raster/brush_services.h"

int32_t g_last_stroke_point[2] = {0, 0};
