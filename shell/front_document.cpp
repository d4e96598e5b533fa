// shell/front_document.cpp: the front document.
#include "shell/front_document.h"

#include "raster/picture.h"

DocumentRecord* g_front_document = nullptr;

DocumentRecord* front_document()
{
    return g_front_document;
}

void refresh_window_after_resize(DocumentRecord*) {}
