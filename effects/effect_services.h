// effects/effect_services.h: what the picture record, the layer moves and the
// fills call of the effects code, until it is built: the blur buffers an
// effect keeps with a document, and the annotations a layer carries.
//
// No effect keeps a blur buffer and no annotation record can be made yet, so
// there is nothing to free, move or redraw, and an annotation list is always
// empty. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;

// Frees the blur buffers the effects keep for `document` (none yet).
void free_blur_buffers(DocumentRecord* document);
// Moves the record's annotations by the offset (none yet).
void offset_annotations(FloaterRecord* record, int16_t dx, int16_t dy);
// The point (in its layer's coordinates) an annotation is attached at:
// false, as no annotation exists to be read.
bool annotation_point(const CircularList* annotation, OktPoint* point);
// Redraws the annotation with the label of its new colour (nothing yet).
void refresh_annotation_color(DocumentRecord* document, FloaterRecord* layer, CircularList* annotation,
                              uint32_t color);
// Whether the annotations are shown (never: none can be made yet).
extern uint8_t show_annotations;
// Writes the document's annotations as PostScript text through `writer`,
// scaled (nothing: there are none).
void write_annotations_eps(DocumentRecord* document, void (*writer)(const char* text), double sx, double sy);
