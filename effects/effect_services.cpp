// effects/effect_services.cpp: the effects stand-ins (effect_services.h).
#include "effects/effect_services.h"

void free_blur_buffers(DocumentRecord*) {}
