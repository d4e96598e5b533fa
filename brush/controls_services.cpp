// brush/controls_services.cpp: stand-ins for the units the brush controls
// call that are not here yet (see the header).
#include "brush/controls_services.h"

#include "brush/variant_record.h"
#include "script/state_binding.h"
#include "shell/input_services.h"

namespace {

constexpr int kStateBrushDabPreview = 22;

BrushBuildStep g_build_step = nullptr;

} // namespace

bool current_method_uses_grain()
{
    return current_variant.UsesGrain();
}

void refresh_dab_preview(bool draw_now)
{
    redraw_state_objects(kStateBrushDabPreview, draw_now);
}

int brush_build_if_stale_result()
{
    if (g_build_step != nullptr)
        return g_build_step();
    brush_build_if_stale();
    return 0;
}

void set_brush_build_step(BrushBuildStep step)
{
    g_build_step = step;
}

void update_method_popups() {}

int16_t current_brush_method()
{
    return kNoMethodCategory;
}

void update_brush_caution() {}

void bind_current_plugin_brush() {}

bool has_plugin_brush(const uint8_t* /*identifier*/)
{
    return false;
}

void set_state_objects_pict(int16_t /*state*/, const uint8_t* /*picture_name*/) {}
