// raster/layer_services.h: the services of the layers, masks and selections
// code that the picture record, the layer writers and the undo engine call,
// until that code exists.
//
// Only what can be done honestly without it is done: the selection byte is
// stored, the channel list is emptied, mask values are read from a mask's
// plane, and the row blends mix rows. (The floater tree itself is
// layers/floater_tree.h.) Nothing else can be made yet: no
// channel node (add_channel_node answers null), mask record, layer mask,
// pixel selection, selection rectangle, marquee or palette. The rest accept
// what they are given, do nothing and answer null or false.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;
struct UndoLayerEntry;

// ---- Layers

// Shifts a layer's content other than its planes after a canvas-size change.
// The planes are all the content a layer can have yet, so nothing moves.
void extend_floater_planes(FloaterRecord* layer, int16_t dh, int16_t dv, uint8_t flag);
// Updates the palettes for the current layer.
void update_ui_for_current_floater(int16_t full);
// True while the outlines of layers are shown.
extern uint8_t set_floater_marquee_visible;

// ---- Channels

// A node of a document's channel list: its kind (1 the canvas selection,
// 2 a user mask, 3 and 4 layer-mask channels) and, for kinds 2 to 4, its
// mask record, which also keys the mask's thumbnails.
struct ChannelNode {
    int32_t kind = 0;
    void* mask = nullptr;
};

void init_channel_lists(DocumentRecord* document);
// A new channel node in the document's channel list, or null when none can be made.
ChannelNode* add_channel_node(DocumentRecord* document, FloaterRecord* owner, int16_t type,
                              const uint8_t* name, void* mask);
void select_channel(DocumentRecord* document, ChannelNode* node);
// The document's current channel node, or null (always null: no node is made).
ChannelNode* get_current_channel(DocumentRecord* document);
// Frees the record's channel nodes and user masks.
void free_channels_and_masks(FloaterRecord* record);
// Rebuilds the front document's channel list and its display.
void rebuild_channel_list();

// ---- Masks (user masks and layer masks)

void free_layer_mask(FloaterRecord* layer);
void fit_layer_mask_to_bounds(FloaterRecord* layer, const OktRect& rect);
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

// Drops the document's selection.
void deselect(DocumentRecord* document);
void wand_release_document(DocumentRecord* document);
void free_marquee_pools(DocumentRecord* document);
// Notes that the marquee is not drawn on screen.
void mark_marquee_erased();
// True when the document's selection is held as pixels (always false).
bool document_has_pixel_selection(const DocumentRecord* document);
// The document's selection rectangle, or null when it has none (always null).
OktRect* document_selection_rect(DocumentRecord* document);
// Recomputes the marquee outline over `rect` (null: the whole canvas).
void update_selection_marquee(const OktRect* rect);
// Builds the document's selection from its path list.
void make_selection_from_paths(DocumentRecord* document);

// ---- Row blends
// Each moves `destination` toward `source` by a 16-bit weight w taken from a
// byte as byte x 257 (0 keeps the destination, 255 gives the source exactly),
// through the dithered mixes of pixel_colour.h: one mix per element, in
// order, each taking the next entry of the dither noise. Nothing happens for
// count <= 0. User-interface thread only.

// Weight: the mask element's top byte x 257; the colour is mixed and the
// result takes the source element's top byte.
void blend_row_by_mask_row(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                           int16_t count);
// The same with all four bytes mixed.
void blend_row_by_mask_row_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                               int16_t count);
// All four bytes mixed by the top byte x 257 of mask element 2i (the mask row
// is stepped 8 bytes per element); the low byte is then the source's.
void blend_row_by_mask_keep_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                                int16_t count);
// Weight: the source element's top byte x 257; the colour is mixed and the
// result takes the source element's top byte.
void blend_row_by_source_alpha(uint32_t* destination, const uint32_t* source, int16_t count);
// Weight: the source element's low byte x 257; all four bytes are mixed, then
// the low byte is the source's.
void blend_row_by_source_low(uint32_t* destination, const uint32_t* source, int16_t count);
