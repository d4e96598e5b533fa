// layers/marquee_services.h: what the marquee asks of the paths and the
// document windows that do not exist yet.
//
// There are no paths yet: rendering them into the mask renders nothing, and
// there is nothing to free. There is no full-screen mode yet, so no window is
// in it. Each goes when
// the code that owns it is built. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;

// Renders the document's paths into the selection mask inside `rect` (null:
// the canvas). Mode 0 replaces the selection there: with no path it becomes
// unselected (mask bytes 255, colours kept). Other modes add the paths: nothing.
void render_paths_into_selection(DocumentRecord* document, const OktRect* rect, int16_t mode);
// Frees every path of the document. No path exists: nothing to free.
void clear_paths(DocumentRecord* document);
// True while the front document window is in full-screen mode (never yet).
bool document_window_full_screen();
