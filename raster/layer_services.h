// raster/layer_services.h: the services of the layers, masks and selections
// code that the picture record calls, until that code exists.
//
// Only what can be done honestly without it is done: raster layers are freed
// through picture_release, the current floater and the selection byte are
// stored, the channel list is emptied. Channel nodes cannot be made yet
// (add_channel_node answers null) and nothing else is observable.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TransformData;
struct ChannelNode;

// Frees a layer record by its type with its planes.
void free_floater(FloaterRecord* layer);
void wand_release_document(DocumentRecord* document);
// Frees the record's channel nodes and user masks.
void free_channels_and_masks(FloaterRecord* record);
void init_channel_lists(DocumentRecord* document);
// A new channel node in the document's channel list, or null when none can be made.
ChannelNode* add_channel_node(DocumentRecord* document, FloaterRecord* owner, int16_t type,
                              const uint8_t* name, void* mask);
void select_channel(DocumentRecord* document, ChannelNode* node);
// Makes the layer (null: the canvas) the document's current floater.
void set_current_floater(DocumentRecord* document, FloaterRecord* layer);
// Drops the document's selection.
void deselect(DocumentRecord* document);
void free_marquee_pools(DocumentRecord* document);
void free_layer_mask(FloaterRecord* layer);
void free_transform_data(TransformData* data);
void fit_layer_mask_to_bounds(FloaterRecord* layer, const OktRect& rect);
// True while the outlines of layers are shown.
extern uint8_t set_floater_marquee_visible;
