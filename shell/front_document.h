// shell/front_document.h: the front document and its window.
//
// Exactly one document window is the front one while any is open; the pair
// changes only through set_front_document, which also brings the rest of
// the program (menus, palettes, states, the marquee) in line with the new
// front document. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktWindowRecord;

// The front document and its window; both null when no document window is
// open. Tests may set the document alone.
extern DocumentRecord* g_front_document;
extern OktWindowRecord* g_front_document_window;
DocumentRecord* front_document();
OktWindowRecord* front_document_window();

// Makes `document` (shown in `window`) the front one, or none with nulls:
// refreshes the current layer, the document's chrome, the zoom preset, the
// image menus, the rotation display, the menus and the selection states,
// invalidates the old and the new front window and marks the marquee erased.
void set_front_document(DocumentRecord* document, OktWindowRecord* window);

// Brings the window's scroll bars, layout, view transform and chrome in line
// with a document whose size was taken back or put forward from old_height x
// old_width: the picture point at the view's reference scales with the
// picture, so the view keeps showing the same spot of it. Nothing for a
// document without a window.
void refresh_window_after_resize(DocumentRecord* document, int16_t old_height, int16_t old_width);
