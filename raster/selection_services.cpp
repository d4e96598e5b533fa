#include "raster/selection_services.h"

uint8_t set_marquee_visible(uint8_t)
{
    return 0;
}

bool get_selected_floaters(OktRect*, int16_t* count, FloaterRecord**)
{
    *count = 0;
    return false;
}

void refresh_layers_and_channels_for(DocumentRecord*) {}

void publish_selected_floaters_bounds() {}

bool drop_floater_into_parent_layer(DocumentRecord*, FloaterRecord*, uint8_t)
{
    return false;
}
