#include "brush/dabmethods_services.h"

bool hose_paint_dab(FloaterRecord*, OktPoint, int32_t, int32_t, int32_t, uint16_t, int32_t, OktRect*, int16_t)
{
    return false;
}

void current_nozzle_cell(int16_t* height, int16_t* width)
{
    *height = 0;
    *width = 0;
}

void BLBrushController::NotifyVariantChanged() {}
