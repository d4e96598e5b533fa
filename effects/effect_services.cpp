// effects/effect_services.cpp: the effects stand-ins (effect_services.h).
#include "effects/effect_services.h"

void free_blur_buffers(DocumentRecord*) {}

void offset_annotations(FloaterRecord*, int16_t, int16_t) {}

bool annotation_point(const CircularList*, OktPoint*)
{
    return false;
}

void refresh_annotation_color(DocumentRecord*, FloaterRecord*, CircularList*, uint32_t) {}

uint8_t show_annotations = 0;

void write_annotations_eps(DocumentRecord*, void (*)(const char*), double, double) {}
