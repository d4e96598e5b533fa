// shell/delete_services.h: what the Delete command asks of the selections
// and layers code that is not built yet: clearing the selected part of a
// mask selection and deleting a layer mask's
// selected part. Each `*_available` answers false, so the command opens no
// undo step and marks nothing changed; the routines themselves change
// nothing. The owners replace each one with the real
// routine and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;

// ---- Mask selections: clear_canvas_area, clear_selected_area_in_floater,
// delete_channel_selection

bool mask_selection_clearing_available();
// Sets the selected pixels of `target` (the canvas or an image-like layer) to `color`.
void clear_canvas_area(DocumentRecord* document, FloaterRecord* target, uint32_t color);
// Clears the selected part of the layer mask of `layer`.
void clear_selected_area_in_floater(DocumentRecord* document, FloaterRecord* layer);
// Clears the selected part of the mask channel.
void delete_channel_selection(DocumentRecord* document, ChannelNode* channel);

// ---- Layer masks under a rectangular selection: delete_canvas_selection

bool canvas_selection_deleting_available();
// Clears the rectangular selection's area of the layer mask of `layer`.
void delete_canvas_selection(DocumentRecord* document, FloaterRecord* layer);
