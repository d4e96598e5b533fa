// layers/selection_floating.h: floating a selection into a new image floater,
// and clearing the selected pixels of the canvas, of a floater or of a mask
// channel (Cut, Clear, Delete and the fill-rectangle token call these).
//
// A float lifts the selected pixels of the canvas or of an image floater into
// a new image floater linked after the source's last child; the source area
// is cleared (the paper colour on the canvas, transparency on a floater)
// unless a copy is floated. The source is cleared only once the undo step
// holds it. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct CircularList;
struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kTokenFloatSelection = 31; // byte rectangular, byte copy, OktRect; length 18
constexpr int16_t kFloatUndoLabel = 31;
constexpr int16_t kAlertFloatFailed = 249;

// Lifts the selection of `source` (the document itself or an image floater)
// into a new floater that becomes current; `rectangular` asks for rectangle
// mode (used when the mask mode is off), `copy` leaves the source untouched.
// False when nothing was floated (an empty rectangle, or a failure already
// reported).
bool float_selection(DocumentRecord* document, FloaterRecord* source, uint8_t rectangular, uint8_t copy);
// Names the floater from string 239 of list 1, made unique in the front document.
void name_floated_selection(FloaterRecord* floater);
// Appends to `to` a copy of every path of `from` (groups searched through)
// that takes part in the selection (flag 0x2000), each copy deselected
// (flag 2 cleared); a copy that fails is skipped.
void copy_selection_paths(const CircularList* from, CircularList* to);
// Binds the command-table routine float_selection: the Float command on the
// document it is given, from its current image floater or its canvas.
void bind_selection_floating_commands();
// Records token 31 with the two bytes and the front document's selection_rect.
void record_float_selection(uint8_t rectangular, uint8_t copy);
// The handler of the keyword "float_selection" (token 31).
uint8_t script_cmd_float_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);

// Clears the selected part of `rect` (the layer's coordinates) of every plane
// of `layer` to `fill`: through the canvas mask bytes with
// `through_canvas_mask`, else by the selection blend. Nothing happens when
// the rectangle misses the layer or no row buffer can be had.
void clear_canvas_area(FloaterRecord* layer, OktRect rect, uint32_t fill, uint8_t through_canvas_mask,
                       uint8_t with_progress);
// Makes the selected part of `rect` (the floater's coordinates) of the floater
// transparent; alert 11, nothing changed, without a row buffer.
void clear_selected_area_in_floater(FloaterRecord* floater, OktRect rect, uint8_t with_progress);
// Empties the selected part of `rect` of the channel's 8-bit mask.
void delete_channel_selection(ChannelNode* channel, OktRect rect, uint8_t with_progress);
// Sets the colour channels of `rect` (null: its bounds) of the document's
// current floater to `color`, each pixel keeping its mask byte.
void fill_floater_colour(DocumentRecord* document, const OktRect* rect, uint32_t color);
// Sets the mask byte of every pixel of `rect` (null: its bounds) of the
// document's current floater to 0 (opaque).
void clear_floater_mask_bytes(DocumentRecord* document, const OktRect* rect);
