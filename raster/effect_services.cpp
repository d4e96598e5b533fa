/*
 * Both services have empty bodies, so callers see no effect.
 */
#include "raster/effect_services.h"

void free_blur_buffers(DocumentRecord*) {}

void offset_annotations(FloaterRecord*, int16_t, int16_t) {}
