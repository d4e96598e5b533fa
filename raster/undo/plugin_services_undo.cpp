/*
 * Ignores both arguments, so the layer's pixels stay as they are.
 */
#include "raster/undo/plugin_services_undo.h"

void render_plugin_floater(FloaterRecord*, const OktRect&) {}
