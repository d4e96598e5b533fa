/*
 * A redraw request returns at once, reading no argument, so null pointers are accepted.
 */
#include "raster/plugin_host_services.h"

void update_plugin_floaters_in_rect(DocumentRecord*, FloaterRecord*, const OktRect&, uint8_t, uint8_t) {}
