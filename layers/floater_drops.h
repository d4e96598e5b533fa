// layers/floater_drops.h: dropping floaters into what lies under them (their
// parent image floater, or the canvas), Drop All, taking floaters out of the
// tree, and the two script tokens of floating selections.
//
// Every drop ends with the dropped floaters out of the tree and kept only by
// the undo record, which puts each back after its former neighbour.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kTokenDropFloatingSelection = 34;   // i16 masked, length 10
constexpr int16_t kTokenDeleteFloatingSelection = 33; // bare, length 8

// While set, unlink_floater_choose_next notes each floater it unlinks in the
// open undo record as deleted. Set by a Delete; cleared only by the plug-in
// dispose path.
extern uint8_t note_floater_deletion;

// One row of the parent drop: mixes `count` source pixels at opacity
// `opacity` (0..0xFFFF) into `dest` in place; `log_mix` mixes through the
// logarithm tables (compositing method 1), else linearly. Pixels are
// 0xTTRRGGBB with T the transparency.
void mix_parent_drop_row(const uint32_t* source, uint32_t* dest, int32_t count, uint16_t opacity,
                         bool log_mix);

// Composites the image floater (null: the current floater) into the image
// floater that holds it, removing it unless `keep`, as its own undo step.
// False, nothing done, when it does not lie in an image floater.
bool drop_floater_into_parent_layer(DocumentRecord* document, FloaterRecord* floater, uint8_t keep);
// The Drop command: the nested drop when it applies, else every selected
// floater into the canvas as one undo step.
uint8_t drop_current_floater(DocumentRecord* document);
// Composites the floater into the canvas over the progress range (16.16),
// records the drop and takes it out of the tree; without `batched` as its own
// undo step.
void drop_floater_into_canvas(DocumentRecord* document, FloaterRecord* floater, int32_t progress_from,
                              int32_t progress_to, bool batched);
// The pixel work of a drop into the canvas, by floater kind.
void composite_floater_into_canvas(DocumentRecord* document, FloaterRecord* floater, int32_t progress_from,
                                   int32_t progress_to);
// Composites every floater of the document into the canvas and removes them
// all, as one undo step.
void drop_all_floaters(DocumentRecord* document);
// Takes the floater out of the tree (an expanded group stays); with
// `with_undo` as its own undo step. Records token 33.
void remove_floater(DocumentRecord* document, FloaterRecord* floater, bool with_undo);
// Takes the floater out of the tree for Delete (an expanded group stays) and
// stores the floater that follows it as the front document's current one.
void unlink_floater_choose_next(FloaterRecord* floater);
// Composites the current floater into the canvas without removing it, as a
// canvas undo step: blended when `masked`, else its colour pasted. Records
// token 34.
void drop_floating_selection(DocumentRecord* document, bool masked);
// Delete of floating selections (token 33): every selected floater leaves the
// tree as one undo step.
void delete_floating_selection(DocumentRecord* document);
// Pastes the current floater's colour channels into the canvas, keeping the
// canvas mask bytes; alert 11 when no row buffer can be had.
void paste_floater_colour_into_canvas(DocumentRecord* document);
// Blends the current floater into the canvas by its row blender.
void blend_floater_into_canvas(DocumentRecord* document);

void record_drop_floating_selection(bool masked);
void record_delete_floating_selection();

uint8_t script_cmd_drop_floating_selection(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag);
uint8_t script_cmd_delete_floating_selection(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag);
