// fileio/docio_services.cpp: extras of records read from native documents.
#include "fileio/docio_services.h"

#include <algorithm>
#include <new>
#include <vector>

#include "layers/mask_records.h"
#include "raster/tile_store.h"

#include "layers/floater_lifecycle.h"

namespace {

struct StoredLayerMask {
    LayerMaskRecord* mask;
    uint8_t second_enabled;
};
std::vector<StoredLayerMask> g_stored_masks;

void free_stored_layer_mask(LayerMaskRecord* mask)
{
    std::erase_if(g_stored_masks, [mask](const StoredLayerMask& s) { return s.mask == mask; });
    tile_grid_free(&mask->mask_pixels);
    delete mask;
}

} // namespace

LayerMaskRecord* new_stored_layer_mask(const OktRect& bounds, uint16_t settings)
{
    auto* mask = new (std::nothrow) LayerMaskRecord;
    if (mask == nullptr)
        return nullptr;
    const int16_t width = int16_t(bounds.right - bounds.left), height = int16_t(bounds.bottom - bounds.top);
    const uint32_t fill = (settings & 0xFFu) * 0x01010101u;
    if (!tile_grid_init(&mask->mask_pixels, mask, int16_t((width + 3) / 4), height, fill, kElementPacked, 1,
                        0.0, 0.0)) {
        delete mask;
        return nullptr;
    }
    mask->layer_mask_rect = bounds;
    mask->layer_mask_enabled = (settings & 0x100) != 0 ? 1 : 0;
    g_stored_masks.push_back({mask, uint8_t((settings & 0x200) != 0 ? 1 : 0)});
    return mask;
}

uint16_t layer_mask_settings(const LayerMaskRecord* mask)
{
    uint16_t settings = uint16_t((mask->mask_pixels.fill & 0xFF) | (mask->layer_mask_enabled ? 0x100 : 0));
    for (const StoredLayerMask& stored : g_stored_masks)
        if (stored.mask == mask && stored.second_enabled)
            settings |= 0x200;
    return settings;
}

UserMask::~UserMask()
{
    tile_grid_free(&grid);
}

DocioExtras::~DocioExtras()
{
    if (layer_mask != nullptr)
        free_stored_layer_mask(layer_mask);
    if (reference_layer != nullptr)
        free_floater(reference_layer);
    if (plugin_source != nullptr)
        free_floater(plugin_source);
}

const KeptChunk* DocioExtras::find(uint32_t type, int16_t id) const
{
    for (const KeptChunk& chunk : kept)
        if (chunk.type == type && chunk.id == id)
            return &chunk;
    return nullptr;
}

DocioExtras* docio_extras(FloaterRecord* record)
{
    if (record->attachment == nullptr)
        record->attachment = new (std::nothrow) DocioExtras;
    return dynamic_cast<DocioExtras*>(record->attachment);
}

const DocioExtras* docio_extras_of(const FloaterRecord* record)
{
    return dynamic_cast<const DocioExtras*>(record->attachment);
}

int16_t eps_import_options_dialog()
{
    return kPathsKept;
}

bool plugin_floater_installed(const char*)
{
    return false;
}
