// layers/layer_services.h: the services of the layers code that the picture
// record, the layer writers and the undo engine call and that layers/ does
// not have yet: channels and the channel list, user masks and the layer-mask
// commands, floating a selection, committing a layer transform, the magic
// wand and canvas-size moves of layer content. (The floater tree is
// layers/floater_tree.h; the selection state is layers/selection_state.h,
// included here for the raster core's callers.)
//
// Only what can be done honestly without that code is done: the channel list
// is emptied and mask values are read from a mask's plane. No channel node
// (add_channel_node answers null) or mask record can be made yet: the rest
// accept what they are given, do nothing (or say "not available" when a
// person asked) and answer null or false. Each goes when the layers code that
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

// ---- Layers

// Shifts a layer's content other than its planes after a canvas-size change.
// The planes are all the content a layer can have yet, so nothing moves.
void extend_floater_planes(FloaterRecord* layer, int16_t dh, int16_t dv, uint8_t flag);
// Applies the floater's pending transform to its pixels. Not available yet:
// the user is told so (false).
bool commit_floater_transform(FloaterRecord* floater);

// ---- Channels (the list itself is layers/channel_list.h)

// Frees a document's channel nodes; user masks are the masks code's to free.
void free_channels_and_masks(FloaterRecord* record);

// ---- Masks (user masks and layer masks)

void free_layer_mask(FloaterRecord* layer);
// Gives `copy` a copy of the source's layer mask limited to `within`
// (picture coordinates); layer masks cannot be copied yet, so the copy has none.
bool copy_layer_mask(const FloaterRecord* source, FloaterRecord* copy, const OktRect& within);
// Deletes the floater's layer mask as an undo step. Not available yet: the
// user is told so.
void delete_layer_mask(DocumentRecord* document, FloaterRecord* layer);
bool fit_layer_mask_to_bounds(FloaterRecord* layer, const OktRect& rect);
// Frees a user mask's plane and the record (null accepted).
void free_user_mask_record(void* mask);
// Frees a layer mask record and its plane (null accepted).
void free_mask_record(void* mask);
// The 8-bit plane of a user-mask or layer-mask record (always null).
TileGrid* mask_record_plane(void* mask);
// When the mask's owning layer has a layer mask, exchanges that layer mask's
// two position words and rectangle with the entry's and marks the layer for
// rendering again. Reached only for a mask with a plane, so never yet.
void swap_layer_mask_position(void* mask, UndoLayerEntry& entry);
// Exchanges the layer's layer mask with `saved` (either may be null).
void swap_layer_mask(FloaterRecord* layer, void*& saved);
// The 8-bit value of the mask record's plane at (x, y) in the top byte, the
// position first wrapped by `picture`'s wrap mode or clamped to it; 0 when
// the mask has no plane or its tile cannot be had.
uint32_t read_mask_value_wrapped(FloaterRecord* picture, void* mask, int16_t x, int16_t y);

// ---- Selections
// The selection state itself (deselect and the selection's raster-side state)
// is layers/selection_state.h, included above for the raster core's callers.

void wand_release_document(DocumentRecord* document);
// Builds the document's selection from its path list.
void make_selection_from_paths(DocumentRecord* document);

// Lifts the selection of `source` (the canvas or an image floater) into a
// new floating floater, a copy with `copy`: not available yet (the user is
// told); false, nothing changed.
bool float_selection(DocumentRecord* document, FloaterRecord* source, uint8_t is_rect, uint8_t copy);
