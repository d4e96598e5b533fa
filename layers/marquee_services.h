// layers/marquee_services.h: what the marquee asks of the paths and the
// document windows that do not exist yet.
//
// There are no paths yet, so no path can be rendered into the mask or freed;
// there is no full-screen mode yet, so no window is in it. Each goes when
// the code that owns it is built. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;

// Renders the document's paths into the selection mask inside `rect` (mode 0
// replaces). No path exists: the mask stays as it is.
void render_paths_into_selection(DocumentRecord* document, const OktRect* rect, int16_t mode);
// Frees every path of the document. No path exists: nothing to free.
void clear_paths(DocumentRecord* document);
// True while the front document window is in full-screen mode (never yet).
bool document_window_full_screen();
