// effects/annotation_services.h: what the fills call of annotations, until the
// effects code that keeps them exists. No annotation record can be made
// yet, so a list of them is always empty and nothing here changes anything.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;

// The point (in its layer's coordinates) an annotation is attached at:
// false, as no annotation exists to be read.
bool annotation_point(const CircularList* annotation, OktPoint* point);
// Redraws the annotation with the label of its new colour (nothing yet).
void refresh_annotation_color(DocumentRecord* document, FloaterRecord* layer, CircularList* annotation,
                              uint32_t color);
