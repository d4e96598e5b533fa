// shell/drop_down_selectors.cpp: the drop-down selectors over the run.
#include "shell/drop_down_selectors.h"

#include "brush/brush_selectors.h"
#include "materials/gradation_library.h"
#include "materials/weave_library.h"

void refresh_drop_down_selectors()
{
    sync_brush_selectors();
    refresh_gradation_selector();
    refresh_weave_selector();
}

// Brush and variant selectors have separate delete calls here, whereas refresh_drop_down_selectors
// makes a single brush call, sync_brush_selectors, before gradation and weave.
void delete_drop_down_selectors()
{
    delete_brush_selector();
    delete_variant_selector();
    delete_gradation_selector();
    delete_weave_selector();
}
