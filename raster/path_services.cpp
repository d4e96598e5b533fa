/*
 * Answers path and shape calls as if there were none to work on; set_mask_mode is the one call
 * here that changes the front document.
 */
#include "raster/path_services.h"

#include "raster/selection_services.h"
#include "raster/shell_services.h"
#include "script/state_binding.h"

void free_path_list(CircularList*) {}

void apply_path_transforms(CircularList*, FixedPoint) {}

void compute_shape_bounds(ShapeFloaterRecord*) {}

void swap_shape_points(UndoShapePointsEntry&) {}

bool shape_hit_fill(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool shape_hit_stroke(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool shape_render_cached_layers(ShapeFloaterRecord*, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    return false;
}

bool path_tree_has_flag_0x2000(const CircularList*)
{
    return false;
}

bool path_tree_has_flag2(const CircularList*)
{
    return false;
}

void set_path_mask_visible(uint8_t) {}

void set_mask_mode(int16_t mode)
{
    DocumentRecord* front = front_document();
    // An unknown mode or no front document leaves the stored state value alone too.
    if (front == nullptr || mode < kMaskModeOff || mode > kMaskModeOutside)
        return;
    if (mode == kMaskModeOff) {
        // The selection flag and the inside or outside choice stay as they were.
        front->draw_limit_on = 0;
    } else {
        front->draw_limit_on = 1;
        front->has_selection = 1;
        front->draw_limit_outside = mode == kMaskModeOutside ? 1 : 0;
        (void)set_marquee_visible(1);
    }
    // Recorded only once the document has taken the mode.
    set_state_value(kMaskModeState, mode, true);
}
