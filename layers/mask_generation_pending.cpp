// layers/mask_generation_pending.cpp: the three calls into other layers code
// that is not in the tree yet, each in one place until it is: the selection
// undo step that also keeps the paths, making a new document mask, and
// filling a mask channel's rectangle.
#include "layers/mask_generation_internal.h"

#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"

bool open_selection_step(DocumentRecord* document, const OktRect* rect, int16_t label)
{
    // The canvas step keeps the mask bytes; no path exists to keep with them.
    return undo_begin_canvas_area(document, rect, label);
}

bool make_auto_mask_channel()
{
    report_not_available("Auto Mask into a new mask");
    return false;
}

void fill_channel_rect(ChannelNode*, const OktRect&)
{
    report_not_available("Clear Mask");
}
