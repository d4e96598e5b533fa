// shell/document_window.h: the document windows: opening, closing, the
// front window, the chrome and the window-object callbacks of the document
// kind. No document window can be opened yet: there is no front document
// window and the callbacks do nothing. User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;
struct OktWindowRecord;
struct WindowObject;

OktWindowRecord* front_document_window(); // null: no document window is open
void draw_document_window_chrome(OktWindowRecord* window);

void document_update(WindowObject* object, OktEventRecord* event);
void document_activate(WindowObject* object, OktEventRecord* event);
void document_close_box(WindowObject* object);
void document_drag(WindowObject* object, OktEventRecord* event);
void document_grow(WindowObject* object, OktEventRecord* event);
void document_zoom_box(WindowObject* object, bool zoom_out);
