// raster/undo/plugin_services_undo.h: the plug-in host's re-rendering of a
// plug-in layer after an undo, until the host exists. No plug-in layer can be
// made yet, so there is nothing to render.
#pragma once

#include "platform/okt_types.h"

struct FloaterRecord;

// Has the plug-in layer render `area` (layer coordinates).
void render_plugin_floater(FloaterRecord* layer, const OktRect& area);
