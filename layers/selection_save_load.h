// layers/selection_save_load.h: storing the selection into a mask channel and
// bringing it back, replacing or combining with what is there.
//
// The canvas mask byte t (the top byte of every canvas colour element: 0 fully
// selected, 255 not selected) and a mask value m meet through the mask's
// logical value L: L = m when the mask's `viewMasked` is 1, L = 255 - m when
// it is 0, so that L, like t, is 255 where nothing is selected. The same rows
// load a floater's transparency (its top byte) from one of its masks and store
// it into one. The colour bytes of a plane are never touched. User-interface
// thread only, except the row kernels, which keep no state.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;
struct MaskRecord;

// The op of the script commands and the radio buttons of both dialogs (items 5 to 8).
enum class SelectionCombineOp : uint16_t {
    Replace = 0,   // s' = q
    Add = 1,       // s' = min(255, s + q)
    Subtract = 2,  // s' = max(0, s - q)
    Intersect = 3, // s' = s x q / 255, rounded
};
constexpr uint16_t kSelectionCombineOpCount = 4;

constexpr int16_t kTokenLoadSelection = 271;          // kind, index, op: length 14
constexpr int16_t kTokenSaveSelection = 272;          // kind, index, op, name code (+ name): 16 + name
constexpr int16_t kTokenLoadSelectionFromLayer = 333; // op: length 10
constexpr int16_t kSaveLoadSelectionTokenFlags = 2;

constexpr int16_t kDialogLoadSelection = 157;
constexpr int16_t kDialogSaveSelection = 525;
constexpr int16_t kMenuLoadSelectionChannels = 179;
constexpr int16_t kMenuChannels = 144; // item 1 is the new-mask entry
// String 196 of string list 400: the floater item of menu 179, one "%s" for the name.
constexpr int16_t kStringListLayers = 400;
constexpr int16_t kStringLoadFromLayer = 196;

// ---- Row kernels ------------------------------------------------------------------

// Load row: for each of `count` plane pixels, the top byte t becomes the op's
// result of t and the mask's logical value L of mask byte j. The low 24 bits stay.
void combine_load_row(uint32_t* plane, const uint8_t* mask, int32_t count, uint8_t view_masked,
                      SelectionCombineOp op);
// Save row: for each of `count` mask bytes, the logical value L becomes the op's
// result of L and the top byte t of plane pixel j, stored back as m.
void combine_save_row(uint8_t* mask, const uint32_t* plane, int32_t count, uint8_t view_masked,
                      SelectionCombineOp op);

// ---- Tile-wise application --------------------------------------------------------

// Applies the op's load row to the owner's colour plane (the document's canvas,
// or a floater's transparency in its local coordinates) from the mask over
// `rect`, which is in the coordinates of both. The owner's plane and the mask
// must have the same width and height; otherwise nothing is combined (true).
// False when a tile cannot be had: the rows before it are combined.
[[nodiscard]] bool combine_mask_into_plane(FloaterRecord* owner, MaskRecord* mask, OktRect rect,
                                           SelectionCombineOp op);
// The same with the roles exchanged: the op's save row into the mask.
[[nodiscard]] bool combine_plane_into_mask(FloaterRecord* owner, MaskRecord* mask, OktRect rect,
                                           SelectionCombineOp op);

// ---- Loading ----------------------------------------------------------------------

// Loads the channel's mask as the selection (kinds 2 and 4, one undo step,
// label 271) or into the current image or water-colour floater's transparency
// (kind 3, no undo step); other kinds do nothing. Records token 271.
void load_selection_from_channel(DocumentRecord* document, ChannelNode* node, SelectionCombineOp op);
// Loads the floater's transparency as the selection, over the part of its
// bounds inside the picture, as an undo step (label 271); records token 333.
// Nothing without a floater or when its bounds do not meet the picture.
void load_selection_from_layer(DocumentRecord* document, FloaterRecord* floater, SelectionCombineOp op);
// The layers-list context menu's item: the floater's transparency replaces
// the selection, then the menus are updated.
void load_selection_from_current_layer(DocumentRecord* document, FloaterRecord* floater);
// The layer-mask context menu's item: the front document's current floater's
// layer mask replaces the selection. Nothing without a layer mask.
void load_layer_mask_as_selection();
// The Load Selection command (dialog 157): a channel or the current image-like
// floater, and the op. Nothing to offer: no dialog.
void load_selection_dialog(DocumentRecord* document);

// ---- Saving -----------------------------------------------------------------------

// Stores the selection into the channel's mask (kinds 2 and 4) or the current
// floater's transparency into its mask (kind 3), as an undo step (label 272);
// null makes a new document mask named `name` (a counted string, or null for
// a generated name) and stores into it. Front document only.
// Records token 272.
void save_selection_to_channel(DocumentRecord* document, ChannelNode* node, SelectionCombineOp op,
                               const uint8_t* name);
// The Save Selection command (dialog 525): a new named mask or an existing
// channel, and the op. A name of 32 characters or more is refused (alert 335).
void save_selection_dialog(DocumentRecord* document);

// Binds "load_selection_dialog" and "save_selection_dialog"; a start-up step.
void bind_selection_save_load_commands();

// ---- Recording and script commands -------------------------------------------------

// Token 272: the node's kind and index (0 when a new mask was made), op, and
// the name when one was given. Nothing when an existing node has no index.
void record_save_selection(bool made_new, ChannelNode* node, SelectionCombineOp op, bool named);
// Token 271: the node's kind, index and op. Nothing when the node has no index.
void record_load_selection(ChannelNode* node, SelectionCombineOp op);
// Token 333: the op.
void record_load_selection_from_layer(SelectionCombineOp op);

// "load_selection" (271), "save_selection" (272), "load_selection_from_layer" (333).
uint8_t script_cmd_load_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_save_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_load_selection_from_layer(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag);
