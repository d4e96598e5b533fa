#include "layers/shape_services.h"

#include "shell/alerts.h"

void selection_from_floater_mask(ShapeFloaterRecord*, int16_t, int16_t, uint8_t) {}

CircularList* trace_mask_into_paths(DocumentRecord*, const OktRect&)
{
    report_not_available("Convert to Path");
    return nullptr;
}

bool path_is_empty(const CircularList*)
{
    return true;
}

void free_path(CircularList*) {}

void mark_new_selection_path(CircularList*) {}

void update_selection_display() {}

void convert_selection_to_shapes()
{
    report_not_available("Convert to Shape");
}

void select_all_shape_points()
{
    report_not_available("Selecting all shape points");
}

void draw_selection_outline(const OktRect&, uint8_t) {}
