#include "layers/layer_services.h"

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"

#include <utility>

// ---- Layers

void extend_floater_planes(FloaterRecord*, int16_t, int16_t, uint8_t) {}

bool commit_floater_transform(FloaterRecord*)
{
    report_not_available("Committing layer transforms");
    return false;
}

// ---- Channels

void free_channels_and_masks(FloaterRecord* record)
{
    if (record == nullptr || record->is_document == 0)
        return;
    auto* document = static_cast<DocumentRecord*>(record);
    while (!list_is_empty(&document->channels))
        remove_channel_node(document, static_cast<ChannelNode*>(document->channels.previous));
}

// ---- Masks

void free_layer_mask(FloaterRecord* layer)
{
    free_mask_record(layer->layer_mask);
    layer->layer_mask = nullptr;
}

void delete_layer_mask(DocumentRecord*, FloaterRecord*)
{
    report_not_available("Deleting layer masks");
}

bool fit_layer_mask_to_bounds(FloaterRecord*, const OktRect&)
{
    return false;
}

bool copy_layer_mask(const FloaterRecord*, FloaterRecord*, const OktRect&)
{
    return false;
}

void free_user_mask_record(void*) {}

void free_mask_record(void*) {}

TileGrid* mask_record_plane(void*)
{
    return nullptr;
}

void swap_layer_mask_position(void*, UndoLayerEntry&) {}

void swap_layer_mask(FloaterRecord* layer, void*& saved)
{
    std::swap(layer->layer_mask, saved);
}

uint32_t read_mask_value_wrapped(FloaterRecord* picture, void* mask, int16_t x, int16_t y)
{
    TileGrid* plane = mask_record_plane(mask);
    if (plane == nullptr || !plane->valid || picture->width <= 0 || picture->height <= 0)
        return 0;
    wrap_pixel_position(picture, &x, &y);
    uint8_t value = 0;
    if (!tile_grid_get_byte_row(plane, y, x, 1, &value, 0))
        return 0;
    return uint32_t(value) << 24;
}

// ---- Selections

void wand_release_document(DocumentRecord*) {}

void make_selection_from_paths(DocumentRecord*) {}

bool float_selection(DocumentRecord*, FloaterRecord*, uint8_t, uint8_t)
{
    report_not_available("Floating the selection");
    return false;
}
