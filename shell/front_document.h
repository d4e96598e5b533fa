// shell/front_document.h: the front document and its view, as far as the
// shell has them before document windows exist: no document window is ever
// open, so front_document() is null unless a test sets g_front_document;
// recompute_view applies the view parameters to the transforms and nothing is
// redrawn. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktEventRecord;

// The front document, or null when no document window is open.
DocumentRecord* front_document();
extern DocumentRecord* g_front_document;

// Recomputes the document's view transforms (and redraws when asked).
void recompute_view(DocumentRecord* document, uint8_t redraw);
// Zooms the front document to `zoom` (16.16).
void set_view_scale(int32_t zoom, const OktEventRecord* event);
// Updates the scroll bars, the view scale or layout and transform, and the
// chrome after a resize is taken back or put forward (no windows: nothing).
void refresh_window_after_resize(DocumentRecord* document);
