// plugins/host/floater_host_services.h: the plug-in layer host's services
// that the view, the layers and the undo engine call, until the plug-in layer
// host exists. No plug-in layer can be made yet: nothing is rendered or
// refreshed.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

// Lets dynamic layers over `rect` refresh, widens the area by what they report,
// and invalidates it (mapped to the window, grown by 4) in the document's window.
void update_plugin_floaters_in_rect(DocumentRecord* document, FloaterRecord* layer, const OktRect& rect,
                                    uint8_t flag1, uint8_t flag2);
// Frees a plug-in floater record with its planes; its plug-in data is not kept yet.
void free_plugin_floater(FloaterRecord* floater);
// A copy of the plug-in floater, or null: plug-in floaters cannot be copied yet.
FloaterRecord* copy_plugin_floater(FloaterRecord* floater);
// Has the plug-in layer render `area` (layer coordinates).
void render_plugin_floater(FloaterRecord* layer, const OktRect& area);
// The colour plane of the plug-in layer's rendered copy when the layer keeps
// one, else null (always null).
TileGrid* plugin_kept_rendered_plane(FloaterRecord* layer);

// Turns the plug-in floater into an image floater from its rendering (with
// `keep_undo` as part of the open undo step). Not available yet: the user is
// told so and nothing changes (false).
bool commit_plugin_floater(FloaterRecord* floater, int16_t keep_undo);
