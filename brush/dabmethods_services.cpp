#include "brush/dabmethods_services.h"

bool clone_from_source_active()
{
    return false;
}

FloaterRecord* clone_dab_layer()
{
    return nullptr;
}

void clone_dab_span(OktPoint, const void*) {}
void clone_dab_render(OktPoint, const void*) {}
void clone_dab_mask(OktPoint, const void*) {}
void clone_dab_render_point(OktPoint, const void*) {}

bool ensure_digital_wet(FloaterRecord*)
{
    return false;
}

bool hose_paint_dab(FloaterRecord*, OktPoint, int32_t, int32_t, int32_t, uint16_t, int32_t, OktRect*, int16_t)
{
    return false;
}

void current_nozzle_cell(int16_t* height, int16_t* width)
{
    *height = 0;
    *width = 0;
}

bool current_color_set(ColorSetEntries*)
{
    return false;
}

void BLBrushController::NotifyVariantChanged() {}
