// Drawing pixel maps into the current port through framework pixel maps.
#include "raster/pixmap.h"

#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "raster/pixmap_internal.h"
#include "shell/dialog_pixmaps.h"

using namespace pixmap_detail;

namespace {

// Draws a map by wrapping its pixels in a framework pixel map, copying that to the current port
// and then taking the wrapper apart. The wrapper points into the map's own block, so the map must
// outlive it. When a wrapper, the port or the destination is missing, nothing is drawn, but the
// cleanup still runs.
OktPixMap* current_port_map()
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    return port != nullptr ? OktGetPortPixMap(port) : nullptr;
}

} // namespace

OktPixMap* pixmap_port_map(PixelMapHandle map)
{
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map);
    if (!rows)
        return nullptr;
    OktPixMap* port_map = new_empty_pixmap32();
    if (port_map == nullptr)
        return nullptr;
    if (!pixmap32_attach(port_map, int16_t(rows.height), int16_t(rows.width), rows.pixels)) {
        OktDisposePixMap(port_map);
        return nullptr;
    }
    return port_map;
}

void pixmap_port_map_free(OktPixMap* port_map, PixelMapHandle map)
{
    // Either argument may be null: passing a map gives up its block as well, and passing null
    // leaves it with the caller.
    if (map != nullptr)
        OktDisposeHandle(map);
    if (port_map == nullptr)
        return;
    // The pixels belong to the map's block, so the wrapper lets go of them before it is disposed
    // of.
    port_map->baseAddr = nullptr;
    OktDisposePixMap(port_map);
}

void pixmap_draw(PixelMapHandle map, const OktRect* destination)
{
    OktPixMap* port_map = pixmap_port_map(map);
    OktPixMap* target = current_port_map();
    if (port_map != nullptr && target != nullptr && destination != nullptr)
        OktCopyBits(port_map, target, &port_map->bounds, destination, kOktDitherCopy, nullptr);
    pixmap_port_map_free(port_map, nullptr);
}

void pixmap_draw_masked(PixelMapHandle map, const OktRect* destination, PixelMapHandle mask,
                        uint8_t dispose_mask)
{
    OktPixMap* port_map = pixmap_port_map(map);
    pixmap_draw_masked_impl(port_map, destination, mask, dispose_mask);
    pixmap_port_map_free(port_map, nullptr);
}

void pixmap_draw_masked_impl(OktPixMap* port_map, const OktRect* destination, PixelMapHandle mask,
                             uint8_t dispose_mask)
{
    OktPixMap* mask_map = mask != nullptr ? pixmap_port_map(mask) : nullptr;
    OktPixMap* target = current_port_map();
    if (port_map != nullptr && target != nullptr && destination != nullptr) {
        // No mask means a plain copy, but a mask that was given and cannot be opened draws nothing
        // rather than drawing unmasked.
        if (mask == nullptr)
            OktCopyBits(port_map, target, &port_map->bounds, destination, kOktSrcCopy, nullptr);
        else if (mask_map != nullptr)
            OktCopyMask(port_map, mask_map, target, &port_map->bounds, &mask_map->bounds, destination);
    }
    // With dispose_mask set the mask is gone after this call, even if nothing was drawn. port_map
    // stays with the caller.
    pixmap_port_map_free(mask_map, dispose_mask != 0 ? mask : nullptr);
}
