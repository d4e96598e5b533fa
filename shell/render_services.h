// shell/render_services.h: what the view renderer needs from subsystems that
// are not built yet (plug-in hosting, shapes, text, rulers and
// guides), each under its final name with the smallest honest stand-in: plain stores that the owning
// code will set, and calls that draw nothing and report nothing. Each goes
// when its owner is built. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// ---- Plug-in hosting ---------------------------------------------------------------

// The selected output-preview plug-in number (0 = none).
extern int16_t output_preview_index;
// The output-preview plug-in item by number, or null: no plug-ins are loaded yet, always null.
void* nth_output_preview_plugin(int16_t index, int16_t flags);
// Sends a selector and its record to a plug-in item; nothing without a plug-in host.
void send_plugin_selector(void* item, const char* selector, void* record);
// Re-renders the plug-in floaters flagged for update; there are none yet.
void rerender_plugin_floaters(DocumentRecord* document, const OktRect& area, int16_t flags);

// ---- Text ------------------------------------------------------------------------------

// The text tool's number.
constexpr int16_t kTextToolNumber = 13;
// A key-down or auto-key other than a space waits in the event queue while the
// text tool edits a text layer of the front document.
bool text_typing_pending();

// ---- Shapes -----------------------------------------------------------------------------
