#include "raster/layer_services.h"

#include "raster/picture.h"

uint8_t set_floater_marquee_visible = 0;

void free_floater(FloaterRecord* layer)
{
    // Raster layers and documents are the only records that can exist so far.
    picture_release(layer);
}

void wand_release_document(DocumentRecord*) {}

void free_channels_and_masks(FloaterRecord*) {}

void init_channel_lists(DocumentRecord* document)
{
    list_init(&document->channels);
}

ChannelNode* add_channel_node(DocumentRecord*, FloaterRecord*, int16_t, const uint8_t*, void*)
{
    return nullptr;
}

void select_channel(DocumentRecord*, ChannelNode*) {}

void set_current_floater(DocumentRecord* document, FloaterRecord* layer)
{
    document->current_floater = layer;
}

void deselect(DocumentRecord* document)
{
    document->has_selection = 0;
}

void free_marquee_pools(DocumentRecord*) {}

void free_layer_mask(FloaterRecord*) {}

void free_transform_data(TransformData*) {}

void fit_layer_mask_to_bounds(FloaterRecord*, const OktRect&) {}
