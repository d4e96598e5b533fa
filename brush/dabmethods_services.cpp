#include "brush/dabmethods_services.h"

bool ensure_digital_wet(FloaterRecord*)
{
    return false;
}

void BLBrushController::NotifyVariantChanged() {}
