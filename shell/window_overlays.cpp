// shell/window_overlays.cpp: the overlays over a document's picture (window_overlays.h).
#include "shell/window_overlays.h"

#include "effects/annotations.h"
#include "raster/picture.h"

void draw_window_overlays(DocumentRecord* document)
{
    if (document != nullptr && annotations_shown != 0)
        draw_annotations(document, document);
}
