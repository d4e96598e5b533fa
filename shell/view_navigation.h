// shell/view_navigation.h: the view of a document window: zoom, rotation
// and scrolling. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// Recomputes the document's view transforms (and redraws when asked).
void recompute_view(DocumentRecord* document, uint8_t redraw);
