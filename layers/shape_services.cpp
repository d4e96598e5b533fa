/*
 * Answers both conversion requests with a not-available message, gives null for the traced path
 * and draws no selection outline.
 */
#include "layers/shape_services.h"

#include "layers/shape_floater.h"
#include "shell/alerts.h"

CircularList* trace_mask_into_paths(DocumentRecord*, const OktRect&)
{
    report_not_available("Convert to Path");
    return nullptr;
}

void convert_selection_to_shapes()
{
    report_not_available("Convert to Shape");
}

void draw_selection_outline(const OktRect&, uint8_t) {}
