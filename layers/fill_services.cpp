/*
 * Refuses every area fill: each entry point ignores its target, area and opacity and returns the
 * false of one shared helper, so callers must treat nothing as laid.
 */
#include "layers/fill_services.h"

#include "shell/alerts.h"

namespace {

bool not_available(uint8_t preview)
{
    if (!preview)
        report_not_available("Filling with a source");
    return false;
}

} // namespace

bool fill_rect_with_source(FloaterRecord*, OktRect, double, uint8_t preview, int16_t)
{
    return not_available(preview);
}

bool fill_mask_with_source(FloaterRecord*, OktRect, double, uint8_t preview, int16_t, uint8_t)
{
    return not_available(preview);
}

bool fill_through_selection(FloaterRecord*, OktRect, int16_t, double, uint8_t preview, int16_t)
{
    return not_available(preview);
}
