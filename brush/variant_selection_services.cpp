/*
 * Reports brush libraries as not available and returns false, ignoring all three names.
 */
#include "brush/variant_selection_services.h"

#include "shell/alerts.h"

bool select_variant_by_name(const uint8_t* /*library*/, const uint8_t* /*category*/,
                            const uint8_t* /*variant*/)
{
    report_not_available("Brush libraries");
    return false;
}
