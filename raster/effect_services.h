// raster/effect_services.h: the effects services the picture record calls,
// until the effects code exists. No blur buffers or annotations can exist yet.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

void free_blur_buffers(DocumentRecord* document);
// Moves the record's annotations by the offset.
void offset_annotations(FloaterRecord* record, int16_t dx, int16_t dy);
