// layers/layer_services.h: the services of the layers code that the picture
// record, the layer writers and the undo engine call and that layers/ does
// not have yet. (The floater tree is layers/floater_tree.h; the selection state is layers/selection_state.h,
// included here for the raster core's callers; the channel list is
// layers/channel_list.h.)
//
// Each accepts what it is given, does nothing (or says "not available" when
// a person asked) and answers false. Each goes when the layers code that
// owns it is built.
#pragma once
#include <cstdint>

#include "layers/channel_list.h"
#include "layers/selection_state.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;
struct UndoLayerEntry;

// ---- Selections
// The selection state itself (deselect and the selection's raster-side state)
// is layers/selection_state.h, included above for the raster core's callers.

// ---- Masks

// Fills a new mask channel's values from a source (1: what the new mask
// starts from). The sources are not built yet: the mask keeps the values
// add_user_mask gave it.
void fill_mask_from_source(DocumentRecord* document, ChannelNode* node, int16_t source);
