// shell/window_overlays.h: what a document window draws over its picture
// after a view render. User-interface thread only.
#pragma once

#include "platform/okt_types.h"

struct DocumentRecord;

// The annotations, while they are shown, clipped to `area` (window
// coordinates): the part of the window the render has just drawn, so that
// what is drawn over the picture is drawn once, its inverted labels included.
void draw_window_overlays(DocumentRecord* document, const OktRect& area);
