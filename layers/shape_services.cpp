#include "layers/shape_services.h"

#include "layers/shape_floater.h"
#include "shell/alerts.h"

bool shape_selections_available()
{
    report_not_available("Making rectangle and oval selections");
    return false;
}

void selection_from_floater_mask(ShapeRecord* shape, int16_t, int16_t, uint8_t)
{
    free_shape_floater(shape);
}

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
