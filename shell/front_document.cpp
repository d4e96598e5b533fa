// shell/front_document.cpp: the front document (being built).
#include "shell/front_document.h"

#include "raster/picture.h"

DocumentRecord* g_front_document = nullptr;
OktWindowRecord* g_front_document_window = nullptr;

DocumentRecord* front_document()
{
    return g_front_document;
}

OktWindowRecord* front_document_window()
{
    return g_front_document_window;
}

void set_front_document(DocumentRecord* document, OktWindowRecord* window)
{
    g_front_document = document;
    g_front_document_window = window;
}

void refresh_window_after_resize(DocumentRecord*) {}
