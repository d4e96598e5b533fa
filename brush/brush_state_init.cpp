// brush/brush_state_init.cpp: the start-up of the brush state.
#include "brush/brush_state.h"

#include "brush/brushstate_services.h"
#include "brush/dab_builder.h"
#include "brush/engine_table.h"
#include "brush/rake.h"
#include "brush/saved_strokes.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/dither_tables.h"

namespace {

// The brush the program starts with: a round dab of radius 4, every other
// field zero.
void reset_current_variant()
{
    current_variant = BrushVariant{};
    current_variant.radius_log = 1.01f;
    current_variant.thinness = 1.0f;
    current_variant.min_radius_fraction = 1.0f;
    current_variant.radius = 4.0f;
}

} // namespace

bool brush_state_init()
{
    if (!alloc_angle_table() || !dither_tables_init() || !load_bristle_table())
        return false;
    // An engine that cannot be made leaves its dab types unpainted; start-up goes on.
    brush_engines_init();
    reset_current_variant();
    // The fixed copies, the dab transform and the paint procedures of the
    // start brush (a static dab: no engine is chosen).
    refresh_brush_parameters();
    if (!alloc_stroke_point_buffer())
        return false;
    load_saved_strokes_menu();
    return true;
}
