#include "brush/variant_selection_services.h"

#include "shell/alerts.h"

bool select_variant_by_name(const uint8_t* /*library*/, const uint8_t* /*category*/,
                            const uint8_t* /*variant*/)
{
    report_not_available("Brush libraries");
    return false;
}

void current_variant_name(uint8_t* name)
{
    name[0] = 0;
}
