// shell/front_document.h: the front document, as far as the shell has it
// before document windows exist: no document window is ever open, so
// front_document() is null unless a test sets g_front_document.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// The front document, or null when no document window is open.
DocumentRecord* front_document();
extern DocumentRecord* g_front_document;

// Updates the scroll bars, the view scale or layout and transform, and the
// chrome after a resize is taken back or put forward (no windows: nothing).
void refresh_window_after_resize(DocumentRecord* document);
