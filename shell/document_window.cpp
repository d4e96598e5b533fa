// shell/document_window.cpp: no document window can be opened yet.
#include "shell/document_window.h"

OktWindowRecord* front_document_window()
{
    return nullptr;
}

void draw_document_window_chrome(OktWindowRecord*) {}
void document_update(WindowObject*, OktEventRecord*) {}
void document_activate(WindowObject*, OktEventRecord*) {}
void document_close_box(WindowObject*) {}
void document_drag(WindowObject*, OktEventRecord*) {}
void document_grow(WindowObject*, OktEventRecord*) {}
void document_zoom_box(WindowObject*, bool) {}
