// raster/undo/undo_engine.h: how features make their changes undoable, and the
// undo and redo commands.
//
// A feature opens a step (choosing its kind and label), saves what the kind
// needs (pixel areas, entries for the objects it touches), makes the change
// and closes the step (undo_close_step, raster/undo/undo_record.h). Opening a
// step closes the newest one first and sets the document's redo list aside:
// it is emptied once the new step is kept (closed, or followed by another)
// and given back when the step is dropped (a cancel discarding it).
// Undo exchanges the newest step with the live state (raster/undo/undo_kinds.h)
// and moves it to the redo list; redo does the reverse.
//
// User-interface thread only; acts on the front document unless one is passed.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;
struct LayerMaskRecord;
struct MaskRecord;
struct ScriptContext;
struct ScriptToken;
struct ShapeRecord;
struct Session;
enum ScriptOp : int16_t;
struct UndoRecord;

constexpr int16_t kUndoToken = 35;
constexpr int16_t kRedoToken = 154;
constexpr int16_t kUndoTokenFlags = 66;
constexpr int16_t kRedoTokenFlags = 2;

// Set by an exchange when a plug-in layer must be re-rendered after the step.
extern uint8_t g_undo_plugin_redraw;

// ---- opening steps (each closes the newest step first; false: no step) -------

bool undo_begin(DocumentRecord* document, int16_t kind, int16_t label);
bool undo_begin_canvas(DocumentRecord* document, uint8_t mask, int16_t label, void* channel);
// With the mask flag, a channel (given, or else the document's current one)
// that is the layer's own mask or its layer mask is kept instead of the
// layer's planes.
bool undo_begin_layer(DocumentRecord* document, FloaterRecord* layer, uint8_t mask, int16_t label,
                      void* channel);
// A null rectangle means the whole picture (layer) in the area openers. The
// layer openers take rectangles in the layer's coordinates, also for its
// layer mask's values.
bool undo_begin_canvas_area(DocumentRecord* document, const OktRect* rect, int16_t label);
bool undo_begin_canvas_area_ex(DocumentRecord* document, const OktRect* rect, uint8_t mask, int16_t label);
bool undo_save_canvas_area(DocumentRecord* document, const OktRect* rect, uint8_t mask);
bool undo_begin_layer_area(DocumentRecord* document, const OktRect* rect, int16_t label);
bool undo_begin_layer_area_ex(DocumentRecord* document, const OktRect* rect, uint8_t mask, int16_t label);
// A canvas area step (null: the whole picture) that also keeps the path list
// and the selection state (traced bounds, display mode, rectangle flag and,
// for a rectangular selection with paths, the rectangle).
bool undo_begin_canvas_with_paths(DocumentRecord* document, const OktRect* rect, int16_t label);
// A selection-change step: kind 2 keeping the path list and the selection
// state; a whole-canvas pixel step with the same when the mask is traced.
bool undo_begin_selection(DocumentRecord* document, int16_t label);
// Kind 30 on the front document; the record, or null when undo is off.
UndoRecord* undo_begin_objects(int16_t label);
// Kind 16 on the front document about the floater: its name, link text, mask-view
// bytes and the move (dh, dv) the change makes.
bool undo_begin_floater_attributes(FloaterRecord* floater, int16_t dh, int16_t dv, int16_t label);
// Kinds 17 to 20 on the front document: the floater's mask-view bytes, opacity,
// feather or compositing and depth methods as they are before the change.
bool undo_begin_floater_setting(FloaterRecord* floater, int16_t kind, int16_t label);
// The newest step, a pixel step on `layer`, also keeps the layer's mask-view
// pair (mask_in_use, mask_inverted) as it is now, to put back when undone.
// False without such a step.
bool undo_keep_mask_view(FloaterRecord* layer);
// Kind 40: a full copy of the layer's colour plane and its layer mask.
bool undo_begin_layer_copy(DocumentRecord* document, FloaterRecord* layer, int16_t label);
// Mask steps (kinds 33 to 39) on `document`:
// kind 33, the new mask `mask` of `owner`;
bool undo_begin_mask_added(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask, int16_t label);
// kind 34: takes the mask out of its owner's list, the step holding it;
bool undo_begin_mask_removed(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask, int16_t label);
// kind 35: a user mask's polarity, opacity, colour and name as they are, or
// a layer mask's opacity, colour and enabled byte;
bool undo_begin_mask_attributes(DocumentRecord* document, MaskRecord* mask, int16_t label);
bool undo_begin_layer_mask_attributes(DocumentRecord* document, LayerMaskRecord* mask, int16_t label);
// kinds 36, 37 and 39 about the floater; `kept` (which the step then owns) is
// the deleted layer mask (37) or the previous one (39), null for 36.
bool undo_begin_layer_mask_step(DocumentRecord* document, int16_t kind, FloaterRecord* floater,
                                LayerMaskRecord* kept, int16_t label);

// ---- entries on the newest record of the front document ------------------------

// Objects are list nodes (layers, shapes ...). False when nothing was added.
bool undo_note_object_added(CircularList* object, CircularList* counterpart);
// Also unlinks the object from its list.
bool undo_note_object_deleted(CircularList* object, CircularList* counterpart);
bool undo_note_object_changed(CircularList* object);
// Entry type 3: the layer moved by (dh, dv).
bool undo_note_object_order(FloaterRecord* layer, int16_t dh, int16_t dv);
// Keeps the floater's flags, name, masking pair and attribute fields (kind 32
// exchanges them back; for a shape its fill, stroke and opacities too).
bool undo_note_layer_attributes(FloaterRecord* floater);
// Copies the document's current layer's path list and selection state into the newest record.
bool undo_keep_paths(DocumentRecord* document);
bool undo_note_type4(void* shape, int32_t dh, int32_t dv);
// A shape-point entry: a copy of the shape's points with its flags, count,
// bounds and extent, so that a step that changes the points (a resize) can
// exchange them back. False without a record or memory.
bool undo_note_shape_points(ShapeRecord* shape);
bool undo_note_group(FloaterRecord* group);
// Entry type 5: the floater's transform, retain flag, mark and interpolation as they are now.
bool undo_note_transform_state(FloaterRecord* floater);

// What undo_note_layer_pixels keeps.
struct UndoPixelsRequest {
    FloaterRecord* layer;
    OktRect rect; // layer coordinates
    uint8_t snapshot_now;
    uint8_t keep_geometry;
    uint8_t keep_colour;
    uint8_t keep_third;
    uint8_t keep_fourth;
};
bool undo_note_layer_pixels(const UndoPixelsRequest& request);

// What undo_note_type8 keeps (the handles pass to the entry).
struct UndoPluginDataBlock {
    FloaterRecord* layer;
    OktHandle parameter_data;
    OktHandle private_data;
    int32_t value_a, value_b;
    uint8_t redraw;
};
bool undo_note_type8(const UndoPluginDataBlock& block);

bool undo_note_text_inserted(void* text_layer, int16_t position, const char* text);
bool undo_note_text_deleted(void* text_layer, int16_t position, int16_t end, const char* text);
// Type 13: snapshots of the chosen planes over the rectangle; never exchanged.
bool undo_note_layer_planes(FloaterRecord* layer, const OktRect& rect, uint8_t colour, uint8_t third,
                            uint8_t fourth, uint8_t second);

// ---- performing ----------------------------------------------------------------

// Undoes the newest step of the front document; with `discard` the step is
// released instead of moving to the redo list, and a step not yet kept gives
// back the redo list it set aside. False when the step's exchange
// was refused or failed: the step, both lists, the changed flag, the menus and
// the script recording then stay as they were. True otherwise, also when there
// is no step to undo.
bool undo_perform(uint8_t discard);
// Redoes the newest undone step of the front document; the result as for undo.
bool redo_perform();
void record_undo_token();
void record_redo_token();
// Called when a step opens and before an undo (0) or redo (1); empty.
void undo_text_hook(UndoRecord* record, int16_t direction);

// Script handlers of the keywords "undo" and "redo".
uint8_t script_undo(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                    int16_t keyword_flag);
uint8_t script_redo(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                    int16_t keyword_flag);
