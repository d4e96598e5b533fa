// shell/window_overlays.h: what a document window draws over its picture
// after a view render. User-interface thread only.
#pragma once

struct DocumentRecord;

// The annotations, while they are shown.
void draw_window_overlays(DocumentRecord* document);
