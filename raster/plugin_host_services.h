// raster/plugin_host_services.h: the plug-in layer host's redraw request, until
// the host and the document windows exist. With no window to invalidate it
// does nothing.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// Lets dynamic layers over `rect` refresh, widens the area by what they report,
// and invalidates it (mapped to the window, grown by 4) in the document's window.
void update_plugin_floaters_in_rect(DocumentRecord* document, FloaterRecord* layer, const OktRect& rect,
                                    uint8_t flag1, uint8_t flag2);
