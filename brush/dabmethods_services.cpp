/*
 * Defines the variant-change notification as an empty call that alters no state.
 */
#include "brush/dabmethods_services.h"

void BLBrushController::NotifyVariantChanged() {}
