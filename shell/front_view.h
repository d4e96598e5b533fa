// shell/front_view.h: switching the front document and the front
// document's current layer as the layer code mirrors it. User-interface
// thread only.
#pragma once

struct DocumentRecord;
struct FloaterRecord;

// The front document's current layer, or null when the canvas is current;
// g_front_current_floater becomes that layer, or the document itself when
// it has none. Without a front document nothing changes and null is returned.
FloaterRecord* current_layer_or_document();

// Makes an open document the front one: leaves full-screen mode, erases the
// brush outline, brings its window to the front, moves the highlight from
// the old front window to it and records "change_file" with its name.
// Nothing happens when it is the front document already.
void activate_document(DocumentRecord* document);
