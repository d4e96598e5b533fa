/*
 * Releases a plug-in floater through the picture code. The other operations are inert: copying and
 * the rendered plane give null, updating and rendering do nothing, and committing reports itself
 * unavailable and returns false.
 */
#include "plugins/host/floater_host_services.h"

#include "raster/picture.h"
#include "shell/alerts.h"

void free_plugin_floater(FloaterRecord* floater)
{
    picture_release(floater);
}

FloaterRecord* copy_plugin_floater(FloaterRecord*)
{
    return nullptr;
}

void update_plugin_floaters_in_rect(DocumentRecord*, FloaterRecord*, const OktRect&, uint8_t, uint8_t) {}

void render_plugin_floater(FloaterRecord*, const OktRect&) {}

TileGrid* plugin_kept_rendered_plane(FloaterRecord*)
{
    return nullptr;
}

bool commit_plugin_floater(FloaterRecord*, int16_t)
{
    report_not_available("Converting plug-in layers");
    return false;
}
