// mosaic/clone_source.cpp: which documents can paint from the clone source.
#include "mosaic/clone_source.h"

#include "mosaic/clone_movie.h"
#include "raster/picture.h"
#include "shell/front_document.h"

bool can_clone_from_source(const DocumentRecord* document)
{
    if (document == nullptr)
        document = front_document();
    if (document == nullptr)
        return false;
    if (document_has_frame_stack(document))
        return true;
    const DocumentRecord* source = clone_source_document();
    if (source == nullptr || source == document)
        return false;
    return document->brush_creator_canvas != 0 ||
           (source->width == document->width && source->height == document->height);
}
