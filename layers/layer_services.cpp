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

void init_channel_lists(DocumentRecord* document)
{
    list_init(&document->channels);
}

ChannelNode* add_channel_node(DocumentRecord*, FloaterRecord*, uint32_t, const uint8_t*, void*)
{
    return nullptr;
}

void select_channel(DocumentRecord*, ChannelNode*) {}

ChannelNode* get_current_channel(const DocumentRecord*)
{
    return nullptr;
}

void rebuild_channel_list() {}

void remove_channel_node(DocumentRecord*, ChannelNode*) {}

void make_mask_name(DocumentRecord*, const FloaterRecord*, uint8_t* name, int, bool)
{
    name[0] = 0;
}

void set_channel_visibility(DocumentRecord*, ChannelNode*, bool) {}

void set_mask_view_flags() {}

ChannelByIndex get_channel_by_index(int16_t, bool)
{
    return ChannelByIndex{};
}

ChannelNode* find_channel_by_kind_index(uint32_t, int16_t)
{
    return nullptr;
}

int16_t channel_kind_index(const ChannelNode*)
{
    return -1;
}

int16_t append_channel_menu_items(OktMenuHandle)
{
    return 0;
}

// ---- Selections

void wand_release_document(DocumentRecord*) {}

void make_selection_from_paths(DocumentRecord*) {}

bool float_selection(DocumentRecord*, FloaterRecord*, uint8_t, uint8_t)
{
    report_not_available("Floating the selection");
    return false;
}
