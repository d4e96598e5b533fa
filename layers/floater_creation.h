// layers/floater_creation.h: making new floaters, turning floaters of the
// other kinds into image floaters, the drop commands of the Layers menu,
// deleting the current layer item, and the script commands of these.
//
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

// Token ids and the extended parameter of this module.
constexpr int16_t kTokenCreateFloater = 288;    // aux 1: a water-colour layer
constexpr int16_t kTokenConvertToFloater = 195; // bare
constexpr int16_t kTokenDropCommand = 89;       // bare
constexpr int16_t kTokenDropAll = 100;          // bare
constexpr int16_t kExtParamDropWithMask = 66;   // 16-bit, 0 or 1

// When set, every drop also adds the dropped floater's opaque area to the
// selection mask. Cleared at start; changed only by its two setters.
extern uint8_t drop_with_mask;

// ---- creation

// A new empty floater for the rectangle (picture coordinates) of `document`,
// in front of the current floater (or of the image container holding it),
// current and selected, as one undo step; a water-colour layer with
// `water_colour`. Null, nothing changed, when its planes cannot be had.
FloaterRecord* create_floater_for_rect(DocumentRecord* document, int16_t left, int16_t top, int16_t width,
                                       int16_t height, bool water_colour);
// The New Layer and New Water Color Layer commands: a floater for the
// selection's rectangle, or the whole canvas; alert 590 on failure.
FloaterRecord* new_floater_command(bool water_colour);
// Records token 288 with the rectangle.
void record_create_floater_token(int16_t left, int16_t top, int16_t width, int16_t height, bool water_colour);

// ---- conversion

// The convert-to-floater command: every selected floater becomes an image
// floater through its kind's converter; records token 195.
void convert_selected_to_floaters();
// The step of the conversion commands for one floater (a FloaterVisitFn).
void convert_floater_to_image_cb(FloaterRecord* floater, void* context);
// The convert-to-default-layer command for the current floater.
void convert_to_default_layer();
// Shrinks an image-like layer's planes to its non-transparent content.
void trim_layer_planes(FloaterRecord* layer);

// ---- the drop commands

// Drop: the current floater (or every selected floater) into what lies under
// it; records token 89.
void drop_floaters_command();
// Drop All, when the front document exists; records token 100.
void drop_all_floaters_command();
// Drops every floater of the front document when none of them is locked.
void drop_all_floaters_if_allowed();
void record_drop_token();
void record_drop_all_token();

// ---- delete and the drop-with-mask option

// Deletes the current floater, or its layer mask when that is the current
// channel and not `force`. False when nothing was deleted (no current
// floater, or it is locked).
bool delete_current_layer_item(bool force);
// The layers list menu's Remove Layer: `floater`, the document's current
// floater, as delete_current_layer_item (false) deletes it.
void layer_list_delete_item(DocumentRecord* document, FloaterRecord* floater);
// Flips drop_with_mask; records extended parameter 66 and sets the check mark.
void toggle_drop_with_mask();
void set_drop_with_mask(bool value);

// Binds the commands of this module and of the drops under their
// command-table routine names.
void bind_floater_creation_commands();

// ---- script handlers

uint8_t script_cmd_create_water_color(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag);
uint8_t script_cmd_convert_to_floater(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag);
uint8_t script_cmd_drop_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t flag);
uint8_t script_cmd_drop_all(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
uint8_t script_cmd_drop_with_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
