/*
 * Binding does nothing here, so the name is null at every call.
 */
#include "brush/variant_diff_services.h"

void bind_current_plugin_brush() {}

const uint8_t* current_plugin_brush_name()
{
    return nullptr;
}
