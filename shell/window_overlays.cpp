// shell/window_overlays.cpp: the overlays over a document's picture (window_overlays.h).
#include "shell/window_overlays.h"

#include "effects/annotations.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"

// Draws a document's annotations over its picture within one area of the window. It borrows the
// window's port, so the clip is widened to the whole port rectangle and the caller's port put back
// before returning.
void draw_window_overlays(DocumentRecord* document, const OktRect& area)
{
    if (document == nullptr || document->window == nullptr || annotations_shown == 0 || OktEmptyRect(&area))
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktClipRect(&area);
    draw_annotations(document, document);
    OktClipRect(&document->window->portRect);
    OktSetPort(saved);
}
